/*
 * Builds the service settings in layers: built-in values, then an optional defaults file, then
 * settings.json in the save directory. A single table of fields, each a JSON pointer with a
 * reader, drives both the reading of values and the rejection of unknown keys. A file is applied
 * whole or not at all, so one fault leaves the previous layer in force. After the last layer the
 * attribution token is checked, and attribution is switched off if it is malformed.
 */
#include "platform/services/ServiceSettings.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace wy {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// ReadSeconds spells this limit out in its message, so the two must change together.
constexpr float kMaxSeconds = 86400.f;
constexpr const char* kTokenField = "/attribution/appToken";

std::string Shown(const json& value) {
    // Text of 40 bytes is shown whole; anything longer is cut to 37 plus three dots, which makes
    // 40 again.
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// One settings value: where it sits in the file and how it is read into the record.
struct Field {
    std::string pointer;
    // Empty when accepted; else what the field wants.
    std::function<std::string(const json&, ServiceSettings&)> read;
};

// Like the other readers, it returns an empty string on success and otherwise what the field
// wants, without touching out. Both ends of the range are accepted.
std::string ReadSeconds(const json& j, float& out) {
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0 ||
        j.get<double>() > kMaxSeconds)
        return "wants a number of seconds from 0 to 86400";
    out = j.get<float>();
    return {};
}

std::string ReadLevel(const json& j, int& out) {
    // 3.0 is stored as a float and refused, although it is whole.
    if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() > 10000)
        return "wants a whole number from 0 to 10000";
    out = j.get<int>();
    return {};
}

std::string ReadText(const json& j, std::string& out) {
    if (!j.is_string()) return "wants a text";
    out = j.get<std::string>();
    return {};
}

std::string ReadOutcome(const json& j, AdOutcome& out) {
    const std::string wants = "wants \"completed\", \"closed\" or \"failed\"";
    if (!j.is_string()) return wants;
    auto text = j.get<std::string>();
    if (text == "completed")
        out = AdOutcome::Completed;
    else if (text == "closed")
        out = AdOutcome::Closed;
    else if (text == "failed")
        out = AdOutcome::Failed;
    else
        return wants;
    return {};
}

std::string ReadTextList(const json& j, std::vector<std::string>& out) {
    const std::string wants = "wants a list of texts";
    if (!j.is_array()) return wants;
    // Collected on the side so that a wrong element halfway leaves out as it was. A good list
    // replaces the earlier one entirely, unlike the merged table below.
    std::vector<std::string> values;
    for (const auto& e : j) {
        if (!e.is_string()) return wants;
        values.push_back(e.get<std::string>());
    }
    out = std::move(values);
    return {};
}

// Merged key by key, so a save directory's file can change one value and keep the rest.
std::string ReadIntTable(const json& j, std::map<std::string, int>& out) {
    const std::string wants = "wants an object of whole numbers";
    if (!j.is_object()) return wants;
    // Starts from the values in force: {"b": 5} over {"a": 1, "b": 2} gives a = 1 and b = 5. A key
    // can be overridden this way but not removed.
    std::map<std::string, int> values = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const json& v = it.value();
        if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)
            return wants;
        values[it.key()] = v.get<int>();
    }
    out = std::move(values);
    return {};
}

