#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

// What a run ended with: its exit code, or that SIGKILL ended it.
struct Ending {
    bool killed = false;
    int exitCode = -1;
    std::string out;
};

class InterruptedSave : public App {
protected:
    fs::path save() { return dir / "save"; }

    // The game on `saveDir` with `args`, `input` on stdin, the preloaded write counter told `env`.
    Ending RunGame(const fs::path& saveDir, const std::string& args, const std::string& input,
                   const std::string& env = "") {
        std::ofstream(dir / "in.txt") << input;
        std::string cmd = "env LD_PRELOAD='" WY_KILL_AT_WRITE_LIB "' " + env + " '" WY_WRECKYARD_EXE "' " +
                          args + " --save-dir '" + saveDir.string() + "' < '" + (dir / "in.txt").string() +
                          "' > '" + (dir / "out.txt").string() + "' 2> /dev/null";
        int status = std::system(cmd.c_str());
        Ending e;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        e.killed = code == 128 + SIGKILL || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        e.exitCode = code;
        e.out = Slurp(dir / "out.txt");
        return e;
    }

    // The store's writes in one run, from the preloaded counter's list: {number, statement}; a batch's
    // opening is numbered 0.
    std::vector<std::pair<long, std::string>> Writes(const fs::path& list) {
        std::vector<std::pair<long, std::string>> writes;
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("- ")) {
                writes.emplace_back(0, line.substr(2));
                continue;
            }
            std::istringstream fields(line);
            long n = 0;
            fields >> n;
            std::string sql;
            std::getline(fields, sql);
            writes.emplace_back(n, sql.substr(1));
        }
        return writes;
    }

    static void Copy(const fs::path& from, const fs::path& to) {
        fs::remove_all(to);
        fs::copy(from, to, fs::copy_options::recursive);
    }
};

// A level change killed before each of its writes, and just after its last, leaves either the old
// level with all its progress or the new level fresh, never a mix; both can be played on.
TEST_F(InterruptedSave, ALevelChangeKilledAtEveryWriteLeavesTheOldLevelOrTheNew) {
    const fs::path prepared = dir / "prepared";
    {
        // Level 0 part played, then its sites topped up so that it opens complete, with the button.
        ConsoleProcess console("--headless --save-dir '" + prepared.string() + "'", dir / "console.err");
        ASSERT_TRUE(console.Ask("autoplay 20").value("ok", false));
        ASSERT_EQ(console.Ask("prefs get CurrentLevelIndex").value("value", -1), 0);
        for (const char* site : {"Cottage", "Villa"}) {
            int need = console.Ask(std::string("get /Level_0/Sites/") + site + " BuildArea brickNeeded")
                           .value("value", 0);
            console.Ask(std::string("prefs set Level_0_") + site + "current_bricks " + std::to_string(need));
        }
        ASSERT_EQ(console.Quit(), 0);
    }
    const std::string change = "step 300\npress /Canvas/NextLevel\nstep 240\nquit\n";

    // One uninterrupted change, its writes listed: the batch that deletes the level's keys.
    Copy(prepared, save());
    ASSERT_FALSE(
        RunGame(save(), "--headless --console", change, "WY_WRITES_LOG='" + (dir / "w.txt").string() + "'")
            .killed);
    auto writes = Writes(dir / "w.txt");
    std::vector<long> points;
    for (size_t i = 0; i < writes.size() && points.empty(); ++i) {
        if (writes[i].first != 0) continue;
        std::vector<long> batch;
        bool deletes = false;
        for (size_t j = i + 1; j < writes.size() && writes[j].first != 0; ++j) {
            batch.push_back(writes[j].first);
            deletes = deletes || writes[j].second.starts_with("DELETE");
            if (writes[j].second.starts_with("COMMIT")) break;
        }
        if (deletes) points = batch;
    }
    ASSERT_GE(points.size(), 4u) << "the level's keys, the index, the attempt and the commit";
    points.push_back(points.back() + 1);  // just after the commit: the next write, or the end

    int oldState = 0, newState = 0;
    for (long point : points) {
        SCOPED_TRACE("killed at write " + std::to_string(point));
        Copy(prepared, save());
        Ending e =
            RunGame(save(), "--headless --console", change, "WY_KILL_AT_WRITE=" + std::to_string(point));
        if (point != points.back()) {
            EXPECT_TRUE(e.killed) << "exit " << e.exitCode;
        }
        ConsoleProcess console("--headless --save-dir '" + save().string() + "'", dir / "console.err");
        console.Ask("step 300");
        const int index = console.Ask("get /LevelManager LevelManager currentLevelIndex").value("value", -1);
        const bool keptOld = console.Ask("prefs has Level_0_Cottagecurrent_bricks").value("exists", false);
        const bool keptParcel = console.Ask("prefs has Level_0A_completed").value("exists", false);
        if (index == 0) {
            ++oldState;
            EXPECT_TRUE(keptOld && keptParcel) << "the old level keeps all of its progress";
            EXPECT_EQ(console.Ask("get /LevelManager LevelManager _levelCompleted").value("value", false),
                      true);
            console.Ask("press /Canvas/NextLevel");
            console.Ask("step 240");
            EXPECT_EQ(console.Ask("prefs get CurrentLevelIndex").value("value", -1), 1) << "and moves on";
        } else {
            ++newState;
            EXPECT_EQ(index, 1);
            EXPECT_FALSE(keptOld || keptParcel) << "nothing of the old level is left";
            json parcel =
                console.Ask("get /Level_1/ParcelA DemolishParcel completedBuildings").value("value", json());
            ASSERT_TRUE(parcel.is_array());
            for (const json& down : parcel) EXPECT_FALSE(down.get<bool>()) << "the new level starts whole";
            json played = console.Ask("autoplay 15");
            EXPECT_NE(played.dump().find("building collapsed"), std::string::npos) << "and is played";
        }
        EXPECT_EQ(console.Quit(), 0);
        EXPECT_EQ(Slurp(save() / "log.txt").find("damaged"), std::string::npos);
    }
    EXPECT_EQ(oldState, int(points.size()) - 1) << "every kill inside the change leaves the old level";
    EXPECT_EQ(newState, 1) << "a kill after its commit finds the new one";
}

