#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/content/ContentError.h"

namespace wy {

// A switch from one clip to another: on a trigger, or when the clip playing reaches its end.
struct AnimatorTransition {
    static constexpr int kAnyClip = -1;
    int from = kAnyClip;  // a clip index, or any clip
    int to = 0;
    std::string trigger;  // empty for a switch at the clip's end
    float blend = 0.f;    // seconds over which the pose moves from where it was to the new clip
};

// The clips of one animation file and the transitions between them. File format (under the content
// root, for example "anim/rider.json"):
//   {"start": "Idle",
//    "clips": [{"name": "Idle", "length": 1.2, "loop": true,
//               "tracks": [{"target": "Body/Arm", "channel": "rotation", "ease": "InOutSine",
//                           "keys": [[0, 0, 0, 0], [0.6, -40, 0, 0], [1.2, 0, 0, 0]]}]}],
//    "transitions": [{"from": "*", "trigger": "Swing", "to": "Chop", "blend": 0.1},
//                    {"from": "Chop", "atEnd": true, "to": "Idle"}]}
// A key is [time, x, y, z]; "channel" is "position", "rotation" (Euler degrees) or "scale"; "ease" is an
// easing name (default Linear); "from" is a clip name or "*" for any clip; "start" defaults to the first.
class AnimatorController {
public:
    // Null when the document has errors, each appended with `file` and its JSON pointer.
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& doc, const std::string& file,
                                                           std::vector<ContentError>& errors);

    const std::string& file() const { return file_; }
    const std::vector<AnimationClip>& clips() const { return clips_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    int startClip() const { return start_; }
    int FindClip(std::string_view name) const;  // -1 when there is none
    bool UsesTrigger(std::string_view trigger) const;

private:
    std::string file_;
    std::vector<AnimationClip> clips_;
    std::vector<AnimatorTransition> transitions_;
    int start_ = 0;
};

}  // namespace wy
