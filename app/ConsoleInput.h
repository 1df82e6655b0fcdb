#pragma once
#include <condition_variable>
#include <deque>
#include <istream>
#include <mutex>
#include <string>
#include <thread>

namespace wy::app {

// Reads the console's input on a thread of its own, so that a long command can see a `quit` (or the end
// of input) waiting right behind it and stop between two frames. Lines are cut at kMaxLineBytes; reading
// stops after a `quit` line.
class ConsoleInput {
public:
    struct Line {
        std::string text;
        bool tooLong = false;
    };

    // `endInterrupts`: whether the end of input stops a running command. Not for a file of commands,
    // whose end is there from the start.
    explicit ConsoleInput(std::istream& in, bool endInterrupts = true);
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    // Waits for the next line; false once the input has ended and every line was taken.
    bool Next(Line& line);
    // True when the next thing waiting is a `quit` or the end of input, with nothing before it.
    bool QuitWaiting() const;

    static bool IsQuit(const std::string& line);
    // Reads one line, cut at kMaxLineBytes (the rest of it skipped); false at the end with nothing read.
    static bool ReadLine(std::streambuf* input, Line& line);

private:
    void Read(std::istream& in);

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Line> lines_;
    bool ended_ = false;
    bool endInterrupts_;
    std::thread reader_;
};

}  // namespace wy::app