// The bot is stopped at seeded random moments, by SIGKILL at a write of the store or by a normal exit
// after some seconds; each time the game opens again on the same save, and level 0 is still finished.
TEST_F(InterruptedSave, ABotInterruptedAtRandomMomentsStillFinishesTheLevel) {
    constexpr int kRounds = 6;
    constexpr int kInterruptions = 3;
    constexpr double kBound = 240.0;  // game seconds to finish after the last restart
    // The writes of an uninterrupted level 0, before it moves on: where kills may land.
    fs::path probe = dir / "probe";
    RunGame(probe, "--headless --autoplay --until-level 1 --seconds 300", "",
            "WY_WRITES_LOG='" + (dir / "w.txt").string() + "'");
    long levelWrites = 0;
    for (auto& [n, sql] : Writes(dir / "w.txt")) {
        if (sql.starts_with("DELETE")) break;
        levelWrites = std::max(levelWrites, n);
    }
    ASSERT_GT(levelWrites, 50);

    std::mt19937 rng(20261225);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(save());
        std::string story;
        for (int i = 0; i < kInterruptions; ++i) {
            if (std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
                const long at = std::uniform_int_distribution<long>(1, levelWrites / 2)(rng);
                story += " kill@write" + std::to_string(at);
                Ending e = RunGame(save(), "--headless --autoplay --seconds 300", "",
                                   "WY_KILL_AT_WRITE=" + std::to_string(at));
                EXPECT_TRUE(e.killed) << story;
            } else {
                const int seconds = std::uniform_int_distribution<int>(3, 12)(rng);
                story += " exit@" + std::to_string(seconds) + "s";
                RunGame(save(), "--headless --autoplay --seconds " + std::to_string(seconds), "");
            }
        }
        Ending last =
            RunGame(save(), "--headless --autoplay --until-level 1 --seconds " + std::to_string(kBound), "");
        EXPECT_EQ(last.exitCode, 0) << story << "\n" << last.out;
        EXPECT_NE(last.out.find("level moved on: 0 -> 1"), std::string::npos) << story << "\n" << last.out;
    }
}

}  // namespace
