/*
 * Gives a test its own services by creating a temporary folder, placing the settings in it and
 * opening the services there; destruction undoes this in reverse.
 */
#include "platform/services/ScopedServices.h"

#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/SaveDirectory.h"
#include "platform/services/Journal.h"

namespace wy {

ScopedServices::ScopedServices(const std::string& settingsJson, ServicesOptions options,
                               const std::filesystem::path& defaultsFile) {
    std::string error;
    dir_ = CreateTempDirectory("wy-services-", &error);
    if (dir_.empty()) Log::Error("ScopedServices: " + error);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Open runs.
    if (!settingsJson.empty() && !dir_.empty()) std::ofstream(dir_ / "settings.json") << settingsJson;
    Services::Open(dir_, defaultsFile, options);
}

ScopedServices::~ScopedServices() {
    Services::Close();
    // With an error code, remove_all reports failure without throwing from the destructor.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path ScopedServices::JournalFile() const {
    return dir_ / Journal::kFileName;
}

}  // namespace wy
