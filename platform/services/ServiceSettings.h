#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

// How a headless ad ends once its time is up.
enum class AdOutcome { Completed, Closed, Failed };

struct AdUnitSettings {
    std::string adUnitId;
    float loadSeconds = 2.f;      // from mediation start to the first ad ready
    float reloadSeconds = 5.f;    // from the end of a show to the next ad ready
    float durationSeconds = 5.f;  // how long a shown ad plays before it may close
    AdOutcome outcome = AdOutcome::Completed;
};

// The ad service's own frequency rules for interstitials. All zero (the built-in values) paces nothing;
// the game's settings file sets them.
struct InterstitialPacing {
    float firstAfterSeconds = 0.f;  // service time from start before the first interstitial
    float minGapSeconds = 0.f;      // from the end of the last full-screen ad, of either kind
    int fromLevel = 0;              // none before the player has started this level (progression starts)
};

// The stand-in services' settings: the built-in defaults, then the defaults file (content/settings.json),
// then settings.json in the save directory on top.
struct ServiceSettings {
    // A settings file larger than this is refused unread.
    static constexpr uint64_t kMaxFileBytes = 64u << 10;

    std::string attributionAppToken;
    bool attributionEnabled = true;  // false once the token failed its check
    float kitInitSeconds = 1.f;
    float mediationInitSeconds = 1.f;  // counted from the kit being ready
    float socialInitSeconds = 0.5f;
    AdUnitSettings rewarded;
    AdUnitSettings interstitial;
    InterstitialPacing pacing;
    std::string bannerAdUnitId;
    std::vector<std::string> userAcquisitionEvents;  // kit events also handed to the user-acquisition hook
    std::string remoteConfigFile;                    // relative paths are under the save directory
    // The whole numbers the remote configuration serves; the remote file, when there is one, goes on top.
    std::map<std::string, int> remoteConfig;
    std::filesystem::path saveDir;

    static ServiceSettings BuiltIn();
    // Never fails: a missing or bad file is reported in one error line and the layer below is kept.
    // An empty `defaultsFile` means the built-in defaults alone.
    static ServiceSettings Load(const std::filesystem::path& defaultsFile,
                                const std::filesystem::path& saveDir);

    std::filesystem::path RemoteConfigPath() const;

    // Reads a settings file whole: empty when read, else why not. Only a regular file (a link to one
    // is fine) of at most kMaxFileBytes is opened, so a pipe or a device can neither hang nor fill memory.
    static std::string ReadFile(const std::filesystem::path& file, std::string& text);

    static bool IsValidAttributionToken(std::string_view token);
    // Stars for all but the last 4 characters (all stars when shorter than 8), for logs and the journal.
    static std::string MaskSecret(std::string_view secret);
};

const char* AdOutcomeName(AdOutcome outcome);

}  // namespace wy
