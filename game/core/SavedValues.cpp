/*
 * Reads numbers from the preference store and forces them into a range the caller names. Both
 * readers go through the same steps: a missing key quietly gives the fallback, a wrong kind gives
 * it with an error, and a number out of range is clamped with an error. Shown serves only those
 * messages.
 */
#include "game/core/SavedValues.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace game::saved {
namespace {

// Both callers have already found the key present, so the Int default is there only to give the
// switch a value.
std::string Shown(const std::string& key) {
    switch (wy::Prefs::KindOf(key).value_or(wy::PrefKind::Int)) {
        case wy::PrefKind::Int:
            return std::to_string(wy::Prefs::GetInt(key));
        case wy::PrefKind::Float:
            return std::to_string(wy::Prefs::GetFloat(key)) + " (a decimal number)";
        case wy::PrefKind::String: {
            std::string text = wy::Prefs::GetString(key);
            // Keeps the log line short: a longer text is cut to 37 characters plus three dots, 40
            // in all.
            if (text.size() > 40) text = text.substr(0, 37) + "...";
            return "\"" + text + "\" (a text)";
        }
    }
    return "?";
}

}  // namespace

int ReadInt(const std::string& key, int lo, int hi, int fallback) {
    auto kind = wy::Prefs::KindOf(key);
    if (!kind) return fallback;
    if (*kind != wy::PrefKind::Int) {
        wy::Log::Error("Saved value " + key + " = " + Shown(key) + " is not a whole number; using " +
                       std::to_string(fallback));
        return fallback;
    }
    const int value = wy::Prefs::GetInt(key);
    if (value >= lo && value <= hi) return value;
    // std::clamp requires lo <= hi, so callers must pass the bounds in order. With 0..100, a saved
    // 250 becomes 100 and -5 becomes 0. The fallback itself is never clamped.
    const int used = std::clamp(value, lo, hi);
    wy::Log::Error("Saved value " + key + " = " + std::to_string(value) + " is outside " +
                   std::to_string(lo) + ".." + std::to_string(hi) + "; using " + std::to_string(used));
    return used;
}

float ReadFloat(const std::string& key, float lo, float hi, float fallback) {
    auto kind = wy::Prefs::KindOf(key);
    if (!kind) return fallback;
    if (*kind == wy::PrefKind::String) {
        wy::Log::Error("Saved value " + key + " = " + Shown(key) + " is not a number; using " +
                       std::to_string(fallback));
        return fallback;
    }
    const float value = *kind == wy::PrefKind::Int ? float(wy::Prefs::GetInt(key)) : wy::Prefs::GetFloat(key);
    // Not-a-number fails both comparisons and so lands below, where clamp would have handed it
    // back unchanged. Infinity goes to the nearest bound.
    if (value >= lo && value <= hi) return value;
    // A value beyond every bound (not a number) takes the fallback, any other the nearest bound.
    const float used = std::isnan(value) ? fallback : std::clamp(value, lo, hi);
    wy::Log::Error("Saved value " + key + " = " + std::to_string(value) + " is outside " +
                   std::to_string(lo) + ".." + std::to_string(hi) + "; using " + std::to_string(used));
    return used;
}

}  // namespace game::saved
