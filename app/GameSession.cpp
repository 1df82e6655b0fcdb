/*
 * Brings the game up from a set of options and runs it at a fixed frame time. Open prepares the
 * save folder, log, preferences, random seed and input, then the content folder, sounds, services
 * and scene. Where it gives up, it prints the reason, sets exit code 2 and returns false. Stepping
 * uses the scene directly, so Open must have succeeded first.
 */
#include "app/GameSession.h"

#include <cmath>
#include <cstdlib>
#include <future>
#include <iostream>
#include <vector>

#include "app/DemoScenes.h"
#include "platform/audio/SynthesizedClips.h"
#include "platform/audio/WavClips.h"
#include "platform/content/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SaveDirectory.h"
#include "platform/core/Time.h"
#include "platform/host/Host.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Services.h"

namespace wy::app {

namespace fs = std::filesystem;

// The first source that applies wins: the flag, a non-empty WY_CONTENT_DIR, a search upwards from
// the executable, then the fallback. The flag and the variable are taken unchecked; Open tests
// that the folder exists.
fs::path ResolveContentDir(const std::string& flag, const std::string& executablePath) {
    if (!flag.empty()) return fs::path(flag);
    if (const char* env = std::getenv("WY_CONTENT_DIR"); env && *env) return fs::path(env);
    std::error_code ec;
    fs::path exe = fs::weakly_canonical(fs::path(executablePath), ec);
    // For /a/b/game this tries /a/b and then /a, but not the root. Asking for scene.json keeps an
    // unrelated folder named content from matching.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        if (fs::exists(dir / "content" / "scene.json", ec)) return dir / "content";
    }
#ifdef WY_SOURCE_CONTENT_DIR
    return fs::path(WY_SOURCE_CONTENT_DIR);
#else
    return fs::path("content");
#endif
}

GameSession::~GameSession() {
    // The scene goes first, so that nothing in it is torn down after the services and preferences
    // have closed.
    scene_.reset();
    if (servicesOpen_) Services::Close();
    if (prefsOpen_) Prefs::Close();
    Log::OpenFile({});
}

bool GameSession::Open(const Options& options, std::string executablePath) {
    fixedDt_ = options.fixedDt;
    saveDir_ = ResolveSaveDirectory(options.saveDir);
    std::string error;
    if (!EnsureDirectory(saveDir_, &error)) {
        std::cerr << "wreckyard: cannot use the save directory " << saveDir_.string() << ": " << error
                  << "\n";
        exitCode_ = 2;
        return false;
    }
    // The log file is created inside the save folder, so this has to wait until that folder is
    // known to exist.
    Log::OpenFile(saveDir_ / "log.txt");
    prefsOpen_ = Prefs::Open(saveDir_);
    // Seeded before the scene loads, so random numbers drawn while loading follow the seed too.
    Random::InitState(options.seed);
    Input::Reset();

    contentDir_ = ResolveContentDir(options.contentDir, executablePath);
    std::error_code ec;
    if (!fs::is_directory(contentDir_, ec)) {
        std::cerr << "wreckyard: the content folder " << contentDir_.string() << " does not exist\n";
        exitCode_ = 2;
        return false;
    }
    Assets::SetRoot(contentDir_);
    // Headless runs know the same clip lengths as windowed ones; a content WAV replaces a made sound.
    // Made side by side: synthesising them one after another was a good part of the start.
    {
        std::vector<std::string> names = SynthesizedClips::Names();
        std::vector<std::future<AudioClip>> made;
        // Without threads each is made when it is registered.
        const auto launch = host::kHasThreads ? std::launch::async : std::launch::deferred;
        for (const std::string& name : names)
            made.push_back(std::async(launch, [name] { return SynthesizedClips::Make(name); }));
        // get() waits for the clips in the order of their names, so they are registered on this
        // thread and in the same order however the threads finish. Content WAVs must come after
        // this loop to replace them.
        for (auto& clip : made) AudioClips::Register(clip.get());
    }
    WavClips::RegisterContent(contentDir_);
    Services::Open(saveDir_, contentDir_ / "settings.json");
    servicesOpen_ = true;
    // A demo scene loads through the same path as the game's own.
    std::string scenePath = "scene.json";
    if (options.scene) {
        std::optional<std::string> demo = DemoScenePath(contentDir_, *options.scene, error);
        if (!demo) {
            std::cerr << "wreckyard: " << error << "\n";
            exitCode_ = 2;
            return false;
        }
        scenePath = *demo;
    }
    scene_ = std::make_unique<Scene>();
    std::vector<ContentError> errors;
    if (!Assets::LoadScene(*scene_, scenePath, &errors)) {
        for (auto& e : errors) std::cerr << e.ToString() << "\n";
        // A load that fails without listing an error still leaves a message.
        if (errors.empty()) std::cerr << "wreckyard: " << scenePath << " could not be loaded\n";
        exitCode_ = 2;
        return false;
    }
    Services::Attach(*scene_);
    return true;
}

void GameSession::Step(long frames) {
    for (long i = 0; i < frames; ++i) scene_->RunFrame(float(fixedDt_));
}

void GameSession::StepSeconds(double seconds) {
    Step(FramesCovering(seconds));
}

long GameSession::FramesCovering(double seconds) const {
    // Rounds up so the frames cover the whole time. The small subtraction keeps rounding noise in
    // the division from adding a frame. With a frame time of 0.02, 0.5 seconds gives 25 frames and
    // 0.51 gives 25.5, so 26.
    return long(std::ceil(seconds / fixedDt_ - 1e-9));
}

}  // namespace wy::app
