#pragma once
#include <filesystem>

#include "platform/services/ServiceSettings.h"

namespace wy {

class Scene;
class ServiceDriver;

struct ServicesOptions {
    // Runs the functions registered with AddLoadHook once the services are up, as an application
    // start does. Engine tests turn it off to see the stand-ins alone.
    bool runLoadHooks = true;
};

// The stand-in publisher kit, ad service and SDKs of one run. Open them at start-up on the save
// directory, give the scene a ServiceDriver (Attach), and the frame loop advances them: delays are
// counted in game time and every callback is delivered on the main thread from the driver's Update.
class Services {
public:
    // Loads the settings (defaultsFile, usually content/settings.json, then saveDir/settings.json),
    // opens the journal at saveDir/analytics.jsonl, starts every stand-in afresh and runs the load hooks.
    // False only when the journal file could not be opened (logged); the services work regardless.
    static bool Open(const std::filesystem::path& saveDir, const std::filesystem::path& defaultsFile,
                     ServicesOptions options = {});
    static void Close();
    static bool IsOpen();

    // Adds a ServiceDriver to the scene unless it already has one.
    static ServiceDriver* Attach(Scene& scene);

    static const ServiceSettings& Settings();

    // Registers a function run at every Open, like a load-time initialisation hook. Call it from a
    // static initialiser; the result is there to initialise a namespace-scope bool with.
    static bool AddLoadHook(void (*hook)());

    // One frame of service time; the driver calls it. A second call in the same frame is ignored.
    static void Tick(float dt);
    // Service time: game seconds ticked since Open.
    static double Clock();

    // Every stand-in entry point calls this: says once when the services are used unopened, or when
    // frames pass and nothing ticks them.
    static void NoteUse();

private:
    static void ResetStandIns();
};

}  // namespace wy
