// Feeds raw bytes to the console's input reader, line parser, value reader and answer writer.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ConsoleInput.h"
#include "app/ConsoleLine.h"

using namespace wy::app;
using nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ConsoleInput input(in);
    ConsoleInput::Line line;
    while (input.Next(line)) {
        json answer;
        std::string error;
        std::vector<std::string> words = SplitCommand(line.text, &error);
        answer["words"] = words;
        answer["problem"] = Utf8Problem(line.text);
        if (!words.empty()) answer["shown"] = Shown(words.front());
        std::string rest =
            line.text.substr(std::min(line.text.size(), words.empty() ? 0 : words[0].size() + 1));
        json value;
        if (ParseValue(rest, value, error))
            answer["value"] = value;
        else
            answer["error"] = error;
        std::string written = WriteAnswer(answer);
        if (written.size() > kMaxAnswerBytes + 256 || json::parse(written, nullptr, false).is_discarded())
            __builtin_trap();  // an answer must always be one bounded line of JSON
        input.QuitWaiting();
    }
    return 0;
}