// Registers the five fields that both ad kinds share. The member pointer picks which unit of the
// record the readers fill, and they capture it by value because they outlive this call. For
// "/ads/rewarded", the leaf "outcome" becomes "/ads/rewarded/outcome".
void AddAdUnit(std::vector<Field>& fields, const char* group, AdUnitSettings ServiceSettings::*unit) {
    auto at = [group](const char* leaf) { return std::string(group) + "/" + leaf; };
    fields.push_back({at("adUnitId"),
                      [unit](const json& j, ServiceSettings& s) { return ReadText(j, (s.*unit).adUnitId); }});
    fields.push_back({at("loadSeconds"), [unit](const json& j, ServiceSettings& s) {
                          return ReadSeconds(j, (s.*unit).loadSeconds);
                      }});
    fields.push_back({at("reloadSeconds"), [unit](const json& j, ServiceSettings& s) {
                          return ReadSeconds(j, (s.*unit).reloadSeconds);
                      }});
    fields.push_back({at("durationSeconds"), [unit](const json& j, ServiceSettings& s) {
                          return ReadSeconds(j, (s.*unit).durationSeconds);
                      }});
    fields.push_back({at("outcome"), [unit](const json& j, ServiceSettings& s) {
                          return ReadOutcome(j, (s.*unit).outcome);
                      }});
}

// Built once on first use. A new setting needs an entry here, or UnknownKey rejects every file
// that names it. Order matters only for which bad value is reported first.
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = [] {
        std::vector<Field> f;
        f.push_back({kTokenField,
                     [](const json& j, ServiceSettings& s) { return ReadText(j, s.attributionAppToken); }});
        f.push_back({"/kit/initSeconds",
                     [](const json& j, ServiceSettings& s) { return ReadSeconds(j, s.kitInitSeconds); }});
        f.push_back({"/kit/mediationInitSeconds", [](const json& j, ServiceSettings& s) {
                         return ReadSeconds(j, s.mediationInitSeconds);
                     }});
        f.push_back({"/kit/userAcquisitionEvents", [](const json& j, ServiceSettings& s) {
                         return ReadTextList(j, s.userAcquisitionEvents);
                     }});
        f.push_back({"/kit/remoteConfigFile",
                     [](const json& j, ServiceSettings& s) { return ReadText(j, s.remoteConfigFile); }});
        f.push_back({"/kit/remoteConfig",
                     [](const json& j, ServiceSettings& s) { return ReadIntTable(j, s.remoteConfig); }});
        f.push_back({"/social/initSeconds",
                     [](const json& j, ServiceSettings& s) { return ReadSeconds(j, s.socialInitSeconds); }});
        AddAdUnit(f, "/ads/rewarded", &ServiceSettings::rewarded);
        AddAdUnit(f, "/ads/interstitial", &ServiceSettings::interstitial);
        f.push_back({"/ads/interstitial/firstAfterSeconds", [](const json& j, ServiceSettings& s) {
                         return ReadSeconds(j, s.pacing.firstAfterSeconds);
                     }});
        f.push_back({"/ads/interstitial/minGapSeconds", [](const json& j, ServiceSettings& s) {
                         return ReadSeconds(j, s.pacing.minGapSeconds);
                     }});
        f.push_back({"/ads/interstitial/fromLevel",
                     [](const json& j, ServiceSettings& s) { return ReadLevel(j, s.pacing.fromLevel); }});
        f.push_back({"/ads/banner/adUnitId",
                     [](const json& j, ServiceSettings& s) { return ReadText(j, s.bannerAdUnitId); }});
        return f;
    }();
    return fields;
}

bool IsGroup(const std::string& pointer) {
    for (const auto& f : Fields()) {
        const std::string& p = f.pointer;
        // The slash test keeps partial names out: "/ads" is a group because
        // "/ads/rewarded/outcome" continues with a slash, while "/ad" is not, since an "s"
        // follows.
        if (p.size() > pointer.size() && p.starts_with(pointer) && p[pointer.size()] == '/') return true;
    }
    return false;
}

bool IsField(const std::string& pointer) {
    for (const auto& f : Fields())
        if (pointer == f.pointer) return true;
    return false;
}

// The first key the record has no place for, or "".
std::string UnknownKey(const json& object, const std::string& at) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::string pointer = at + "/" + it.key();
        // Checked before groups, and the walk doesn't go below a field. That is what lets
        // "/kit/remoteConfig" hold freely named keys, which its own reader checks.
        if (IsField(pointer)) continue;
        if (!IsGroup(pointer)) return pointer;
        // A group holding something other than an object is returned like an unknown key;
        // ApplyFile asks IsGroup again to word the error correctly.
        if (!it.value().is_object()) return pointer;
        if (auto inner = UnknownKey(it.value(), pointer); !inner.empty()) return inner;
    }
    return {};
}

}  // namespace

