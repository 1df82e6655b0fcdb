/*
 * Loads ServiceSettings from small JSON files in temporary directories and compares the result
 * with ServiceSettings::BuiltIn() and with the error lines a LogCapture collected. The first
 * argument of Load names a defaults file and the second the save directory whose settings.json is
 * laid over it. Each capture has to exist before the Load it observes, and the files before that.
 * The first two tests are tables of user files with the defaults path left empty; the others bring
 * in a defaults file and check how the two layers combine.
 */
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/services/ServiceSettings.h"
#include "support/TempDir.h"

namespace wy {
namespace {

// The temporary stream is flushed and closed at the end of the statement, so the text is on disk
// before Load opens the file. An existing file is replaced, which the remote config test relies
// on.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

TEST(ServicesSettings, UserFileIsCheckedWholeAndTheTokenAlone) {
    struct Case {
        const char* name;
        const char* file;   // settings.json in the save directory; null for none
        const char* error;  // what the one error line says besides the file, "" for no error
        std::function<void(const ServiceSettings&)> check;
    };
    // The checks below hold this by reference, so it has to be declared before the cases and
    // outlive them.
    const ServiceSettings builtIn = ServiceSettings::BuiltIn();
    // Three values stand for the whole. The social delay is among them because the "wrong kind"
    // file also sets it to a valid 3, which must not come through. The attribution flag tells a
    // refused file, which leaves it on, from a malformed token, which turns it off.
    auto keepsDefaults = [&](const ServiceSettings& s) {
        EXPECT_EQ(s.socialInitSeconds, builtIn.socialInitSeconds);
        EXPECT_EQ(s.rewarded.durationSeconds, builtIn.rewarded.durationSeconds);
        EXPECT_TRUE(s.attributionEnabled);
    };
    const std::vector<Case> cases = {
        {"no file", nullptr, "", keepsDefaults},
        {"partial override", R"({"ads": {"rewarded": {"durationSeconds": 2, "outcome": "closed"}}})", "",
         [&](const ServiceSettings& s) {
             // Whole numbers this small are exact in a float, so plain equality is enough.
             EXPECT_EQ(s.rewarded.durationSeconds, 2.f);
             EXPECT_EQ(s.rewarded.outcome, AdOutcome::Closed);
             // Merging goes field by field inside a nested group: naming two fields of "rewarded"
             // leaves its load time alone, and the other ad unit too.
             EXPECT_EQ(s.rewarded.loadSeconds, builtIn.rewarded.loadSeconds);
             EXPECT_EQ(s.interstitial.durationSeconds, builtIn.interstitial.durationSeconds);
         }},
        {"invalid JSON", R"({"social": {"initSeconds": 3},)", "is not valid JSON", keepsDefaults},
        {"not an object", R"([1, 2])", "must hold one JSON object", keepsDefaults},
        // A good field beside the bad one is not taken either: the file falls back whole.
        {"wrong kind", R"({"social": {"initSeconds": 3}, "kit": {"initSeconds": "soon"}})",
         "field \"/kit/initSeconds\" wants a number of seconds", keepsDefaults},
        {"negative seconds", R"({"ads": {"interstitial": {"reloadSeconds": -1}}})",
         "field \"/ads/interstitial/reloadSeconds\" wants a number of seconds", keepsDefaults},
        {"unknown field", R"({"ads": {"rewarded": {"duration": 2}}})",
         "field \"/ads/rewarded/duration\" is not a setting", keepsDefaults},
        {"group of the wrong kind", R"({"ads": 3})", "field \"/ads\" must be an object", keepsDefaults},
        {"unknown outcome", R"({"ads": {"rewarded": {"outcome": "maybe"}}})",
         "field \"/ads/rewarded/outcome\" wants \"completed\", \"closed\" or \"failed\"", keepsDefaults},
        {"list of the wrong kind", R"({"kit": {"userAcquisitionEvents": ["a", 2]}})",
         "field \"/kit/userAcquisitionEvents\" wants a list of texts", keepsDefaults},
        // A bad token turns attribution off but keeps the rest of the file.
        {"token with capitals",
         R"({"attribution": {"appToken": "ABCdef123456"}, "social": {"initSeconds": 3}})",
         "field \"/attribution/appToken\" is \"********3456\", not 12 lowercase letters and digits; "
         "attribution stays off",
         [](const ServiceSettings& s) {
             EXPECT_FALSE(s.attributionEnabled);
             // The 3 comes from the same file as the bad token, which shows that the rest of that
             // file was applied.
             EXPECT_EQ(s.socialInitSeconds, 3.f);
         }},
        {"token too short", R"({"attribution": {"appToken": "abc123"}})",
         "field \"/attribution/appToken\" is \"******\", not 12 lowercase letters and digits",
         [](const ServiceSettings& s) { EXPECT_FALSE(s.attributionEnabled); }},
        {"token not a text", R"({"attribution": {"appToken": 123456789012}})",
         "field \"/attribution/appToken\" wants a text, got number", keepsDefaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The browser build's file system has no pipes or devices to make.
        if (!wy::host::kHasSpecialFiles &&
            (std::string(c.name) == "a pipe" || std::string(c.name) == "a link to a device"))
            continue;
        // A fresh directory for each case keeps the file of one case from being read by the next,
        // and gives "no file" an empty one.
        test::TempDir dir("settings");
        auto file = dir.path() / "settings.json";
        if (c.file) Write(file, c.file);
        LogCapture log;
        // With an empty defaults path the built-in values are the base. The "no file" case shows
        // that neither this nor an absent settings.json is reported as an error.
        ServiceSettings s = ServiceSettings::Load({}, dir.path());
        c.check(s);
        auto errors = log.Errors();
        if (std::string(c.error).empty()) {
            // gtest evaluates the streamed message only when the expectation fails, that is when
            // there is at least one error, so front() is not called on an empty list.
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        // This must be an ASSERT because errors[0] is read below. It leaves the whole test, so
        // later cases do not run after it fails.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        // A text token appears masked: twelve characters become eight stars and the last four, six
        // become six stars. For a token of the wrong kind the line names just the kind. Every
        // value is looked for in every case, which costs nothing where it was not used.
        for (const char* secret : {"ABCdef123456", "abc123", "123456789012"})
            EXPECT_EQ(errors[0].find(secret), std::string::npos) << errors[0];
    }
}

// Only a regular file of bounded size is read, and a broken file's line never quotes the token.
TEST(ServicesSettings, OddFilesAreRefusedInOneLineWithoutHangingOrQuotingTheToken) {
    struct Case {
        const char* name;
        // Creates whatever stands at the settings path. It is a function because some cases need
        // something other than a file with text.
        std::function<void(const std::filesystem::path&)> make;
        const char* error;
    };
    // Opening a pipe that has no writer blocks, and /dev/zero never ends, so the kind has to be
    // checked before any reading. The oversized file is valid JSON, 11 bytes plus kMaxFileBytes
    // spaces, so its size is the one reason to refuse it. An ASSERT that fails inside a lambda
    // leaves the lambda alone; the loop carries on.
    const std::vector<Case> cases = {
        {"a pipe", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "is not a regular file"},
        {"a folder", [](const auto& f) { std::filesystem::create_directory(f); }, "is not a regular file"},
        {"a link to a device", [](const auto& f) { std::filesystem::create_symlink("/dev/zero", f); },
         "is not a regular file"},
        {"too large",
         [](const auto& f) { Write(f, "{\"kit\": {}}" + std::string(ServiceSettings::kMaxFileBytes, ' ')); },
         "is larger than"},
        {"cut off inside the token",
         [](const auto& f) { Write(f, R"({"attribution": {"appToken": "qq7k2m9q4x1c)"); },
         "is not valid JSON (it breaks at byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The browser build's file system has no pipes or devices to make.
        if (!wy::host::kHasSpecialFiles &&
            (std::string(c.name) == "a pipe" || std::string(c.name) == "a link to a device"))
            continue;
        test::TempDir dir("settings");
        c.make(dir.path() / "settings.json");
        LogCapture log;
        ServiceSettings s = ServiceSettings::Load({}, dir.path());
        EXPECT_EQ(s.attributionAppToken, ServiceSettings::BuiltIn().attributionAppToken);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find(c.error), std::string::npos) << log.Errors()[0];
        // This is the middle of the token in the cut-off file. Searching for a part also catches a
        // parser message that quotes just a piece of the text around the break.
        EXPECT_EQ(log.Errors()[0].find("7k2m9q"), std::string::npos) << log.Errors()[0];
    }
}

// The defaults exist twice, in content/settings.json and in BuiltIn(), and have to agree. Changing
// one of the values compared here in one place needs the same change in the other.
TEST(ServicesSettings, ShippedDefaultsMatchTheBuiltInOnes) {
    LogCapture log;
    ServiceSettings shipped = ServiceSettings::Load(WY_SOURCE_DIR "/content/settings.json", {});
    EXPECT_TRUE(log.Errors().empty());
    ServiceSettings b = ServiceSettings::BuiltIn();
    EXPECT_TRUE(shipped.attributionEnabled);
    EXPECT_EQ(shipped.attributionAppToken, b.attributionAppToken);
    EXPECT_EQ(shipped.kitInitSeconds, b.kitInitSeconds);
    EXPECT_EQ(shipped.mediationInitSeconds, b.mediationInitSeconds);
    EXPECT_EQ(shipped.socialInitSeconds, b.socialInitSeconds);
    // Pointers to members let both ad units share the five checks. The parentheses are needed
    // because .* binds less tightly than the dot after it.
    for (auto unit : {&ServiceSettings::rewarded, &ServiceSettings::interstitial}) {
        EXPECT_EQ((shipped.*unit).adUnitId, (b.*unit).adUnitId);
        EXPECT_EQ((shipped.*unit).loadSeconds, (b.*unit).loadSeconds);
        EXPECT_EQ((shipped.*unit).reloadSeconds, (b.*unit).reloadSeconds);
        EXPECT_EQ((shipped.*unit).durationSeconds, (b.*unit).durationSeconds);
        EXPECT_EQ((shipped.*unit).outcome, (b.*unit).outcome);
    }
    EXPECT_EQ(shipped.bannerAdUnitId, b.bannerAdUnitId);
    EXPECT_EQ(shipped.userAcquisitionEvents, b.userAcquisitionEvents);
    EXPECT_EQ(shipped.remoteConfigFile, b.remoteConfigFile);
}

TEST(ServicesSettings, BadDefaultsFileFallsBackToBuiltInUnderTheUserFile) {
    test::TempDir dir("settings");
    // JSON true is not accepted as a number, so this one field refuses the defaults file.
    Write(dir.path() / "defaults.json", R"({"kit": {"initSeconds": true}})");
    Write(dir.path() / "settings.json", R"({"social": {"initSeconds": 4}})");
    LogCapture log;
    ServiceSettings s = ServiceSettings::Load(dir.path() / "defaults.json", dir.path());
    // One line reports both the bad field and the fallback, so the count stays at one.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("defaults.json: field \"/kit/initSeconds\""), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("using the built-in defaults"), std::string::npos);
    EXPECT_EQ(s.kitInitSeconds, ServiceSettings::BuiltIn().kitInitSeconds);
    // The user file is still applied after the defaults were refused, here on top of the built-in
    // values.
    EXPECT_EQ(s.socialInitSeconds, 4.f);
}

// The remote values a save directory's file names replace the defaults' one by one; a value that is
// not a whole number refuses the file.
TEST(ServicesSettings, RemoteConfigMergesByKeyAndTakesWholeNumbersOnly) {
    test::TempDir dir("settings");
    Write(dir.path() / "defaults.json", R"({"kit": {"remoteConfig": {"A": 1, "B": 1}}})");
    Write(dir.path() / "settings.json", R"({"kit": {"remoteConfig": {"B": 0}}})");
    {
        // The inner scope ends this capture before the second load, so each capture counts the
        // errors of one load.
        LogCapture log;
        ServiceSettings s = ServiceSettings::Load(dir.path() / "defaults.json", dir.path());
        EXPECT_TRUE(log.Errors().empty());
        // A comes from the defaults and B from the user file. The 0 is a real value and replaces
        // the 1; it is not taken as absent.
        EXPECT_EQ(s.remoteConfig, (std::map<std::string, int>{{"A", 1}, {"B", 0}}));
    }
    Write(dir.path() / "settings.json", R"({"kit": {"remoteConfig": {"B": 0.5}}})");
    LogCapture log;
    ServiceSettings s = ServiceSettings::Load(dir.path() / "defaults.json", dir.path());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("\"/kit/remoteConfig\" wants an object of whole numbers"),
              std::string::npos);
    // Refusing the user file drops that layer alone: B is back at the 1 of the defaults file,
    // neither the 0 of the earlier load nor a rounded 0.5.
    EXPECT_EQ(s.remoteConfig, (std::map<std::string, int>{{"A", 1}, {"B", 1}}));
}

}  // namespace
}  // namespace wy
