#include "app/ConsoleInput.h"

#include <istream>

#include "app/ConsoleLine.h"

namespace wy::app {

ConsoleInput::ConsoleInput(std::istream& in) : reader_([this, &in] { Read(in); }) {}

ConsoleInput::~ConsoleInput() {
    // The reader stops by itself at a quit or the end of input, which is all the console ends on.
    if (reader_.joinable()) reader_.join();
}

bool ConsoleInput::IsQuit(const std::string& line) {
    std::vector<std::string> words = SplitCommand(line, nullptr);
    return words.size() == 1 && words[0] == "quit";
}

void ConsoleInput::Read(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    bool quit = false;
    while (!quit) {
        Line line;
        int c = EOF;
        bool any = false;
        while ((c = buffer ? buffer->sbumpc() : EOF) != EOF && c != '\n') {
            any = true;
            if (line.text.size() < kMaxLineBytes)
                line.text += char(c);
            else
                line.tooLong = true;
        }
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        bool blank = line.text.find_first_not_of(" \t\r") == std::string::npos && !line.tooLong;
        if (any && !blank) {
            quit = !line.tooLong && IsQuit(line.text);
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        if (c == EOF) break;
        ready_.notify_one();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    ready_.notify_one();
}

bool ConsoleInput::Next(Line& line) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return ended_ || !lines_.empty(); });
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

bool ConsoleInput::QuitWaiting() const {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) return ended_;
    return !lines_.front().tooLong && IsQuit(lines_.front().text);
}

}  // namespace wy::app