// Returns an empty string on success and otherwise the reason, ready to be put in a log line.
// Callers should use text only on success, as the final size check fails after it has been filled.
std::string ServiceSettings::ReadFile(const fs::path& file, std::string& text) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec) return "cannot read it (" + ec.message() + ")";
    // Refuses directories, pipes and devices before opening them, since reading a pipe could
    // block.
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    const auto size = fs::file_size(file, ec);
    if (ec) return "cannot read it (" + ec.message() + ")";
    if (size > ServiceSettings::kMaxFileBytes)
        return "it is larger than " + std::to_string(ServiceSettings::kMaxFileBytes) + " bytes";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read it";
    // Asks for one byte more than the limit, so a file that grew after the size check is caught:
    // reading limit + 1 bytes proves it is too large. The resize then trims the buffer to what was
    // really read.
    text.assign(size_t(ServiceSettings::kMaxFileBytes) + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (text.size() > ServiceSettings::kMaxFileBytes)
        return "it is larger than " + std::to_string(ServiceSettings::kMaxFileBytes) + " bytes";
    return {};
}

namespace {

// Reads one settings file over `settings`; on any fault it logs one line and leaves `settings` alone.
void ApplyFile(const fs::path& file, ServiceSettings& settings, std::string& tokenSource,
               const char* fallback) {
    std::string text;
    if (auto why = ServiceSettings::ReadFile(file, text); !why.empty()) {
        Log::Error("settings: " + file.string() + ": " + why + "; " + fallback);
        return;
    }
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // Only where it broke: the parser's own message quotes what it last read, which may be a secret.
        Log::Error("settings: " + file.string() + " is not valid JSON (it breaks at byte " +
                   std::to_string(e.byte) + "); " + fallback);
        return;
    }
    if (!root.is_object()) {
        Log::Error("settings: " + file.string() + " must hold one JSON object, not " + Shown(root) + "; " +
                   fallback);
        return;
    }
    // A misspelled key rejects the whole file, so a typo shows up in the log instead of being
    // silently ignored.
    if (auto unknown = UnknownKey(root, ""); !unknown.empty()) {
        bool misplaced = IsGroup(unknown);
        Log::Error("settings: " + file.string() + ": field \"" + unknown + "\" " +
                   (misplaced ? "must be an object" : "is not a setting") + "; " + fallback);
        return;
    }
    // Fields are read into a copy that replaces the settings only at the end; a bad value in the
    // tenth field thus discards the nine before it as well.
    ServiceSettings read = settings;
    bool tokenRead = false;
    for (const auto& f : Fields()) {
        json::json_pointer pointer(f.pointer);
        // An absent field keeps the value from the layer below.
        if (!root.contains(pointer)) continue;
        const json& value = root.at(pointer);
        if (auto wants = f.read(value, read); !wants.empty()) {
            // The token must not reach the log in clear: a text is masked, and for any other type
            // only the type name is shown. Other fields show their value, shortened.
            bool secret = f.pointer == kTokenField;
            std::string got =
                secret
                    ? (value.is_string() ? "\"" + ServiceSettings::MaskSecret(value.get<std::string>()) + "\""
                                         : std::string(value.type_name()))
                    : Shown(value);
            Log::Error("settings: " + file.string() + ": field \"" + f.pointer + "\" " + wants + ", got " +
                       got + "; " + fallback);
            return;
        }
        if (f.pointer == kTokenField) tokenRead = true;
    }
    read.attributionEnabled = settings.attributionEnabled;
    read.saveDir = settings.saveDir;
    settings = std::move(read);
    // Moves only when this file supplied the token, so that Load's error names the file the token
    // in force came from.
    if (tokenRead) tokenSource = file.string();
}

}  // namespace

