/*
 * Feeds command lines from a blocking stream to the console through a queue. The constructor
 * starts a thread that cuts the stream into lines; Next takes them from the front and QuitWaiting
 * peeks at that same front. One mutex guards the queue and the end flag.
 */
#include "app/ConsoleInput.h"

#include "app/ConsoleLine.h"

namespace wy::app {

// reader_ is the last member declared, so the mutex, queue and flags exist before the thread
// touches them.
ConsoleInput::ConsoleInput(std::istream& in, bool endInterrupts)
    : endInterrupts_(endInterrupts), reader_([this, &in] { Read(in); }) {}

ConsoleInput::~ConsoleInput() {
    // The reader stops by itself at a quit or the end of input, which is all the console ends on.
    if (reader_.joinable()) reader_.join();
}

bool ConsoleInput::IsQuit(const std::string& line) {
    std::vector<std::string> words = SplitCommand(line, nullptr);
    return words.size() == 1 && words[0] == "quit";
}

bool ConsoleInput::ReadLine(std::streambuf* input, Line& line) {
    line = {};
    int c = EOF;
    bool any = false;
    while (input && (c = input->sbumpc()) != EOF && c != '\n') {
        any = true;
        if (line.text.size() < kMaxLineBytes)
            line.text += char(c);
        else
            line.tooLong = true;
    }
    if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
    return any || c == '\n';
}

void ConsoleInput::Read(std::istream& in) {
    Line line;
    while (ReadLine(in.rdbuf(), line)) {
        if (line.text.find_first_not_of(" \t") == std::string::npos && !line.tooLong) continue;
        // Worked out before the move below, which leaves the text of line unspecified.
        bool quit = !line.tooLong && IsQuit(line.text);
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        ready_.notify_one();
        if (quit) break;
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    ready_.notify_one();
}

bool ConsoleInput::Next(Line& line) {
    std::unique_lock lock(mutex_);
    // Lines still queued when the input ends are handed out before Next reports false.
    ready_.wait(lock, [&] { return ended_ || !lines_.empty(); });
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

bool ConsoleInput::QuitWaiting() const {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) return ended_ && endInterrupts_;
    // Only the front counts: a quit behind another command does not interrupt.
    return !lines_.front().tooLong && IsQuit(lines_.front().text);
}

}  // namespace wy::app
