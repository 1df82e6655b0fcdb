/*
 * Turns raw command text into words and JSON values, and an answer back into one bounded line of
 * text. Bad input comes back as an error string, a false result or an error object. The functions
 * share no state, so each can be called alone and in any order.
 */
#include "app/ConsoleLine.h"

#include <cctype>
#include <utility>

#include "platform/content/ContentLimits.h"

namespace wy::app {

using nlohmann::json;

namespace {

// The length of the UTF-8 sequence starting at `i`, or 0 when none starts there.
size_t SequenceLength(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // Tests the bounds itself, so a sequence cut off by the end of the text gives 0 instead of a
    // read past it.
    auto follows = [&](size_t k) { return k < s.size() && (byte(k) & 0xC0) == 0x80; };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte sequences start at C2.
    if (c >= 0xC2 && c <= 0xDF) return follows(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!follows(i + 1) || !follows(i + 2)) return 0;
        unsigned char d = byte(i + 1);
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F)) return 0;  // overlong, or a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!follows(i + 1) || !follows(i + 2) || !follows(i + 3)) return 0;
        unsigned char d = byte(i + 1);
        if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F)) return 0;  // overlong, or past U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

std::string Utf8Problem(std::string_view line) {
    for (size_t i = 0; i < line.size();) {
        size_t n = SequenceLength(line, i);
        // The offset counts from 0 and names the first byte of the bad sequence: an "a" followed
        // by a lone 0x80 reports byte 1.
        if (n == 0) return "the line is not UTF-8 text (byte " + std::to_string(i) + ")";
        i += n;
    }
    return {};
}

std::vector<std::string> SplitCommand(const std::string& line, std::string* error) {
    std::vector<std::string> words;
    std::string current;
    bool inQuotes = false, inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (inQuotes) {
            // Inside quotes a backslash makes the next character literal, which is how a quote
            // gets into a word; outside quotes it is an ordinary character.
            if (ch == '\\' && i + 1 < line.size()) {
                current += line[++i];
            } else if (ch == '"') {
                inQuotes = false;
            } else {
                current += ch;
            }
        } else if (ch == '"') {
            // Sets inWord at once, so "" gives an empty word. Quotes may also open inside a word:
            // a"b c"d is the single word ab cd.
            inQuotes = inWord = true;
        } else if (std::isspace(static_cast<unsigned char>(ch))) {
            if (inWord) words.push_back(std::exchange(current, {}));
            inWord = false;
        } else {
            current += ch;
            inWord = true;
        }
    }
    // The words are still returned, the unfinished one included, so a caller that cares must look
    // at error.
    if (inQuotes && error) *error = "unclosed quote";
    if (inWord) words.push_back(current);
    return words;
}

bool ParseValue(const std::string& text, json& value, std::string& error) {
    // Checked before parsing, so a value nested too deep is never built; value is then left as it
    // was.
    if (size_t at = content::NestingDeeperThan(text, kMaxValueDepth); at != std::string::npos) {
        error = "the value nests deeper than " + std::to_string(kMaxValueDepth) +
                " lists and objects (at byte " + std::to_string(at) + ")";
        return false;
    }
    json parsed = json::parse(text, nullptr, false);
    // 12 becomes a number, while hello, which is not JSON, becomes the string itself.
    value = parsed.is_discarded() ? json(text) : std::move(parsed);
    return true;
}

std::string Shown(std::string_view word) {
    if (word.size() <= kMaxShownBytes) return std::string(word);
    // word[cut] is the first byte dropped. While it continues a character, the cut moves back to
    // that character's start: a two-byte character at bytes 79 and 80 moves it from 80 to 79.
    size_t cut = kMaxShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    return std::string(word.substr(0, cut)) + "...";
}

std::string WriteAnswer(const json& answer) {
    std::string text;
    try {
        text = answer.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        return json{{"error", std::string("the answer could not be written: ") + e.what()}}.dump(
            -1, ' ', false, json::error_handler_t::replace);
    }
    if (text.size() > kMaxAnswerBytes)
        return json{{"error", "the answer is " + std::to_string(text.size()) + " bytes, more than the " +
                                  std::to_string(kMaxAnswerBytes) + " one answer may hold"}}
            .dump();
    return text;
}

}  // namespace wy::app
