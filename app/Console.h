#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/ConsoleLine.h"
#include "app/GameSession.h"
#include "platform/ui/JoystickGesture.h"

namespace wy::app {

// Every command runs at most this many frames (an hour of game time at the default frame time); `quit`
// or the end of input waiting behind a command stops it sooner.
inline constexpr long kMaxCommandFrames = 216'000;
inline constexpr double kMaxCommandSeconds = 3600;
// Progress lines of the bot kept for one answer, the newest.
inline constexpr size_t kMaxAnswerEvents = 1000;
// Pointer positions are screen pixels; anything beyond this is no screen.
inline constexpr double kMaxPointerPixels = 100'000;

// The automation console: one command a line, one JSON line back. A command it cannot do answers
// {"error": ...} and changes nothing.
class Console {
public:
    explicit Console(GameSession& session) : session_(session), joystick_(session.scene()) {}

    nlohmann::json Execute(const std::string& line);
    bool quitRequested() const { return quit_; }
    // Asked between frames of a long command; true stops it there.
    void SetInterrupt(std::function<bool()> interrupt) { interrupt_ = std::move(interrupt); }

    using Args = std::vector<std::string>;
    // One command: its name, how it is used (what help lists) and what runs it.
    struct Command {
        const char* name;
        const char* usage;
        nlohmann::json (Console::*run)(const Args&);
    };
    static const std::vector<Command>& Commands();

private:
    nlohmann::json Usage(const std::string& command) const;
    // Runs `frames` frames, `before` ahead of each; the answer says how far it got.
    nlohmann::json RunFrames(long frames, const std::function<void()>& before);
    std::optional<long> FramesFor(const std::string& command, const std::string& text,
                                  nlohmann::json& error) const;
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
    nlohmann::json Screenshot(const Args& a);
    nlohmann::json Quit(const Args& a);
    nlohmann::json Help(const Args& a);

    GameSession& session_;
    bool quit_ = false;
    JoystickGesture joystick_;
    std::unique_ptr<Autoplay> bot_;  // made on the first autoplay command, kept so it remembers what it saw
    std::vector<std::string> botLines_;
    size_t botLinesDropped_ = 0;
    std::function<bool()> interrupt_;
};

int RunConsole(GameSession& session, std::istream& in, std::ostream& out);

}  // namespace wy::app
