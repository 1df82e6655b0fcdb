/*
 * Runs the game from lines of text and answers in JSON. RunConsole reads a line, Execute checks
 * and splits it, finds its first word in the command table and calls the handler, and the
 * handler's JSON is written back before the next line is read. Failures come back as an object
 * with an "error" text rather than as exceptions thrown by the handlers. Game time moves in step,
 * seconds and autoplay, which all go through RunFrames; the other commands act on the session as
 * it stands between frames.
 */
#include "app/Console.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <iostream>

#include "app/ConsoleInput.h"
#include "app/Screenshot.h"
#include "platform/content/ContentLimits.h"
#include "platform/content/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/AdService.h"
#include "platform/services/Journal.h"
#include "platform/ui/JoystickGesture.h"
#include "platform/ui/UIEventSystem.h"

namespace wy::app {

using nlohmann::json;

namespace {

json Error(std::string message) {
    return json{{"error", std::move(message)}};
}
json Ok() {
    return json{{"ok", true}};
}

// The whole text has to be a number: "12" passes, while "12x" stops at the x and is refused.
// from_chars also reads "inf" and "nan", which isfinite turns away.
std::optional<double> ParseNumber(const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Whole numbers only: "2.5" stops at the point and is refused. A value too large for long is
// reported through `ec`.
std::optional<long> ParseCount(const std::string& text) {
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

json Vec(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// Puts words back together with single spaces: "[1,", "2," and "3]" from index 0 give "[1, 2, 3]".
// An index past the end gives an empty text.
std::string Join(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

// Three numbers, each within the world's bounds, so no position or scale turns into infinity.
std::optional<Vec3> ToVec3(const json& v) {
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    // Written as a negated <= so that a NaN, for which the comparison is false, is refused as
    // well.
    for (auto& x : v)
        if (!x.is_number() || !(std::abs(x.get<double>()) <= double(content::kMaxCoordinate)))
            return std::nullopt;
    return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

}  // namespace

// The one table behind dispatch, usage errors and help, so a new command needs just a handler and
// a row here. Names are compared in order and the first match wins.
const std::vector<Console::Command>& Console::Commands() {
    static const std::vector<Command> commands = {
        {"step", "step N", &Console::Step},
        {"seconds", "seconds S", &Console::Seconds},
        {"pointer", "pointer down X Y | move X Y | up", &Console::Pointer},
        {"joystick", "joystick X Y | joystick release", &Console::Joystick},
        {"key", "key down|up NAME", &Console::Key},
        {"press", "press BUTTONPATH", &Console::Press},
        {"get", "get PATH COMPONENT FIELD", &Console::Get},
        {"set", "set PATH COMPONENT FIELD VALUE", &Console::Set},
        {"find", "find TAG", &Console::Find},
        {"active", "active PATH [true|false]", &Console::Active},
        {"prefs", "prefs get|has|delete KEY | prefs set KEY VALUE [int|float|string]", &Console::Prefs},
        {"events", "events N", &Console::Events},
        {"autoplay", "autoplay S", &Console::AutoplayFor},
        {"screenshot", "screenshot FILE", &Console::Screenshot},
        {"help", "help", &Console::Help},
        {"quit", "quit", &Console::Quit},
    };
    return commands;
}

json Console::Usage(const std::string& command) const {
    for (const Command& c : Commands())
        if (command == c.name) return Error(std::string("usage: ") + c.usage);
    return Error("usage: help");
}

json Console::Execute(const std::string& line) {
    // Checked before anything else, since error answers quote parts of the line and JSON text has
    // to be valid UTF-8.
    if (std::string problem = Utf8Problem(line); !problem.empty()) return Error(problem);
    if (line.size() > kMaxLineBytes)
        return Error("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
    std::string splitError;
    Args a = SplitCommand(line, &splitError);
    if (!splitError.empty()) return Error(splitError);
    // Past this check a[0] exists, which the handlers rely on when they call Usage(a[0]).
    if (a.empty()) return Error("empty command");
    for (const Command& c : Commands())
        if (a[0] == c.name) return (this->*c.run)(a);
    return Error("unknown command '" + Shown(a[0]) + "' (try help)");
}

json Console::Help(const Args& a) {
    if (a.size() != 1) return Usage(a[0]);
    json usages = json::array();
    for (const Command& c : Commands()) usages.push_back(c.usage);
    return json{{"commands", usages}};
}

json Console::Quit(const Args& a) {
    if (a.size() != 1) return Usage(a[0]);
    // Only a flag: RunConsole still writes this answer and then leaves its loop.
    quit_ = true;
    return Ok();
}

json Console::Screenshot(const Args& a) {
    if (a.size() != 2) return Usage(a[0]);
    std::string error;
    if (!CaptureScreenshot(session_.scene(), a[1], kConsoleShotWidth, kConsoleShotHeight, error))
        return Error("screenshot: " + error);
    return json{{"ok", true}, {"file", a[1]}};
}

// The interrupt is asked before each frame, so a stop falls between whole frames. If it says yes
// at the third check, framesRun is 2. `before`, when given, runs right ahead of its frame, which
// lets the bot set its input for that frame.
json Console::RunFrames(long frames, const std::function<void()>& before) {
    long run = 0;
    bool interrupted = false;
    for (; run < frames; ++run) {
        if (interrupt_ && interrupt_()) {
            interrupted = true;
            break;
        }
        if (before) before();
        session_.Step(1);
    }
    json answer{{"ok", true}, {"frame", Time::frameCount()}, {"time", Time::time()}};
    if (interrupted) {
        answer["interrupted"] = true;
        answer["framesRun"] = run;
    }
    return answer;
}

// Frames covering S seconds of game time, refused past the bound of one command.
std::optional<long> Console::FramesFor(const std::string& command, const std::string& text,
                                       json& error) const {
    auto s = ParseNumber(text);
    if (!s || *s < 0 || *s > kMaxCommandSeconds) {
        error = Error(command + ": S must be a number from 0 to " + std::to_string(long(kMaxCommandSeconds)) +
                      ", not '" + Shown(text) + "'");
        return std::nullopt;
    }
    // The seconds were bounded above, but the cost lies in the frames: 10 s is about 500 frames at
    // 0.02 s each and about 1000 at 0.01 s. So the count has a limit of its own.
    long frames = session_.FramesCovering(*s);
    if (frames > kMaxCommandFrames) {
        error = Error(command + ": " + Shown(text) + " s is " + std::to_string(frames) +
                      " frames at this frame time, more than the " + std::to_string(kMaxCommandFrames) +
                      " one command may run");
        return std::nullopt;
    }
    return frames;
}

json Console::Step(const Args& a) {
    if (a.size() != 2) return Usage(a[0]);
    auto n = ParseCount(a[1]);
    // 0 is allowed: it runs nothing and reports the present frame and time.
    if (!n || *n < 0 || *n > kMaxCommandFrames)
        return Error("step: N must be a whole number from 0 to " + std::to_string(kMaxCommandFrames) +
                     ", not '" + Shown(a[1]) + "'");
    return RunFrames(*n, nullptr);
}

// The bot plays for S seconds of game time; its progress lines come back with the answer.
json Console::AutoplayFor(const Args& a) {
    if (a.size() != 2) return Usage(a[0]);
    json error;
    auto frames = FramesFor("autoplay", a[1], error);
    if (!frames) return error;
    // Made at the first autoplay and then kept, so a later autoplay goes on with what the bot
    // already knows. Its callback captures `this`, so the bot must not outlive the console.
    if (!bot_)
        bot_ = std::make_unique<Autoplay>(session_.scene(), [this](const std::string& l) {
            botLines_.push_back(l);
            // Trimming waits for twice the limit so that the front isn't erased at every line.
            // With a limit of 100, the 201st line drops 101 and leaves the newest 100.
            if (botLines_.size() > 2 * kMaxAnswerEvents) {
                botLinesDropped_ += botLines_.size() - kMaxAnswerEvents;
                botLines_.erase(botLines_.begin(), botLines_.end() - long(kMaxAnswerEvents));
            }
        });
    // A stick still held from a joystick command is let go first, so that it doesn't mix with the
    // bot's own input.
    if (joystick_.held()) joystick_.Release();
    json answer = RunFrames(*frames, [this] { bot_->BeforeFrame(); });
    // Up to twice the limit can remain after the run, so the answer is cut to the limit here and
    // the cut lines are added to the dropped count.
    if (botLines_.size() > kMaxAnswerEvents) {
        botLinesDropped_ += botLines_.size() - kMaxAnswerEvents;
        botLines_.erase(botLines_.begin(), botLines_.end() - long(kMaxAnswerEvents));
    }
    AdService::SetClosedByPlayer(false);  // between commands no one closes ads: they end by themselves
    answer["events"] = botLines_;
    if (botLinesDropped_ > 0) answer["eventsDropped"] = botLinesDropped_;
    // Lines and count start again from nothing, so the next answer tells of its own run.
    botLines_.clear();
    botLinesDropped_ = 0;
    return answer;
}

// The same frame loop as step, with the length given in game time and no bot.
json Console::Seconds(const Args& a) {
    if (a.size() != 2) return Usage(a[0]);
    json error;
    auto frames = FramesFor("seconds", a[1], error);
    if (!frames) return error;
    return RunFrames(*frames, nullptr);
}

json Console::Pointer(const Args& a) {
    // Reads X and Y from words i and i + 1 and wants nothing after them: "pointer down 10 20" has
    // four words, so i is 2.
    auto position = [&](size_t i) -> std::optional<Vec2> {
        if (a.size() != i + 2) return std::nullopt;
        auto x = ParseNumber(a[i]), y = ParseNumber(a[i + 1]);
        if (!x || !y || std::abs(*x) > kMaxPointerPixels || std::abs(*y) > kMaxPointerPixels)
            return std::nullopt;
        return Vec2(float(*x), float(*y));
    };
    if (a.size() >= 2 && (a[1] == "down" || a[1] == "move")) {
        // With no coordinates, down and move act where the pointer already is.
        std::optional<Vec2> p = a.size() == 2 ? std::optional<Vec2>(Input::PointerPosition()) : position(2);
        if (!p)
            return Error("usage: pointer " + a[1] + " X Y (screen pixels, each within " +
                         std::to_string(long(kMaxPointerPixels)) + ")");
        if (a[1] == "down")
            Input::InjectPointerDown(*p);
        else
            Input::InjectPointerMove(*p);
        return Ok();
    }
    if (a.size() == 2 && a[1] == "up") {
        Input::InjectPointerUp();
        // The pointer has just been lifted, so the joystick gesture is forgotten here rather than
        // released through a second lift.
        joystick_.Forget();
        return Ok();
    }
    return Error("usage: pointer down X Y | pointer move X Y | pointer up");
}

json Console::Joystick(const Args& a) {
    if (a.size() == 2 && a[1] == "release") {
        joystick_.Release();
        return Ok();
    }
    if (a.size() != 3) return Error("usage: joystick X Y (each in -1..1) | joystick release");
    auto x = ParseNumber(a[1]), y = ParseNumber(a[2]);
    // Each axis is bounded by itself, so the corner 1 1 is accepted although it is longer than 1.
    if (!x || !y || std::abs(*x) > 1 || std::abs(*y) > 1)
        return Error("joystick: X and Y must be numbers in -1..1");
    joystick_.Drag(float(*x), float(*y));
    return Ok();
}

json Console::Press(const Args& a) {
    if (a.size() != 2) return Usage(a[0]);
    std::string error;
    if (!PressButtonAt(session_.scene(), a[1], &error)) return Error("press: " + error);
    return Ok();
}

// Down and up are separate commands, so frames can be stepped between the two.
json Console::Key(const Args& a) {
    if (a.size() != 3 || (a[1] != "down" && a[1] != "up")) return Usage(a[0]);
    auto key = KeyFromName(a[2]);
    if (!key) return Error("key: unknown key '" + a[2] + "'");
    Input::InjectKey(*key, a[1] == "down");
    return Ok();
}

json Console::Find(const Args& a) {
    if (a.size() != 2) return Usage(a[0]);
    json paths = json::array();
    for (GameObject* o : session_.scene().FindGameObjectsWithTag(a[1]))
        paths.push_back("/" + o->transform()->Path());
    return json{{"objects", paths}};
}

json Console::Active(const Args& a) {
    if (a.size() != 2 && a.size() != 3) return Usage(a[0]);
    GameObject* o = session_.scene().Find(a[1]);
    if (!o) return Error("active: no object at '" + a[1] + "'");
    if (a.size() == 3) {
        if (a[2] != "true" && a[2] != "false") return Error("active: the value must be true or false");
        o->SetActive(a[2] == "true");
    }
    // Both flags are read after the change: an object just set active is still inactive in the
    // hierarchy while a parent is off.
    return json{{"activeSelf", o->activeSelf()}, {"activeInHierarchy", o->activeInHierarchy()}};
}

// GameObject and Transform are answered by hand; other type names go through the reflection
// registry. The lookups run from object to type, component and field, so the error names the first
// one that failed.
json Console::Get(const Args& a) {
    if (a.size() != 4) return Usage(a[0]);
    GameObject* o = session_.scene().Find(a[1]);
    if (!o) return Error("get: no object at '" + a[1] + "'");
    const std::string& type = a[2];
    const std::string& field = a[3];
    if (type == "GameObject") {
        if (field == "name") return json{{"value", o->name}};
        if (field == "tag") return json{{"value", o->tag}};
        if (field == "active") return json{{"value", o->activeSelf()}};
        return Error("get: GameObject has no field '" + field + "' (name, tag, active)");
    }
    if (type == "Transform") {
        Transform* t = o->transform();
        if (field == "position") return json{{"value", Vec(t->position())}};
        if (field == "localPosition") return json{{"value", Vec(t->localPosition())}};
        // "rotation" is another name for the Euler angles here, not a quaternion. Set uses the
        // same names, so a value read can be given back.
        if (field == "eulerAngles" || field == "rotation") return json{{"value", Vec(t->eulerAngles())}};
        if (field == "localEulerAngles" || field == "localRotation")
            return json{{"value", Vec(t->localEulerAngles())}};
        if (field == "localScale") return json{{"value", Vec(t->localScale())}};
        if (field == "lossyScale") return json{{"value", Vec(t->lossyScale())}};
        return Error("get: Transform has no field '" + field + "'");
    }
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) return Error("get: unknown component type '" + type + "'");
    // An object with several components of the type gives access to the first one only.
    Component* component = TypeRegistry::FirstOfType(*o, info);
    if (!component) return Error("get: '" + a[1] + "' has no " + type);
    const FieldInfo* f = info->FindField(field);
    if (!f) return Error("get: " + type + " has no field '" + field + "'");
    return json{{"value", f->Get(*component)}};
}

json Console::Set(const Args& a) {
    if (a.size() < 5) return Usage(a[0]);
    GameObject* o = session_.scene().Find(a[1]);
    if (!o) return Error("set: no object at '" + a[1] + "'");
    const std::string& type = a[2];
    const std::string& field = a[3];
    json value;
    std::string valueError;
    // The value may hold spaces, so all words from the fifth on belong to it. It is parsed before
    // the type is looked at, and a value that doesn't parse changes nothing.
    if (!ParseValue(Join(a, 4), value, valueError)) return Error("set: " + valueError);
    if (type == "GameObject") {
        if (field == "active" && value.is_boolean()) {
            o->SetActive(value.get<bool>());
            return Ok();
        }
        if (field == "name" && value.is_string()) {
            // A refused name returns from here with the object unchanged; a good one goes on to
            // the assignment it shares with tag.
            if (std::string problem = content::ObjectNameProblem(value.get_ref<const std::string&>());
                !problem.empty())
                return Error("set: " + problem);
        }
        if ((field == "name" || field == "tag") && value.is_string()) {
            (field == "name" ? o->name : o->tag) = value.get<std::string>();
            return Ok();
        }
        return Error("set: GameObject takes name or tag (text) and active (true or false)");
    }
    if (type == "Transform") {
        // The value is checked before the field's name, so a wrong value is reported even for an
        // unknown field. lossyScale can be read by get but is not among the fields set here.
        auto v = ToVec3(value);
        if (!v)
            return Error("set: Transform fields take [x, y, z], each within " +
                         std::to_string(long(content::kMaxCoordinate)));
        Transform* t = o->transform();
        if (field == "position")
            t->SetPosition(*v);
        else if (field == "localPosition")
            t->SetLocalPosition(*v);
        else if (field == "eulerAngles" || field == "rotation")
            t->SetEulerAngles(*v);
        else if (field == "localEulerAngles" || field == "localRotation")
            t->SetLocalEulerAngles(*v);
        else if (field == "localScale")
            t->SetLocalScale(*v);
        else
            return Error("set: Transform has no settable field '" + field + "'");
        return Ok();
    }
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) return Error("set: unknown component type '" + type + "'");
    Component* component = TypeRegistry::FirstOfType(*o, info);
    if (!component) return Error("set: '" + a[1] + "' has no " + type);
    const FieldInfo* f = info->FindField(field);
    if (!f) return Error("set: " + type + " has no field '" + field + "'");
    ResolveContext context{&session_.scene(), nullptr};
    std::string error;
    if (!f->Set(*component, value, context, &error))
        return Error("set: " + type + "." + field + ": " + error);
    // The value is read back from the component, so the caller sees what the field now holds,
    // after rounding to float for instance.
    return json{{"ok", true}, {"value", f->Get(*component)}};
}

json Console::Prefs(const Args& a) {
    if (a.size() < 3) return Usage(a[0]);
    const std::string& op = a[1];
    const std::string& key = a[2];
    if (op == "has") {
        if (a.size() != 3) return Error("usage: prefs has KEY");
        return json{{"key", key}, {"exists", wy::Prefs::HasKey(key)}};
    }
    if (op == "delete") {
        if (a.size() != 3) return Error("usage: prefs delete KEY");
        bool existed = wy::Prefs::HasKey(key);
        wy::Prefs::DeleteKey(key);
        return json{{"ok", true}, {"key", key}, {"existed", existed}};
    }
    if (op == "get") {
        if (a.size() != 3) return Error("usage: prefs get KEY");
        // The stored kind chooses the getter, and the answer names it, so the caller can tell the
        // number 5 from the text "5".
        auto kind = wy::Prefs::KindOf(key);
        if (!kind) return json{{"key", key}, {"exists", false}};
        switch (*kind) {
            case PrefKind::Int:
                return json{{"key", key}, {"type", "int"}, {"value", wy::Prefs::GetInt(key)}};
            case PrefKind::Float:
                return json{{"key", key}, {"type", "float"}, {"value", wy::Prefs::GetFloat(key)}};
            case PrefKind::String:
                return json{{"key", key}, {"type", "string"}, {"value", wy::Prefs::GetString(key)}};
        }
    }
    if (op == "set") {
        if (a.size() != 4 && a.size() != 5) return Error("usage: prefs set KEY VALUE [int|float|string]");
        const std::string& text = a[3];
        std::string type = a.size() == 5 ? a[4] : "";
        // Without a type the narrowest fit is taken: "12" becomes int, "1.5" float and "abc"
        // string. A number meant as text needs the word string after it.
        if (type.empty()) {
            if (ParseCount(text))
                type = "int";
            else if (ParseNumber(text))
                type = "float";
            else
                type = "string";
        }
        bool stored = false;
        if (type == "int") {
            long v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // Parsed as long and then held to 32 bits, so that the cast below loses nothing:
            // 2147483647 is stored, 2147483648 is refused.
            if (ec != std::errc() || end != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX)
                return Error("prefs set: '" + text + "' is not a 32-bit whole number");
            stored = wy::Prefs::SetInt(key, int(v));
        } else if (type == "float") {
            auto v = ParseNumber(text);
            if (!v) return Error("prefs set: '" + text + "' is not a number");
            stored = wy::Prefs::SetFloat(key, float(*v));
        } else if (type == "string") {
            stored = wy::Prefs::SetString(key, text);
        } else {
            return Error("prefs set: the type must be int, float or string, not '" + type + "'");
        }
        if (!stored) return Error("prefs set: the store refused '" + key + "'");
        return json{{"ok", true}, {"key", key}, {"type", type}};
    }
    return Error("prefs: unknown operation '" + op + "' (get, set, has, delete)");
}

json Console::Events(const Args& a) {
    if (a.size() != 2) return Usage(a[0]);
    auto n = ParseCount(a[1]);
    if (!n || *n < 0 || *n > 4096)
        return Error("events: N must be a whole number from 0 to 4096, not '" + a[1] + "'");
    // The newest lines that fit in one answer; how many older ones were left out is said.
    json lines = Journal::Last(int(*n));
    // 256 bytes are set aside for the rest of the answer, such as its keys and the omitted count.
    size_t budget = kMaxAnswerBytes - 256, kept = 0;
    // Goes from the newest line back and stops at the first that doesn't fit, even if an older one
    // would, so the lines kept have no gap between them.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it, ++kept) {
        // The size is that of the line as JSON text, plus 1 for the comma. The replace handler
        // keeps dump from throwing on bytes that are not valid UTF-8.
        size_t size = it->dump(-1, ' ', false, json::error_handler_t::replace).size() + 1;
        if (size > budget) break;
        budget -= size;
    }
    json answer;
    if (kept < lines.size()) {
        answer["omitted"] = lines.size() - kept;
        // The newest lines are at the end, so the front goes. With 10 lines and 4 kept, the first
        // 6 are erased and omitted says 6.
        lines.erase(lines.begin(), lines.end() - long(kept));
    }
    answer["events"] = std::move(lines);
    return answer;
}

int RunConsole(GameSession& session, std::istream& in, std::ostream& out) {
    Console console(session);
    // Commands redirected from a file all run; the end of a live pipe or terminal stops a long one.
    struct stat status {};
    // Descriptor 0 says something about `in` only when that is std::cin; another stream is treated
    // as live.
    bool fromFile = &in == &std::cin && ::fstat(0, &status) == 0 && S_ISREG(status.st_mode);
    ConsoleInput input(in, !fromFile);
    // RunFrames calls this during long commands. It holds a reference to `input`, so no command
    // may run once `input` is gone.
    console.SetInterrupt([&input] { return input.QuitWaiting(); });
    ConsoleInput::Line line;
    while (!console.quitRequested() && input.Next(line)) {
        json answer;
        // An overlong line is answered without being run, and reading goes on with the next one.
        if (line.tooLong)
            answer = Error("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        else
            answer = console.Execute(line.text);
        // Flushed after each answer, so a program at the other end of a pipe can wait for it
        // before it sends its next command.
        out << WriteAnswer(answer) << "\n" << std::flush;
    }
    return 0;
}

}  // namespace wy::app
