#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <memory>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "platform/ui/JoystickGesture.h"

namespace wy::app {

// The automation console: one command a line, one JSON line back. A command it cannot do answers
// {"error": ...} and changes nothing.
class Console {
public:
    explicit Console(GameSession& session) : session_(session), joystick_(session.scene()) {}

    nlohmann::json Execute(const std::string& line);
    bool quitRequested() const { return quit_; }

private:
    using Args = std::vector<std::string>;
    nlohmann::json Step(const Args& a);
    nlohmann::json Seconds(const Args& a);
    nlohmann::json Pointer(const Args& a);
    nlohmann::json Joystick(const Args& a);
    nlohmann::json Key(const Args& a);
    nlohmann::json Press(const Args& a);
    nlohmann::json Get(const Args& a);
    nlohmann::json Set(const Args& a);
    nlohmann::json Find(const Args& a);
    nlohmann::json Active(const Args& a);
    nlohmann::json Prefs(const Args& a);
    nlohmann::json Events(const Args& a);
    nlohmann::json AutoplayFor(const Args& a);

    GameSession& session_;
    bool quit_ = false;
    JoystickGesture joystick_;
    std::unique_ptr<Autoplay> bot_;  // made on the first autoplay command, kept so it remembers what it saw
    std::vector<std::string> botLines_;
};

// Splits a command line into words; "double quotes" keep spaces inside one word.
std::vector<std::string> SplitCommand(const std::string& line, std::string* error);

int RunConsole(GameSession& session, std::istream& in, std::ostream& out);

}  // namespace wy::app
