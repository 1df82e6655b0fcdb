#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/scene/Scene.h"

namespace wy::app {

// One run of the game: save directory, log, store, content root, the scene and its clock.
class GameSession {
public:
    GameSession() = default;
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens saves and content and loads the scene. False with the reasons printed; exitCode says why.
    bool Open(const Options& options, std::string executablePath);
    int exitCode() const { return exitCode_; }

    void Step(long frames);
    void StepSeconds(double seconds);           // whole frames covering at least this much game time
    long FramesCovering(double seconds) const;  // how many frames StepSeconds would run
    double frameTime() const { return fixedDt_; }

    Scene& scene() { return *scene_; }
    const std::filesystem::path& saveDir() const { return saveDir_; }
    const std::filesystem::path& contentDir() const { return contentDir_; }

private:
    std::unique_ptr<Scene> scene_;
    std::filesystem::path saveDir_;
    std::filesystem::path contentDir_;
    double fixedDt_ = 1.0 / 60.0;
    int exitCode_ = 0;
    bool prefsOpen_ = false;
    bool servicesOpen_ = false;
};

// The content folder: --content, else $WY_CONTENT_DIR, else content/ beside the program or the source tree.
std::filesystem::path ResolveContentDir(const std::string& flag, const std::string& executablePath);

}  // namespace wy::app