// Gives the same spellings that ReadOutcome accepts. The last return is reached only by a value
// outside the enum.
const char* AdOutcomeName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Completed:
            return "completed";
        case AdOutcome::Closed:
            return "closed";
        case AdOutcome::Failed:
            return "failed";
    }
    return "completed";
}

// The bottom layer, complete enough to run with no files at all. The ad units are filled by
// position, so their values must follow the member order of the unit's struct.
ServiceSettings ServiceSettings::BuiltIn() {
    ServiceSettings s;
    s.attributionAppToken = "wy7k2m9q4x1c";
    s.kitInitSeconds = 1.f;
    s.mediationInitSeconds = 1.f;
    s.socialInitSeconds = 0.5f;
    s.rewarded = {"local-rewarded", 2.f, 5.f, 5.f, AdOutcome::Completed};
    s.interstitial = {"local-interstitial", 2.f, 10.f, 3.f, AdOutcome::Completed};
    s.bannerAdUnitId = "local-banner";
    s.userAcquisitionEvents = {"building_collapsed", "building_completed", "reward_video_completed"};
    s.remoteConfigFile = "remote_config.json";
    return s;
}

ServiceSettings ServiceSettings::Load(const fs::path& defaultsFile, const fs::path& saveDir) {
    ServiceSettings settings = BuiltIn();
    settings.saveDir = saveDir;
    std::string tokenSource = "the built-in defaults";
    std::error_code ec;
    // A defaults file that was asked for but is missing gets logged by ApplyFile, whereas the
    // user's file below is optional and its absence passes silently.
    if (!defaultsFile.empty()) ApplyFile(defaultsFile, settings, tokenSource, "using the built-in defaults");
    if (!saveDir.empty()) {
        fs::path user = saveDir / "settings.json";
        if (fs::exists(user, ec)) ApplyFile(user, settings, tokenSource, "using the defaults");
    }
    // Checked only after every layer, because the save directory's file may replace a bad token
    // from the defaults. The bad token itself stays in the settings: AttributionSdk::Start
    // compares against it to avoid reporting it twice.
    if (!IsValidAttributionToken(settings.attributionAppToken)) {
        settings.attributionEnabled = false;
        Log::Error("settings: " + tokenSource + ": field \"" + kTokenField + "\" is \"" +
                   MaskSecret(settings.attributionAppToken) +
                   "\", not 12 lowercase letters and digits; attribution stays off");
    }
    return settings;
}

// An absolute name is used as it is and a relative one is placed under the save directory. The
// path is empty when no file is named, or when a relative name has no save directory to go under;
// LoadRemoteData then falls back on the settings' own values.
fs::path ServiceSettings::RemoteConfigPath() const {
    if (remoteConfigFile.empty()) return {};
    fs::path file(remoteConfigFile);
    if (file.is_absolute()) return file;
    return saveDir.empty() ? fs::path() : saveDir / file;
}

bool ServiceSettings::IsValidAttributionToken(std::string_view token) {
    // The length is exact: 11 or 13 characters fail, as does a single uppercase letter.
    if (token.size() != 12) return false;
    for (char c : token)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string ServiceSettings::MaskSecret(std::string_view secret) {
    // Short secrets are starred completely, since four visible characters would give away too
    // much: 7 characters become 7 stars, while 12 become 8 stars and the last 4. The length always
    // shows.
    if (secret.size() < 8) return std::string(secret.size(), '*');
    std::string out(secret.size() - 4, '*');
    for (char c : secret.substr(secret.size() - 4)) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Anything but an ASCII letter or digit becomes "?", so quotes, control characters or
        // pieces of a multi-byte character can't upset the log line.
        out += plain ? c : '?';
    }
    return out;
}

}  // namespace wy
