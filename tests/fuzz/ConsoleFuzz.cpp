// Feeds raw bytes to the console's input reader, line parser, value reader and answer writer.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ConsoleInput.h"
#include "app/ConsoleLine.h"

using namespace wy::app;
using nlohmann::json;

namespace {

void Answer(const ConsoleInput::Line& line) {
    json answer;
    std::string error;
    std::vector<std::string> words = SplitCommand(line.text, &error);
    answer["words"] = words;
    answer["problem"] = Utf8Problem(line.text);
    if (!words.empty()) answer["shown"] = Shown(words.front());
    std::string rest = line.text.substr(std::min(line.text.size(), words.empty() ? 0 : words[0].size() + 1));
    json value;
    if (ParseValue(rest, value, error))
        answer["value"] = value;
    else
        answer["error"] = error;
    std::string written = WriteAnswer(answer);
    if (written.size() > kMaxAnswerBytes + 256 || json::parse(written, nullptr, false).is_discarded())
        __builtin_trap();  // an answer must always be one bounded line of JSON
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    ConsoleInput::Line line;
    while (ConsoleInput::ReadLine(in.rdbuf(), line)) Answer(line);
    // The reading thread, the way the console runs it, now and then: it is slow to start.
    if (size > 0 && data[0] == 'q') {
        std::istringstream again(bytes);
        ConsoleInput input(again);
        size_t lines = 0;
        while (input.Next(line)) {
            input.QuitWaiting();
            ++lines;
        }
        if (lines > bytes.size()) __builtin_trap();
    }
    return 0;
}
