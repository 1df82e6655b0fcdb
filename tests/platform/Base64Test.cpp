#include <gtest/gtest.h>

#include "platform/core/Base64.h"

namespace wy {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, KnownVectorsEncodeAndDecode) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Bytes(""), ""},
        {Bytes("f"), "Zg=="},
        {Bytes("fo"), "Zm8="},
        {Bytes("foo"), "Zm9v"},
        {Bytes("foob"), "Zm9vYg=="},
        {Bytes("fooba"), "Zm9vYmE="},
        {Bytes("foobar"), "Zm9vYmFy"},
        {{0xFB, 0xEF, 0xFF}, "++//"},  // the two symbols beyond letters and digits
        {{0x00, 0x00, 0x00, 0x80}, "AAAAgA=="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(uint8_t(255 - i));
    for (size_t n = 0; n <= all.size(); n += 85) {
        std::vector<uint8_t> part(all.begin(), all.begin() + n);
        EXPECT_EQ(Base64Decode(Base64Encode(part)), part) << n;
    }
}

TEST(Base64, RejectsWhatAnEncoderWouldNotWrite) {
    for (const char* text : {
             "Zg=",               // length not a multiple of four
             "Zm9vY",             // same
             "Zg=a",              // padding followed by data
             "Z===",              // too much padding
             "====",              // padding only
             "Zm==Zm9v",          // padding before the end
             "Zm9v\n",            // line break
             "Zm 9",              // space
             "Zm-_",              // the URL alphabet
             "Zh==",              // stray bits under the padding
             "Zm9=",              // same, one padding symbol
             "\xC3\xA9\xC3\xA9",  // non-ASCII
         }) {
        EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace wy
