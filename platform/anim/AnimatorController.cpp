/*
 * Parses the JSON of one animation file into a controller and answers lookups by clip name and
 * trigger. Parse reads the clips first, since the start clip and the transitions name clips and
 * are stored as indexes into that list. The helpers report to one shared FileCheck and mostly
 * carry on after a fault, so a single load can list many errors. A controller is returned only if
 * none were added.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/content/FieldTraits.h"

namespace wy {
namespace {

using nlohmann::json;

// The spellings a file may use, matched exactly, case included. An enum value without an entry
// here cannot be reached from a file.
constexpr std::pair<std::string_view, Ease> kEases[] = {
    {"Linear", Ease::Linear},         {"OutQuad", Ease::OutQuad},     {"InCubic", Ease::InCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InOutSine", Ease::InOutSine}, {"OutBack", Ease::OutBack}};
constexpr std::pair<std::string_view, AnimChannel> kChannels[] = {
    {"position", AnimChannel::Position}, {"rotation", AnimChannel::Rotation}, {"scale", AnimChannel::Scale}};
// Upper bound in seconds for both clip lengths and blends.
constexpr float kMaxLength = 3600.f;

// Collects the errors of one file; every check names the JSON pointer and the value it refuses.
struct FileCheck {
    // Both references must outlive the check.
    const std::string& file;
    std::vector<ContentError>& errors;
    // The caller's list may already hold errors from elsewhere, so success means no growth since
    // this point, not an empty list. It is set from `errors` and so must be declared after it.
    size_t before = errors.size();

    // Returns false every time, so a check can report and return its result in one statement.
    bool Fail(const std::string& pointer, std::string message) {
        errors.push_back({file, pointer, std::move(message)});
        return false;
    }
    bool ok() const { return errors.size() == before; }

    // Reports each unknown field, not just the first. Callers skip the whole object on false, so a
    // misspelled field also hides faults in the fields beside it until it is corrected.
    bool Object(const json& j, const std::string& pointer, std::initializer_list<std::string_view> known) {
        if (!j.is_object()) return Fail(pointer, "wants an object, got " + content::Describe(j));
        bool clean = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool listed = false;
            for (std::string_view k : known) listed |= it.key() == k;
            if (!listed) clean = Fail(content::Join(pointer, it.key()), "unknown field \"" + it.key() + "\"");
        }
        return clean;
    }
    bool Text(const json& j, const std::string& pointer, std::string& out) {
        if (!j.is_string() || j.get_ref<const std::string&>().empty())
            return Fail(pointer, "wants a non-empty text, got " + content::Describe(j));
        out = j.get<std::string>();
        return true;
    }
    // The test is made on the float, not the double: 1e39 is a finite double but beyond a float's
    // range, so it is refused. `out` is written only on success.
    bool Number(const json& j, const std::string& pointer, float& out) {
        if (!j.is_number()) return Fail(pointer, "wants a number, got " + content::Describe(j));
        const double d = j.get<double>();
        if (!std::isfinite(float(d)))
            return Fail(pointer, "wants a number a float can hold, got " + content::Describe(j));
        out = float(d);
        return true;
    }
    bool Flag(const json& j, const std::string& pointer, bool& out) {
        if (!j.is_boolean()) return Fail(pointer, "wants true or false, got " + content::Describe(j));
        out = j.get<bool>();
        return true;
    }
    // Gathers the allowed names while searching, so a miss can list them all. A value that is not
    // a string matches none and ends in the same error.
    template <class E, size_t N>
    bool Named(const json& j, const std::string& pointer, const std::pair<std::string_view, E> (&names)[N],
               E& out) {
        std::string list;
        for (auto& [name, value] : names) {
            if (j.is_string() && j.get_ref<const std::string&>() == name) {
                out = value;
                return true;
            }
            list += (list.empty() ? "" : ", ") + std::string(name);
        }
        return Fail(pointer, "wants one of " + list + ", got " + content::Describe(j));
    }
};

// Adds only keys that pass, so each key is compared with the last accepted one: with times 0, 0.5,
// 0.3 the third is refused. Equal times are allowed and make a jump, because
// AnimationTrack::Sample takes the later of the two from that time on.
void ParseKeys(FileCheck& check, const json& j, const std::string& pointer, float length,
               AnimationTrack& track) {
    if (!j.is_array() || j.empty()) {
        check.Fail(pointer, "wants a list of keys [time, x, y, z], got " + content::Describe(j));
        return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = content::Join(pointer, i);
        const json& k = j[i];
        if (!k.is_array() || k.size() != 4) {
            check.Fail(at, "wants a key [time, x, y, z], got " + content::Describe(k));
            continue;
        }
        AnimationKey key;
        // Does not stop at the first bad number, so all four are checked and each fault gets its
        // own pointer. Index 0 is the time, which shifts x, y and z to 1 to 3.
        bool ok = check.Number(k[0], content::Join(at, size_t(0)), key.time);
        for (size_t c = 0; c < 3; ++c)
            ok &= check.Number(k[c + 1], content::Join(at, c + 1), key.value[int(c)]);
        if (!ok) continue;
        if (key.time < 0.f || key.time > length)
            check.Fail(content::Join(at, size_t(0)), "key time " + content::Describe(k[0]) +
                                                         " is outside the clip (0 to " +
                                                         content::Describe(length) + " s)");
        else if (!track.keys.empty() && key.time < track.keys.back().time)
            check.Fail(content::Join(at, size_t(0)),
                       "key time " + content::Describe(k[0]) + " comes before the key ahead of it");
        else
            track.keys.push_back(key);
    }
}

// Reads the length before the tracks, whatever their order in the JSON, because key times are
// checked against it. Without a length the default of 1 s applies, so a key at 1.5 s is refused.
void ParseClip(FileCheck& check, const json& j, const std::string& pointer, AnimationClip& clip) {
    if (!check.Object(j, pointer, {"name", "length", "loop", "tracks"})) return;
    if (j.contains("name"))
        check.Text(j["name"], pointer + "/name", clip.name);
    else
        check.Fail(pointer, "a clip needs a \"name\"");
    if (j.contains("length") && check.Number(j["length"], pointer + "/length", clip.length) &&
        (clip.length <= 0.f || clip.length > kMaxLength))
        check.Fail(pointer + "/length", "wants a length above 0 and at most " +
                                            content::Describe(kMaxLength) + " s, got " +
                                            content::Describe(j["length"]));
    if (j.contains("loop")) check.Flag(j["loop"], pointer + "/loop", clip.loop);
    // A clip with no tracks is accepted: it moves nothing but still runs for its length, so it can
    // serve as a timed wait before an at-end transition.
    if (!j.contains("tracks")) return;
    const json& tracks = j["tracks"];
    const std::string at = pointer + "/tracks";
    if (!tracks.is_array()) {
        check.Fail(at, "wants a list of tracks, got " + content::Describe(tracks));
        return;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::string t = content::Join(at, i);
        const json& tj = tracks[i];
        if (!check.Object(tj, t, {"target", "channel", "ease", "keys"})) continue;
        AnimationTrack track;
        if (tj.contains("target")) {
            // Text() would not do here, since it refuses the empty string, which is a valid
            // target. A missing target leaves the path empty as well.
            if (tj["target"].is_string())
                track.target = tj["target"].get<std::string>();
            else
                check.Fail(t + "/target",
                           "wants a path below the animated object, got " + content::Describe(tj["target"]));
        }
        if (tj.contains("channel"))
            check.Named(tj["channel"], t + "/channel", kChannels, track.channel);
        else
            check.Fail(t, "a track needs a \"channel\" (position, rotation or scale)");
        // Optional, unlike the channel and the keys; a track without it is linear.
        if (tj.contains("ease")) check.Named(tj["ease"], t + "/ease", kEases, track.ease);
        if (tj.contains("keys"))
            ParseKeys(check, tj["keys"], t + "/keys", clip.length, track);
        else
            check.Fail(t, "a track needs \"keys\"");
        clip.tracks.push_back(std::move(track));
    }
}

}  // namespace

// Faults in the outer shape, such as a missing clip list, return at once, since nothing after them
// could be checked usefully. Later faults are collected, and the half-built controller is dropped
// at the end.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const json& doc, const std::string& file,
                                                                    std::vector<ContentError>& errors) {
    FileCheck check{file, errors};
    auto controller = std::make_shared<AnimatorController>();
    controller->file_ = file;
    if (!check.Object(doc, "", {"start", "clips", "transitions"})) return nullptr;

    if (!doc.contains("clips") || !doc["clips"].is_array() || doc["clips"].empty()) {
        check.Fail(doc.contains("clips") ? "/clips" : "", "wants \"clips\": a list of at least one clip");
        return nullptr;
    }
    const json& clips = doc["clips"];
    for (size_t i = 0; i < clips.size(); ++i) {
        AnimationClip clip;
        const std::string at = content::Join(std::string("/clips"), i);
        ParseClip(check, clips[i], at, clip);
        // Looked up before this clip is added, so it cannot find itself.
        if (!clip.name.empty() && controller->FindClip(clip.name) >= 0)
            check.Fail(at + "/name", "a second clip named " + content::Quote(clip.name));
        // Added even when faulty, so the checks below can still resolve its name if it has one. A
        // clip refused for an unknown field is added unnamed, and transitions to it are then
        // reported too.
        controller->clips_.push_back(std::move(clip));
    }

    // Turns a clip name into its index. The "*" form is taken only where `anyAllowed` is set, so
    // in "from" it means any clip, while in "start" or "to" it is looked up like an ordinary name.
    auto clipNamed = [&](const json& j, const std::string& pointer, bool anyAllowed, int& out) {
        std::string name;
        if (!check.Text(j, pointer, name)) return false;
        if (anyAllowed && name == "*") {
            out = AnimatorTransition::kAnyClip;
            return true;
        }
        out = controller->FindClip(name);
        return out >= 0 || check.Fail(pointer, "names no clip of this file: " + content::Describe(j));
    };
    if (doc.contains("start")) clipNamed(doc["start"], "/start", false, controller->start_);

    if (doc.contains("transitions")) {
        const json& list = doc["transitions"];
        if (!list.is_array()) {
            check.Fail("/transitions", "wants a list of transitions, got " + content::Describe(list));
        } else {
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string at = content::Join(std::string("/transitions"), i);
                const json& tj = list[i];
                if (!check.Object(tj, at, {"from", "to", "trigger", "atEnd", "blend"})) continue;
                AnimatorTransition t;
                bool atEnd = false;
                if (tj.contains("from")) clipNamed(tj["from"], at + "/from", true, t.from);
                if (tj.contains("to"))
                    clipNamed(tj["to"], at + "/to", false, t.to);
                else
                    check.Fail(at, "a transition needs \"to\"");
                if (tj.contains("trigger")) check.Text(tj["trigger"], at + "/trigger", t.trigger);
                if (tj.contains("atEnd")) check.Flag(tj["atEnd"], at + "/atEnd", atEnd);
                if (tj.contains("blend") && check.Number(tj["blend"], at + "/blend", t.blend) &&
                    (t.blend < 0.f || t.blend > kMaxLength))
                    check.Fail(at + "/blend", "wants a blend of 0 to " + content::Describe(kMaxLength) +
                                                  " s, got " + content::Describe(tj["blend"]));
                // The two sides are equal when both or neither are given: "jump" with atEnd true
                // compares true with true, and neither compares false with false. With "jump"
                // alone it is false against true, which passes.
                if (atEnd == !t.trigger.empty())
                    check.Fail(at, "a transition takes either a \"trigger\" or \"atEnd\": true");
                else if (atEnd && t.from == AnimatorTransition::kAnyClip)
                    check.Fail(at, "a transition at a clip's end names the clip it leaves in \"from\"");
                // File order is kept because it sets priority: Animator::Tick takes the first
                // transition that fits.
                controller->transitions_.push_back(std::move(t));
            }
        }
    }
    // The one gate for all faults collected above, so a returned controller has only clip indexes
    // that were resolved without error.
    if (!check.ok()) return nullptr;
    return controller;
}

// Gives an index into the clip list, or -1 when no clip has the name. Parse relies on the -1 both
// to spot duplicates and to refuse unknown names.
int AnimatorController::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return int(i);
    return -1;
}

// Lets Animator::SetTrigger report a name that no transition could ever take. The clip a
// transition leaves is not considered, so true does not mean the trigger works from the current
// clip.
bool AnimatorController::UsesTrigger(std::string_view trigger) const {
    for (const AnimatorTransition& t : transitions_)
        if (t.trigger == trigger) return true;
    return false;
}

}  // namespace wy
