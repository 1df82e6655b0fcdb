/*
 * Picks the values particles are born with, and converts ranges and bursts to and from JSON. Each
 * Read works on locals and assigns `out` at the end, so a failed read leaves the caller's value as
 * it was. Errors carry a pointer to the element at fault, which the burst reader extends with its
 * own key. Range writers use the short single-value form when both ends are equal.
 */
#include "platform/render/ParticleTypes.h"

#include "platform/content/ContentError.h"
#include "platform/core/Random.h"

namespace wy {

float FloatRange::Pick() const {
    return min == max ? min : Random::Range(min, max);
}

int IntRange::Pick() const {
    // The integer Range leaves its upper end out, so [1, 3] has to ask for Range(1, 4) to be able
    // to give 3.
    return min == max ? min : Random::Range(min, max + 1);
}

Color ColorRange::Pick() const {
    return min == max ? min : Color::Lerp(min, max, Random::value());
}

bool FieldTraits<FloatRange>::Read(const nlohmann::json& j, FloatRange& out, const ResolveContext&,
                                   FieldError& error) {
    if (j.is_number()) {
        out = FloatRange(j.get<float>());
        return true;
    }
    float n[2];
    size_t count = 0;
    if (!content::ReadNumbers(j, n, 2, 2, count, error))
        return content::Fail(error, "wants a number or [min, max], got " + content::Describe(j));
    // A reversed pair such as [3, 1] is refused, not swapped; equal ends are allowed.
    if (n[0] > n[1]) return content::Fail(error, "range " + content::Describe(j) + " has min above max");
    out = FloatRange(n[0], n[1]);
    return true;
}

nlohmann::json FieldTraits<FloatRange>::Write(const FloatRange& r) {
    if (r.min == r.max) return r.min;
    return nlohmann::json::array({r.min, r.max});
}

bool FieldTraits<IntRange>::Read(const nlohmann::json& j, IntRange& out, const ResolveContext& context,
                                 FieldError& error) {
    int lo = 0, hi = 0;
    // A list of any other length goes to the whole-number reader below instead.
    if (j.is_array() && j.size() == 2) {
        for (size_t i = 0; i < 2; ++i)
            if (!FieldTraits<int>::Read(j[i], i == 0 ? lo : hi, context, error)) {
                // Points at the element that failed: for [1, "x"] that is "/1".
                error.pointer = "/" + std::to_string(i);
                return false;
            }
    } else if (FieldTraits<int>::Read(j, lo, context, error)) {
        hi = lo;
    } else {
        return content::Fail(error, "wants a whole number or [min, max], got " + content::Describe(j));
    }
    if (lo > hi) return content::Fail(error, "range " + content::Describe(j) + " has min above max");
    out = IntRange(lo, hi);
    return true;
}

nlohmann::json FieldTraits<IntRange>::Write(const IntRange& r) {
    if (r.min == r.max) return r.min;
    return nlohmann::json::array({r.min, r.max});
}

bool FieldTraits<ColorRange>::Read(const nlohmann::json& j, ColorRange& out, const ResolveContext& context,
                                   FieldError& error) {
    // A single colour can be a list too, so length alone does not settle it. Two entries count as
    // a pair only when the first is itself a list or a string; a list that begins with a number is
    // read as one colour.
    bool pair = j.is_array() && j.size() == 2 && (j[0].is_array() || j[0].is_string());
    if (!pair) {
        Color c;
        if (!FieldTraits<Color>::Read(j, c, context, error)) return false;
        out = ColorRange(c);
        return true;
    }
    Color c[2];
    for (size_t i = 0; i < 2; ++i)
        if (!FieldTraits<Color>::Read(j[i], c[i], context, error)) {
            error.pointer = "/" + std::to_string(i);
            return false;
        }
    out = ColorRange(c[0], c[1]);
    return true;
}

nlohmann::json FieldTraits<ColorRange>::Write(const ColorRange& r) {
    if (r.min == r.max) return FieldTraits<Color>::Write(r.min);
    return nlohmann::json::array({FieldTraits<Color>::Write(r.min), FieldTraits<Color>::Write(r.max)});
}

bool FieldTraits<ParticleBurst>::Read(const nlohmann::json& j, ParticleBurst& out,
                                      const ResolveContext& context, FieldError& error) {
    // Keys that are left out keep the struct's defaults: {"count": 5} is one burst of 5 at time 0.
    if (!j.is_object() || !j.contains("count"))
        return content::Fail(error,
                             "wants {\"time\": 0, \"count\": 10, \"cycles\": 1, \"interval\": 0.01}, got " +
                                 content::Describe(j));
    ParticleBurst burst;
    for (auto& [key, value] : j.items()) {
        // Each value gets its own error, so that the key can be put in front of whatever pointer
        // the nested reader set.
        FieldError e;
        bool ok = true;
        if (key == "time" || key == "interval") {
            float& f = key == "time" ? burst.time : burst.interval;
            // The range check runs only after a successful read, so it never judges a value that
            // failed to parse.
            ok = FieldTraits<float>::Read(value, f, context, e) &&
                 (f >= 0.f || content::Fail(e, "wants a number of seconds, not below 0"));
        } else if (key == "count") {
            // Checking min is enough, because the IntRange reader has already refused a max below
            // it.
            ok = FieldTraits<IntRange>::Read(value, burst.count, context, e) &&
                 (burst.count.min >= 0 || content::Fail(e, "wants a count not below 0"));
        } else if (key == "cycles") {
            ok = FieldTraits<int>::Read(value, burst.cycles, context, e) &&
                 (burst.cycles >= 1 || content::Fail(e, "wants 1 or more cycles"));
        } else {
            // An unknown key is an error, so a misspelt "cycle" is reported instead of quietly
            // leaving the default in place.
            error.pointer = "/" + content::PointerStep(key);
            return content::Fail(error, "a burst has no key \"" + key + "\" (time, count, cycles, interval)");
        }
        if (!ok) {
            // Joins the two levels: a bad second entry in "count" arrives as "/1" and leaves as
            // "/count/1".
            error.pointer = "/" + content::PointerStep(key) + e.pointer;
            return content::Fail(error, key + " " + e.message);
        }
    }
    out = burst;
    return true;
}

nlohmann::json FieldTraits<ParticleBurst>::Write(const ParticleBurst& b) {
    return {{"time", b.time},
            {"count", FieldTraits<IntRange>::Write(b.count)},
            {"cycles", b.cycles},
            {"interval", b.interval}};
}

}  // namespace wy
