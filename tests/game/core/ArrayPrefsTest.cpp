/*
 * Checks how boolean and integer arrays are stored as Base64 text in the preferences, and how
 * damaged or mismatched texts are read. Good arrays are written through the setters and compared
 * as stored text, as decoded bytes and as read back; bad ones are put in as raw strings and must
 * read as empty with one logged error. Other tests cover a store that refuses writes and the fixed
 * spelling of the preference key names. Each fixture test runs on its own temporary store, so keys
 * from one do not reach another.
 */
#include <functional>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "game/core/ArrayPrefs.h"
#include "game/core/PlayerPrefKeys.h"
#include "platform/core/Base64.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "support/StoreFaults.h"

namespace game {
namespace {

class ArrayPrefsTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
    // store that did not open.
    void SetUp() override { ASSERT_TRUE(prefs_.IsOpen()); }
    wy::ScopedTempPrefs prefs_;
};

// Pins the exact stored text, not only the round trip: a change made to writer and reader together
// would still read back its own output but could no longer read existing saves.
TEST_F(ArrayPrefsTest, StoredTextBytesAndReadBack) {
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> write;
        std::string text;
        // Left empty when the decoded bytes are not compared and the stored text alone is the
        // check.
        std::vector<uint8_t> bytes;
        // What the boolean getter returns, for integer cases too: a stored integer array must come
        // back empty with an error, not as reinterpreted bits.
        std::vector<bool> readBack;
        std::string error;  // the one line reading it logs, "" for none
    };
    std::vector<bool> mostlyFalse(10, false);
    mostlyFalse[0] = mostlyFalse[9] = true;
    std::vector<bool> everyThird(300);
    // Sets indexes 0, 3, 6 and so on up to 297, so 100 of the 300 entries are true.
    for (size_t i = 0; i < everyThird.size(); i += 3) everyThird[i] = true;
    const std::vector<Case> cases = {
        {"empty booleans",
         [](auto& k) { return ArrayPrefs::SetBoolArray(k, {}); },
         "AgAAAAA=",
         {0x02, 0x00, 0x00, 0x00, 0x00},
         {},
         ""},
        {"true false true",
         [](auto& k) {
             return ArrayPrefs::SetBoolArray(k, {true, false, true});
         },
         "AgMAAAAF",
         {0x02, 0x03, 0x00, 0x00, 0x00, 0x05},
         {true, false, true},
         ""},
        {"ten, first and last true",
         [&](auto& k) { return ArrayPrefs::SetBoolArray(k, mostlyFalse); },
         "AgoAAAABAg==",
         {0x02, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x02},
         mostlyFalse,
         ""},
        // A count above 255 shows all four count bytes are written.
        {"three hundred",
         [&](auto& k) { return ArrayPrefs::SetBoolArray(k, everyThird); },
         "AiwBAABJkiRJkiRJkiRJkiRJkiRJkiRJkiRJkiRJkiRJkiRJkiRJkiRJAg==",
         {},
         everyThird,
         ""},
        {"integers 3 7",
         [](auto& k) {
             return ArrayPrefs::SetIntArray(k, {3, 7});
         },
         "AQMAAAAHAAAA",
         {0x01, 0x03, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00},
         {},
         " is not a boolean array"},
        {"negative integer",
         [](auto& k) {
             return ArrayPrefs::SetIntArray(k, {-2, 0x01020304});
         },
         "Af7///8EAwIB",
         {0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01},
         {},
         " is not a boolean array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("arr.") + c.name;
        ASSERT_TRUE(c.write(key));
        EXPECT_EQ(wy::Prefs::GetString(key), c.text);
        if (!c.bytes.empty()) {
            EXPECT_EQ(wy::Base64Decode(wy::Prefs::GetString(key)), c.bytes);
        }

        // Starts after the write, so only lines logged by the read are compared.
        wy::LogCapture log;
        EXPECT_EQ(ArrayPrefs::GetBoolArray(key), c.readBack);
        if (c.error.empty()) {
            EXPECT_TRUE(log.Errors().empty());
        } else {
            EXPECT_EQ(log.Errors(), std::vector<std::string>{key + c.error});
        }
    }
    // The same texts after the game restarts.
    ASSERT_TRUE(prefs_.Reopen());
    // Compares the text again after reopening, which shows that it reached the store and did not
    // merely stay in memory.
    for (const Case& c : cases) {
        EXPECT_EQ(wy::Prefs::GetString(std::string("arr.") + c.name), c.text) << c.name;
    }
}

// A text that can still be understood is read leniently: missing entries become false and extra
// bits are dropped, both without an error. A text that cannot be understood gives an empty array
// and one error naming the key.
TEST_F(ArrayPrefsTest, CorruptBooleanArraysReadSafely) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;  // nullopt: key never set
        std::vector<bool> expected;
        bool corrupt;
    };
    // Expected result of the short block: the stored data covers the first eight entries and the
    // last four are filled with false.
    const std::vector<bool> twelve = {true, true, true,  true,  true,  true,
                                      true, true, false, false, false, false};
    const std::vector<Case> cases = {
        {"missing key", std::nullopt, {}, false},
        {"not base64", "!!not base64!!", {}, true},
        {"empty text", "", {}, true},
        {"shorter than the header", "AgMA", {}, true},
        {"negative count", "Av////8=", {}, true},
        {"huge count", "Av///38=", {}, true},
        {"count just past the bound", "AgEEAAA=", {}, true},
        {"count at the bound pads with false", "AgAEAAA=", std::vector<bool>(1024, false), false},
        {"short block pads with false", "AgwAAAD/", twelve, false},
        {"surplus bits ignored", "AgMAAAD/", {true, true, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("bad.") + c.name;
        // The missing-key case skips the write, since a key that was never set must read as empty
        // without being reported as corrupt.
        if (c.stored) {
            ASSERT_TRUE(wy::Prefs::SetString(key, *c.stored));
        }
        wy::LogCapture log;
        EXPECT_EQ(ArrayPrefs::GetBoolArray(key), c.expected);
        EXPECT_EQ(log.Errors(), c.corrupt ? std::vector<std::string>{"Corrupt preference file for " + key}
                                          : std::vector<std::string>{});
    }
}

// The round trip includes a negative number and the largest int, so both the sign and the full 32
// bits must survive.
TEST_F(ArrayPrefsTest, IntegerArraysReadBackAndBadBlocksReadAsEmpty) {
    ASSERT_TRUE(ArrayPrefs::SetIntArray("ints", {600, -250, 2147483647}));
    EXPECT_EQ(ArrayPrefs::GetIntArray("ints"), (std::vector<int>{600, -250, 2147483647}));
    ASSERT_TRUE(ArrayPrefs::SetIntArray("none", {}));
    EXPECT_TRUE(ArrayPrefs::GetIntArray("none").empty());
    struct Case {
        const char* name;
        const char* stored;
        const char* error;  // after the key
    };
    const std::vector<Case> cases = {
        {"not base64", "!!", "Corrupt preference file for "},
        {"empty block", "", "Corrupt preference file for "},
        {"a partial element", "AQECAw==", "Corrupt preference file for "},
        {"a boolean array", "AgEAAAAB", " is not an integer array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("badint.") + c.name;
        ASSERT_TRUE(wy::Prefs::SetString(key, c.stored));
        wy::LogCapture log;
        EXPECT_TRUE(ArrayPrefs::GetIntArray(key).empty());
        // A leading space marks a message that follows the key; the others come before it. The
        // last case therefore expects "badint.a boolean array is not an integer array".
        const std::string expected = std::string(c.error).starts_with(" ") ? key + c.error : c.error + key;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{expected});
    }
}

TEST_F(ArrayPrefsTest, RefusedStoreMakesSettersReturnFalseAndKeepsTheOldValue) {
    // Has to be stored before writes are refused, so that there is an old value to keep.
    ASSERT_TRUE(ArrayPrefs::SetBoolArray("flags", {true}));
    wy::test::RefuseStoreWrites(prefs_.File());

    wy::LogCapture log;
    EXPECT_FALSE(ArrayPrefs::SetBoolArray("flags", {false, false}));
    EXPECT_FALSE(ArrayPrefs::SetIntArray("levels", {1, 2}));
    // The refused array had two false entries; reading the single true back shows that the failed
    // call changed nothing, not even the value in memory.
    EXPECT_EQ(ArrayPrefs::GetBoolArray("flags"), std::vector<bool>{true});
    // A refused first write must not leave the key behind.
    EXPECT_FALSE(wy::Prefs::HasKey("levels"));
}

// Saves already out there use these names; a "fixed" spelling would lose the player's progress.
TEST(PlayerPrefKeys, NamesStayAsSaved) {
    EXPECT_EQ(PlayerPrefKeys::FillFull, "FillFul");
    EXPECT_EQ("Level" + PlayerPrefKeys::GoldCount, "LevelGoldCount");
    const auto& all = PlayerPrefKeys::All();
    EXPECT_EQ(all.size(), 16u);
    // A set drops duplicates, so equal sizes mean that no two names match; two values sharing a
    // name would overwrite each other in the store.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
}

}  // namespace
}  // namespace game
