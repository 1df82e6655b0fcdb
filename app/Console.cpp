#include "app/Console.h"

#include <charconv>
#include <cmath>
#include <iostream>

#include "app/Screenshot.h"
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

std::optional<double> ParseNumber(const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long> ParseCount(const std::string& text) {
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

json Vec(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

std::string Join(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

// A console value: JSON when it parses as JSON, otherwise the text itself.
json ParseValue(const std::string& text) {
    json v = json::parse(text, nullptr, false);
    if (v.is_discarded()) return json(text);
    return v;
}

std::optional<Vec3> ToVec3(const json& v) {
    if (!v.is_array() || v.size() != 3) return std::nullopt;
    for (auto& x : v)
        if (!x.is_number()) return std::nullopt;
    return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

}  // namespace

std::vector<std::string> SplitCommand(const std::string& line, std::string* error) {
    std::vector<std::string> words;
    std::string current;
    bool inQuotes = false, inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (inQuotes) {
            if (ch == '\\' && i + 1 < line.size()) {
                current += line[++i];
            } else if (ch == '"') {
                inQuotes = false;
            } else {
                current += ch;
            }
        } else if (ch == '"') {
            inQuotes = inWord = true;
        } else if (std::isspace(static_cast<unsigned char>(ch))) {
            if (inWord) words.push_back(std::exchange(current, {}));
            inWord = false;
        } else {
            current += ch;
            inWord = true;
        }
    }
    if (inQuotes && error) *error = "unclosed quote";
    if (inWord) words.push_back(current);
    return words;
}

json Console::Execute(const std::string& line) {
    std::string splitError;
    Args a = SplitCommand(line, &splitError);
    if (!splitError.empty()) return Error(splitError);
    if (a.empty()) return Error("empty command");
    const std::string& c = a[0];
    if (c == "step") return Step(a);
    if (c == "seconds") return Seconds(a);
    if (c == "pointer") return Pointer(a);
    if (c == "joystick") return Joystick(a);
    if (c == "key") return Key(a);
    if (c == "press") return Press(a);
    if (c == "get") return Get(a);
    if (c == "set") return Set(a);
    if (c == "find") return Find(a);
    if (c == "active") return Active(a);
    if (c == "prefs") return Prefs(a);
    if (c == "events") return Events(a);
    if (c == "screenshot") {
        if (a.size() != 2) return Error("usage: screenshot FILE");
        std::string error;
        if (!CaptureScreenshot(session_.scene(), a[1], kConsoleShotWidth, kConsoleShotHeight, error))
            return Error("screenshot: " + error);
        return json{{"ok", true}, {"file", a[1]}};
    }
    if (c == "autoplay") return AutoplayFor(a);
    if (c == "quit") {
        quit_ = true;
        return Ok();
    }
    if (c == "help")
        return json{
            {"commands",
             {"step N", "seconds S", "pointer down X Y | move X Y | up", "joystick X Y | joystick release",
              "key down|up NAME", "press BUTTONPATH", "get PATH COMPONENT FIELD",
              "set PATH COMPONENT FIELD VALUE", "find TAG", "active PATH [true|false]",
              "prefs get|has|delete KEY", "prefs set KEY VALUE [int|float|string]", "events N", "autoplay S",
              "screenshot FILE", "quit"}}};
    return Error("unknown command '" + c + "' (try help)");
}

json Console::Step(const Args& a) {
    if (a.size() != 2) return Error("usage: step N");
    auto n = ParseCount(a[1]);
    if (!n || *n < 0 || *n > 10'000'000)
        return Error("step: N must be a whole number from 0 to 10000000, not '" + a[1] + "'");
    session_.Step(*n);
    return json{{"ok", true}, {"frame", Time::frameCount()}, {"time", Time::time()}};
}

// The bot plays for S seconds of game time; its progress lines come back with the answer.
json Console::AutoplayFor(const Args& a) {
    if (a.size() != 2) return Error("usage: autoplay S");
    auto s = ParseNumber(a[1]);
    if (!s || *s < 0 || *s > 100'000)
        return Error("autoplay: S must be a number from 0 to 100000, not '" + a[1] + "'");
    if (!bot_)
        bot_ = std::make_unique<Autoplay>(session_.scene(),
                                          [this](const std::string& l) { botLines_.push_back(l); });
    if (joystick_.held()) joystick_.Release();
    long frames = session_.FramesCovering(*s);
    for (long i = 0; i < frames; ++i) {
        bot_->BeforeFrame();
        session_.Step(1);
    }
    AdService::SetClosedByPlayer(false);  // between commands no one closes ads: they end by themselves
    json answer{{"ok", true}, {"frame", Time::frameCount()}, {"time", Time::time()}, {"events", botLines_}};
    botLines_.clear();
    return answer;
}

json Console::Seconds(const Args& a) {
    if (a.size() != 2) return Error("usage: seconds S");
    auto s = ParseNumber(a[1]);
    if (!s || *s < 0 || *s > 100'000)
        return Error("seconds: S must be a number from 0 to 100000, not '" + a[1] + "'");
    session_.StepSeconds(*s);
    return json{{"ok", true}, {"frame", Time::frameCount()}, {"time", Time::time()}};
}

json Console::Pointer(const Args& a) {
    auto position = [&](size_t i) -> std::optional<Vec2> {
        if (a.size() != i + 2) return std::nullopt;
        auto x = ParseNumber(a[i]), y = ParseNumber(a[i + 1]);
        if (!x || !y) return std::nullopt;
        return Vec2(float(*x), float(*y));
    };
    if (a.size() >= 2 && (a[1] == "down" || a[1] == "move")) {
        std::optional<Vec2> p = a.size() == 2 ? std::optional<Vec2>(Input::PointerPosition()) : position(2);
        if (!p) return Error("usage: pointer " + a[1] + " X Y (screen pixels)");
        if (a[1] == "down")
            Input::InjectPointerDown(*p);
        else
            Input::InjectPointerMove(*p);
        return Ok();
    }
    if (a.size() == 2 && a[1] == "up") {
        Input::InjectPointerUp();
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
    if (!x || !y || std::abs(*x) > 1 || std::abs(*y) > 1)
        return Error("joystick: X and Y must be numbers in -1..1");
    joystick_.Drag(float(*x), float(*y));
    return Ok();
}

json Console::Press(const Args& a) {
    if (a.size() != 2) return Error("usage: press BUTTONPATH");
    std::string error;
    if (!PressButtonAt(session_.scene(), a[1], &error)) return Error("press: " + error);
    return Ok();
}

json Console::Key(const Args& a) {
    if (a.size() != 3 || (a[1] != "down" && a[1] != "up")) return Error("usage: key down|up NAME");
    auto key = KeyFromName(a[2]);
    if (!key) return Error("key: unknown key '" + a[2] + "'");
    Input::InjectKey(*key, a[1] == "down");
    return Ok();
}

json Console::Find(const Args& a) {
    if (a.size() != 2) return Error("usage: find TAG");
    json paths = json::array();
    for (GameObject* o : session_.scene().FindGameObjectsWithTag(a[1]))
        paths.push_back("/" + o->transform()->Path());
    return json{{"objects", paths}};
}

json Console::Active(const Args& a) {
    if (a.size() != 2 && a.size() != 3) return Error("usage: active PATH [true|false]");
    GameObject* o = session_.scene().Find(a[1]);
    if (!o) return Error("active: no object at '" + a[1] + "'");
    if (a.size() == 3) {
        if (a[2] != "true" && a[2] != "false") return Error("active: the value must be true or false");
        o->SetActive(a[2] == "true");
    }
    return json{{"activeSelf", o->activeSelf()}, {"activeInHierarchy", o->activeInHierarchy()}};
}

json Console::Get(const Args& a) {
    if (a.size() != 4) return Error("usage: get PATH COMPONENT FIELD");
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
        if (field == "eulerAngles" || field == "rotation") return json{{"value", Vec(t->eulerAngles())}};
        if (field == "localEulerAngles" || field == "localRotation")
            return json{{"value", Vec(t->localEulerAngles())}};
        if (field == "localScale") return json{{"value", Vec(t->localScale())}};
        if (field == "lossyScale") return json{{"value", Vec(t->lossyScale())}};
        return Error("get: Transform has no field '" + field + "'");
    }
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) return Error("get: unknown component type '" + type + "'");
    Component* component = TypeRegistry::FirstOfType(*o, info);
    if (!component) return Error("get: '" + a[1] + "' has no " + type);
    const FieldInfo* f = info->FindField(field);
    if (!f) return Error("get: " + type + " has no field '" + field + "'");
    return json{{"value", f->Get(*component)}};
}

json Console::Set(const Args& a) {
    if (a.size() < 5) return Error("usage: set PATH COMPONENT FIELD VALUE");
    GameObject* o = session_.scene().Find(a[1]);
    if (!o) return Error("set: no object at '" + a[1] + "'");
    const std::string& type = a[2];
    const std::string& field = a[3];
    json value = ParseValue(Join(a, 4));
    if (type == "GameObject") {
        if (field == "active" && value.is_boolean()) {
            o->SetActive(value.get<bool>());
            return Ok();
        }
        if ((field == "name" || field == "tag") && value.is_string()) {
            (field == "name" ? o->name : o->tag) = value.get<std::string>();
            return Ok();
        }
        return Error("set: GameObject takes name or tag (text) and active (true or false)");
    }
    if (type == "Transform") {
        auto v = ToVec3(value);
        if (!v) return Error("set: Transform fields take [x, y, z]");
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
    return json{{"ok", true}, {"value", f->Get(*component)}};
}

json Console::Prefs(const Args& a) {
    if (a.size() < 3)
        return Error("usage: prefs get|has|delete KEY | prefs set KEY VALUE [int|float|string]");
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
    if (a.size() != 2) return Error("usage: events N");
    auto n = ParseCount(a[1]);
    if (!n || *n < 0 || *n > 4096)
        return Error("events: N must be a whole number from 0 to 4096, not '" + a[1] + "'");
    return json{{"events", Journal::Last(int(*n))}};
}

int RunConsole(GameSession& session, std::istream& in, std::ostream& out) {
    Console console(session);
    std::string line;
    while (!console.quitRequested() && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out << console.Execute(line).dump() << "\n" << std::flush;
    }
    return 0;
}

}  // namespace wy::app
