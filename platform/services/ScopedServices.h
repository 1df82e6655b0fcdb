#pragma once
#include <filesystem>
#include <string>

#include "platform/services/Services.h"

namespace wy {

// Opens the services on a fresh temporary save directory for as long as it lives (tests), with
// `settingsJson` written there as settings.json when it is not empty; then closes them and removes
// the folder. The defaults are the built-in ones unless a defaults file is given.
class ScopedServices {
public:
    explicit ScopedServices(const std::string& settingsJson = {}, ServicesOptions options = {},
                            const std::filesystem::path& defaultsFile = {});
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path JournalFile() const;

private:
    std::filesystem::path dir_;
};

}  // namespace wy
