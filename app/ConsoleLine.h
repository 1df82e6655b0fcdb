#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// The console's side of one line, apart from any game: reading the words, reading a value, writing the
// answer. Whatever a line holds, these answer with an error instead of failing.
namespace wy::app {

inline constexpr size_t kMaxLineBytes = 64 * 1024;      // a longer line is refused whole
inline constexpr size_t kMaxAnswerBytes = 1024 * 1024;  // a longer answer is replaced by an error
inline constexpr int kMaxValueDepth = 32;               // lists and objects inside a console value
inline constexpr size_t kMaxShownBytes = 80;            // of a word quoted back in an error

// Empty when `line` is UTF-8 text; else where it is not.
std::string Utf8Problem(std::string_view line);

// Splits a command line into words; "double quotes" keep spaces inside one word.
std::vector<std::string> SplitCommand(const std::string& line, std::string* error);

// A console value: JSON when it parses as JSON, otherwise the text itself. False (with the reason) for
// JSON nested deeper than kMaxValueDepth.
bool ParseValue(const std::string& text, nlohmann::json& value, std::string& error);

// A word as an error quotes it: cut to kMaxShownBytes on a character boundary.
std::string Shown(std::string_view word);

// The answer as one line of JSON text (no newline). Text that is not UTF-8 is replaced, never thrown
// on; an answer longer than kMaxAnswerBytes becomes an error saying so.
std::string WriteAnswer(const nlohmann::json& answer);

}  // namespace wy::app
