/*
 * Calls the console's text helpers directly, without starting the program, and checks what they
 * accept, cut or refuse. Inputs are built from the helpers' own limit constants, so they stay at
 * the edge when a limit changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/ConsoleLine.h"

using namespace wy::app;
using nlohmann::json;

namespace {

TEST(ConsoleLine, OnlyWellFormedUtf8IsALine) {
    // The rejected bytes include "/" spelled in two bytes (c0 af), the surrogate U+D800 (ed a0 80)
    // and U+110000, one past the last code point.
    const std::vector<std::pair<std::string, bool>> lines = {
        {"find Player", true},
        {"key down \xc3\xa9", true},
        {"euro \xe2\x82\xac", true},
        {"clef \xf0\x9d\x84\x9e", true},
        {"\xff", false},
        {"overlong \xc0\xaf", false},
        {"surrogate \xed\xa0\x80", false},
        {"past the last \xf4\x90\x80\x80", false},
        {"cut \xe2\x82", false},
        {"lone \x80", false},
    };
    for (const auto& [line, ok] : lines) EXPECT_EQ(Utf8Problem(line).empty(), ok) << line;
}

TEST(ConsoleLine, AnswersAreAlwaysOneBoundedLineOfJson) {
    // Text that is not UTF-8 is replaced instead of thrown on.
    std::string written = WriteAnswer(json{{"value", "bad \xff byte"}});
    EXPECT_FALSE(json::parse(written, nullptr, false).is_discarded()) << written;

    // The string alone fills the limit, so the JSON around it pushes the answer over.
    json huge = json{{"value", std::string(kMaxAnswerBytes, 'x')}};
    json refused = json::parse(WriteAnswer(huge));
    EXPECT_TRUE(refused.contains("error")) << refused;

    // An echo is cut on a character boundary, so the cut text is still UTF-8.
    std::string word(kMaxShownBytes - 1, 'a');
    // The two-byte character starts on the last byte allowed; a plain cut at the limit would leave
    // c3 alone.
    word += "\xc3\xa9 and more";
    EXPECT_TRUE(Utf8Problem(Shown(word)).empty());
    EXPECT_LT(Shown(word).size(), kMaxShownBytes + 4);

    json value;
    std::string error;
    EXPECT_FALSE(ParseValue(std::string(kMaxValueDepth + 1, '[') + std::string(kMaxValueDepth + 1, ']'),
                            value, error));
    EXPECT_NE(error.find("deeper"), std::string::npos);
    EXPECT_TRUE(ParseValue("[[1], {\"ref\": \"/A\"}]", value, error));
    EXPECT_EQ(value[1]["ref"], "/A");
}

}  // namespace
