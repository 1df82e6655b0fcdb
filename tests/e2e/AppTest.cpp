/*
 * Drives the built program as a separate process and judges it by its exit code, its two output
 * streams and the files it leaves behind. Each test gets a fresh temporary directory, and most
 * pipe a whole console script into one run, then match answer i to command i by position. Parsing
 * throws on a stdout line that is not JSON, so stray output fails a console test too. Exit code 0
 * stands for a completed run, 2 for refused flags or content.
 */
#include "e2e/AppRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

using namespace wy::e2e;

namespace {

// SetUp creates the test directory but not its "save" folder, so finding files there also shows
// that the program creates the folder itself.
TEST_F(App, HeadlessRunsTheSceneAndWritesItsLog) {
    Result r = Run("--headless --frames 30 " + SaveArgs());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ran 30 frames"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "save" / "prefs.db"));
    EXPECT_TRUE(fs::exists(dir / "save" / "log.txt"));
}

TEST_F(App, BadFlagsExitTwoWithUsage) {
    // Values such as nan and 1e300 are well-formed floating-point text, so refusing them takes a
    // check on the value and not just on the syntax. "--frames 3 --seconds 2" is refused as a
    // pair, although --frames by itself runs in the test above.
    for (const char* args :
         {"--frames -3", "--no-such-flag", "--frames 3 --seconds 2", "--window 12by9", "--fixed-dt 0",
          "--bench nothing --headless", "--headless --seconds nan", "--headless --seconds 1e300",
          "--headless --seed -1", "--headless --fixed-dt nan"}) {
        Result r = Run(std::string(args) + " " + SaveArgs());
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
}

TEST_F(App, CheckContentListsEveryErrorAndFailsOnAny) {
    Result good = Run("--check-content");
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;

    // Two files are broken in different ways, and both must be reported: stopping at the first
    // error would leave one of the two searches below empty.
    fs::create_directories(dir / "content" / "items");
    std::ofstream(dir / "content" / "scene.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})";
    // The text ends in the middle of an object, so there is no JSON path to point at; the
    // expectation below asks just for the file's name.
    std::ofstream(dir / "content" / "items" / "bad.json") << R"({"name": "B", "children": [ {"name": )";
    Result bad = Run("--check-content --content '" + (dir / "content").string() + "'");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("scene.json#/objects/0/components/0"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("items/bad.json"), std::string::npos) << bad.out;
}

TEST_F(App, ConsoleAnswersEachLineAndRefusesWhatItCannotDo) {
    Result r = Run("--headless --console " + SaveArgs(),
                   "step 3\n"
                   "get /Vehicle Transform position\n"
                   "set /Vehicle Transform position [1, 2, 3]\n"
                   "get /Vehicle Transform position\n"
                   "find Player\n"
                   "active /World/Road false\n"
                   "active /World/Road\n"
                   "prefs set Money 12\n"
                   "prefs get Money\n"
                   "pointer down 10 20\n"
                   "joystick 0.5 -1\n"
                   "key down L\n"
                   "step -1\n"
                   "get /Nobody Transform position\n"
                   "set /Vehicle Transform position [1, 2]\n"
                   "prefs set Money notanumber int\n"
                   "key down NoSuchKey\n"
                   "fly away\n"
                   "get /Vehicle Transform position\n"
                   "prefs get Money\n"
                   "quit\n"
                   "step 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = JsonLines(r.out);
    // The script has 22 commands, but the "step 1" after quit gets no answer, leaving 21. This
    // must be an ASSERT, because the fixed indexes below would read past the end of a shorter
    // vector.
    ASSERT_EQ(lines.size(), 21u) << r.out;
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_EQ(lines[1]["value"], json::parse("[0, 0, -12]"));
    EXPECT_EQ(lines[3]["value"], json::parse("[1, 2, 3]"));
    EXPECT_EQ(lines[4]["objects"], json::parse(R"(["/Vehicle"])"));
    EXPECT_EQ(lines[5]["activeSelf"], false);
    // Answer 5 belongs to the command that switches the road off, answer 6 to the query that
    // follows; the query has to see the change made by the earlier line.
    EXPECT_EQ(lines[6]["activeInHierarchy"], false);
    EXPECT_EQ(lines[8]["value"], 12);
    // "prefs set Money 12" names no type, so int is inferred from the value. The later "notanumber
    // int" names one that its text does not fit.
    EXPECT_EQ(lines[8]["type"], "int");
    for (int i : {9, 10, 11}) EXPECT_EQ(lines[size_t(i)]["ok"], true) << i;
    // Answers 12 to 17 run from "step -1" to "fly away": a bad count, an unknown object, a vector
    // one number short, a value of the wrong type, an unknown key and an unknown command.
    for (int i = 12; i <= 17; ++i)
        EXPECT_TRUE(lines[size_t(i)].contains("error")) << i << ": " << lines[size_t(i)];
    // The refused set held [1, 2]. Had its two numbers been stored before the length was checked,
    // the position would still read 1, 2, 3, so this catches larger changes than that.
    EXPECT_EQ(lines[18]["value"], json::parse("[1, 2, 3]")) << "a refused command changes nothing";
    EXPECT_EQ(lines[19]["value"], 12);
    EXPECT_EQ(lines[20]["ok"], true);  // quit; nothing after it runs
}

// What the check refuses the game refuses at start, with the same line, and neither crashes.
TEST_F(App, HostileContentIsRefusedAlikeByTheCheckAndAtStart) {
    const std::vector<std::pair<std::string, std::string>> scenes = {
        {R"({"objects": [{"name": "A", "children": )" + std::string(300, '[') + std::string(300, ']') + "}]}",
         "scene.json#: nests deeper than"},
        {R"({"objects": [{"name": "A", "children": [{"name": "Stack/Points"}]}]})",
         "scene.json#/objects/0/children/0/name: "},
        {R"({"objects": [{"template": "loop"}]})", "loop.json#/children/0/template: "},
    };
    // Each scene gets its own content folder, while the save folder is shared by the three starts.
    for (size_t i = 0; i < scenes.size(); ++i) {
        fs::path content = dir / ("content" + std::to_string(i));
        fs::create_directories(content);
        std::ofstream(content / "scene.json") << scenes[i].first;
        // Written beside every scene though just the third refers to it. The checks search for a
        // substring, so additional lines about this file do no harm.
        std::ofstream(content / "loop.json") << R"({"children": [{"template": "loop"}]})";
        std::string where = " --content '" + content.string() + "'";
        Result check = Run("--check-content" + where);
        Result start = Run("--headless --frames 1 " + SaveArgs() + where);
        EXPECT_EQ(check.exitCode, 2) << i;
        EXPECT_EQ(start.exitCode, 2) << i;
        // The same text is expected on different streams: the check reports on stdout, a refused
        // start on stderr.
        EXPECT_NE(check.out.find(scenes[i].second), std::string::npos) << check.out;
        EXPECT_NE(start.err.find(scenes[i].second), std::string::npos) << start.err;
    }
}

// Whatever a line holds, the console answers it with one bounded line of JSON and carries on.
TEST_F(App, ConsoleRefusesHostileLinesAndCarriesOn) {
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    const std::vector<std::string> refused = {
        "find \xff\xfe",                                    // not UTF-8
        "unknown" + std::string(70 * 1024, 'x'),            // longer than a line may be
        "set /Vehicle GameObject name " + deep,             // nested beyond the limit
        "set /Vehicle Transform position [1e39, 0, 0]",     // beyond a float
        "set /Vehicle Transform localScale [1, 1e308, 1]",  // beyond the world
        "set /Vehicle GameObject name \"Stack/Points\"",    // not a path step
        "pointer down 1e308 10",                            // no screen is that large
        "step 1000000",                                     // beyond one command's frames
        "seconds nan",
        "autoplay 1e300",
    };
    std::string input;
    for (const std::string& line : refused) input += line + "\n";
    input += "get /Vehicle Transform position\nhelp\nquit\n";
    Result r = Run("--headless --console " + SaveArgs(), input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = JsonLines(r.out);
    // The three extra answers are for get, help and quit. With ten refused lines they sit at
    // indexes 10, 11 and 12, and an oversized line that was split in two would shift them and fail
    // here.
    ASSERT_EQ(lines.size(), refused.size() + 3) << r.out.substr(0, 2000);
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(lines[i].contains("error")) << refused[i].substr(0, 60) << ": " << lines[i];
    EXPECT_LT(r.out.size(), 8u * 1024) << "no answer echoes a long line back";
    EXPECT_EQ(lines[refused.size()]["value"], json::parse("[0, 0, -12]")) << "nothing refused moved it";
    const json& commands = lines[refused.size() + 1]["commands"];
    for (const char* usage : {"step N", "autoplay S", "set PATH COMPONENT FIELD VALUE", "help", "quit"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), usage), commands.end()) << usage;
}

// A long command stops between two frames when quit, or the end of a live input, waits behind it.
TEST_F(App, QuitOrTheEndOfInputStopsALongCommand) {
    // Run waits for the program to exit, so this process has let go of the save folder before the
    // next one opens it.
    Result r = Run("--headless --console " + SaveArgs(), "step 200000\nquit\n");
    auto lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out << r.err;
    EXPECT_EQ(lines[0]["interrupted"], true) << lines[0];
    EXPECT_LT(lines[0]["framesRun"].get<long>(), 200000);
    EXPECT_EQ(lines[1]["ok"], true);

    ConsoleProcess console("--headless " + SaveArgs(), dir / "console-stderr.txt");
    json answer = console.SendLastAndAnswer("autoplay 3000");
    EXPECT_EQ(answer["interrupted"], true) << answer;
    // The input was already closed with the last command, so Quit sends nothing here; it waits for
    // the process, which must end with 0 by itself.
    EXPECT_EQ(console.Quit(), 0);
}

TEST_F(App, TheJournalRecordsTheServicesAndTheConsoleReadsIt) {
    // The script has no quit: the end of the input ends the run after the third answer.
    Result r = Run("--headless --console " + SaveArgs(), "seconds 3\nevents 500\nevents x\n");
    auto lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out << r.err;
    const json& events = lines[1]["events"];
    ASSERT_TRUE(events.is_array());
    bool kitReady = false;
    for (const json& e : events)
        kitReady |= e.value("sdk", "") == "kit" && e.dump().find("Initialized") != std::string::npos;
    EXPECT_TRUE(kitReady) << events.dump();
    EXPECT_TRUE(lines[2].contains("error"));
    std::string journal = Slurp(dir / "save" / "analytics.jsonl");
    // Equal counts need the answer to "events 500" to hold the whole journal, so a run that logged
    // more than the answer can carry would fail here.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), long(events.size()))
        << "every call is one line";
    EXPECT_EQ(journal.find("wy7k2m9q4x1c"), std::string::npos) << "the app token never appears whole";
}

TEST_F(App, SavedValuesSurviveARestart) {
    // The first run's answers are ignored; a failed write shows up as a wrong value in the second
    // process, which shares nothing with it but the save folder.
    Run("--headless --console " + SaveArgs(), "prefs set Level 4\nprefs set Name \"Big Yard\"\nquit\n");
    Result r =
        Run("--headless --console " + SaveArgs(), "prefs get Level\nprefs get Name\nprefs has Other\n");
    auto lines = JsonLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out << r.err;
    EXPECT_EQ(lines[0]["value"], 4);
    EXPECT_EQ(lines[1]["value"], "Big Yard");
    EXPECT_EQ(lines[2]["exists"], false);
}

}  // namespace
