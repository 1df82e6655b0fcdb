/*
 * Tests a SQLite-backed key-value store for ints, floats and strings, the static facade over it,
 * and the function that picks the save folder. The fixture gives a test its own temporary
 * directory and database path; destroying a store and opening the same path again shows whether
 * values came from the file or just from memory. Other tests reach the file from outside the
 * store: a raw connection plants triggers that refuse writes, garbage bytes stand in for damage,
 * and a forked writer is killed mid-work. Captured log lines are checked next to return values,
 * since how often a problem is reported is part of the tested behaviour.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/core/Log.h"
#include "platform/core/SaveDirectory.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"

namespace wy {
namespace {

namespace fs = std::filesystem;

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = CreateTempDirectory("wreckyard-prefs-test-");
        ASSERT_FALSE(dir_.empty());
        file_ = dir_ / "prefs.db";
    }
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Lets a loop of cases start from an empty directory. Both dir_ and file_ change, so paths
    // worked out earlier are stale afterwards.
    void FreshDir() {
        TearDown();
        SetUp();
    }

    // Uses the same path on each call within a test, so destroying a store and calling this again
    // acts as a restart.
    std::unique_ptr<PrefsStore> OpenStore(PrefsStoreOptions options = {}) {
        return PrefsStore::Open(file_, options);
    }

    // Runs `sql` on a connection of its own, as another program touching the file would.
    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        // sqlite3_open creates a missing file, which the foreign-table damage case relies on: it
        // runs in an empty directory.
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message is allocated by SQLite and must go back through sqlite3_free, which accepts
        // the null left by a successful run.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Leaves out the -wal and -shm companions, so one damaged database counts once however many
    // files were moved with it.
    std::vector<fs::path> DamagedCopies() const {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("prefs.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    fs::path dir_;
    fs::path file_;
};

using Value = PrefsStore::Value;

// What the three typed getters return for one key. A getter of another kind than the stored value
// gives its default: 0, 0.0f or an empty string.
struct Expected {
    int32_t asInt;
    float asFloat;
    std::string asString;
};

void ExpectReads(const PrefsStore& store, const std::string& key, const Expected& e, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(store.GetInt(key), e.asInt);
    // NaN compares unequal to itself, so EXPECT_EQ would fail even on a correct read.
    if (std::isnan(e.asFloat)) {
        EXPECT_TRUE(std::isnan(store.GetFloat(key)));
    } else {
        EXPECT_EQ(store.GetFloat(key), e.asFloat);
    }
    EXPECT_EQ(store.GetString(key), e.asString);
}

TEST_F(PrefsStoreTest, TypedValuesReadBackAndOtherKindsReadAsDefaults) {
    struct Case {
        std::string key;
        std::vector<Value> writes;  // in order, same key
        Expected expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1e-40f is subnormal, below the smallest normal float of about 1.18e-38, and shows that tiny
    // values are not flushed to zero. The odd string needs its explicit length of 5 (a, NUL, b and
    // the two bytes C3 A9), because a plain literal would end at the NUL. The cases with two
    // writes check that a new kind replaces the old one entirely.
    const std::vector<Case> cases = {
        {"missing", {}, {0, 0.0f, ""}},
        {"int", {Value(int32_t(42))}, {42, 0.0f, ""}},
        {"intMin",
         {Value(std::numeric_limits<int32_t>::min())},
         {std::numeric_limits<int32_t>::min(), 0.0f, ""}},
        {"intMax",
         {Value(std::numeric_limits<int32_t>::max())},
         {std::numeric_limits<int32_t>::max(), 0.0f, ""}},
        {"float", {Value(1.25f)}, {0, 1.25f, ""}},
        {"floatTiny", {Value(1e-40f)}, {0, 1e-40f, ""}},
        {"floatInf", {Value(-inf)}, {0, -inf, ""}},
        {"floatNaN", {Value(nan)}, {0, nan, ""}},
        {"string", {Value(std::string("hello"))}, {0, 0.0f, "hello"}},
        {"stringOdd", {Value(std::string("a\0b\xC3\xA9", 5))}, {0, 0.0f, std::string("a\0b\xC3\xA9", 5)}},
        {"stringEmpty", {Value(std::string())}, {0, 0.0f, ""}},
        {"intThenString", {Value(int32_t(7)), Value(std::string("seven"))}, {0, 0.0f, "seven"}},
        {"stringThenFloat", {Value(std::string("x")), Value(2.5f)}, {0, 2.5f, ""}},
        {"intOverwritten", {Value(int32_t(1)), Value(int32_t(-9))}, {-9, 0.0f, ""}},
    };

    auto store = OpenStore();
    ASSERT_TRUE(store);
    for (const Case& c : cases) {
        for (const Value& v : c.writes) {
            // The value's type picks the setter. The branches that don't match are discarded at
            // compile time, leaving one return per type.
            bool stored = std::visit(
                [&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, int32_t>) return store->SetInt(c.key, x);
                    if constexpr (std::is_same_v<T, float>) return store->SetFloat(c.key, x);
                    if constexpr (std::is_same_v<T, std::string>) return store->SetString(c.key, x);
                },
                v);
            ASSERT_TRUE(stored) << c.key;
        }
    }
    // Reading starts after the writes of the whole table are done, so a key that disturbed another
    // would show up here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // HasKey tells a stored empty string from a missing key, which GetString alone cannot.
        EXPECT_EQ(store->HasKey(c.key), !c.writes.empty());
        ExpectReads(*store, c.key, c.expected, "before reopening");
    }

    // The old store has to be gone before the new one opens; plain assignment would open the
    // second while the first was still alive.
    store.reset();
    store = OpenStore();
    ASSERT_TRUE(store);
    // Just the "missing" case writes nothing, and overwriting adds no entry, so 14 cases leave 13
    // keys.
    EXPECT_EQ(store->Size(), cases.size() - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->HasKey(c.key), !c.writes.empty());
        ExpectReads(*store, c.key, c.expected, "after reopening");
    }
}

TEST_F(PrefsStoreTest, KeysDifferingOnlyInCaseAreSeparate) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetInt("GoldCount", 1));
        ASSERT_TRUE(store->SetInt("goldcount", 2));
        // A third spelling that was not written, so a lookup that ignores case would be caught.
        EXPECT_FALSE(store->HasKey("GOLDCOUNT"));
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("GoldCount"), 1);
    EXPECT_EQ(store->GetInt("goldcount"), 2);
    EXPECT_FALSE(store->HasKey("GOLDCOUNT"));
}

TEST_F(PrefsStoreTest, DeletedKeyStaysGoneAfterReopen) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store->SetString("name", "yard"));
        ASSERT_TRUE(store->SetInt("kept", 5));
        EXPECT_TRUE(store->DeleteKey("name"));
        EXPECT_FALSE(store->HasKey("name"));
        EXPECT_EQ(store->GetString("name"), "");
        // Deleting a key that isn't there counts as success, not as a refused write.
        EXPECT_TRUE(store->DeleteKey("never-set"));
    }
    auto store = OpenStore();
    EXPECT_FALSE(store->HasKey("name"));
    EXPECT_EQ(store->GetInt("kept"), 5);
}

TEST_F(PrefsStoreTest, RefusedWritesReturnFalseAndLeaveMemoryMatchingTheFile) {
    auto store = OpenStore();
    ASSERT_TRUE(store->SetInt("locked", 5));
    ASSERT_TRUE(store->SetInt("doomed", 1));
    // Overwriting "locked" may reach SQLite as an insert or as an update, so both are blocked. The
    // triggers live in the database file and act on the store's own connection too.
    Exec(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs WHEN NEW.key IN ('locked', 'fresh') "
        "BEGIN SELECT RAISE(ABORT, 'write refused by test'); END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs WHEN NEW.key = 'locked' "
        "BEGIN SELECT RAISE(ABORT, 'write refused by test'); END;"
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON prefs WHEN OLD.key = 'doomed' "
        "BEGIN SELECT RAISE(ABORT, 'delete refused by test'); END;");

    LogCapture log;
    EXPECT_FALSE(store->SetInt("locked", 9));
    EXPECT_FALSE(store->SetString("fresh", "new"));
    EXPECT_FALSE(store->DeleteKey("doomed"));
    EXPECT_TRUE(store->SetInt("other", 3)) << "one refusal must not break later writes";

    // The first refusal is reported with its key and reason, the rest counted, and the recovery said once.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("refuses writes"), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("locked"), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("write refused by test"), std::string::npos);
    EXPECT_NE(log.Errors()[1].find("accepts writes again; 3 were refused"), std::string::npos);

    // Memory must still hold the values from before the refusals. The same checks after reopening
    // show that the file agrees.
    EXPECT_EQ(store->GetInt("locked"), 5);
    EXPECT_FALSE(store->HasKey("fresh"));
    EXPECT_TRUE(store->HasKey("doomed"));

    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("locked"), 5);
    EXPECT_FALSE(store->HasKey("fresh"));
    EXPECT_TRUE(store->HasKey("doomed"));
    EXPECT_EQ(store->GetInt("other"), 3);
}

// A batch lands whole or not at all, in the file and in memory alike; reads inside it see its writes.
TEST_F(PrefsStoreTest, ABatchLandsWholeOrNotAtAll) {
    auto store = OpenStore();
    ASSERT_TRUE(store->SetInt("level", 1));
    ASSERT_TRUE(store->SetInt("site", 7));

    store->Begin();
    EXPECT_TRUE(store->DeleteKey("site"));
    EXPECT_TRUE(store->SetInt("level", 2));
    store->Begin();  // an inner batch joins the outer one
    EXPECT_TRUE(store->SetString("note", "x"));
    // The inner Commit reports success but publishes nothing; the second reader below still sees
    // the old values until the outer Commit.
    EXPECT_TRUE(store->Commit());
    EXPECT_FALSE(store->HasKey("site")) << "reads see the open batch";
    EXPECT_EQ(store->GetInt("level"), 2);
    // "level" and "note" remain, since "site" was deleted inside the batch.
    EXPECT_EQ(store->Size(), 2u);
    {
        auto other = PrefsStore::Open(file_);  // another reader sees nothing of it yet
        EXPECT_EQ(other->GetInt("level"), 1);
        EXPECT_TRUE(other->HasKey("site"));
    }
    EXPECT_TRUE(store->Commit());
    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("level"), 2);
    EXPECT_FALSE(store->HasKey("site"));
    EXPECT_EQ(store->GetString("note"), "x");

    // One refused write loses the whole batch, in the file and in memory.
    Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'locked' "
        "BEGIN SELECT RAISE(ABORT, 'write refused by test'); END;");
    LogCapture log;
    // The first two changes are accepted and then undone by the third one's refusal. After the
    // failed Commit no Rollback is needed before the next Begin.
    store->Begin();
    EXPECT_TRUE(store->SetInt("level", 3));
    EXPECT_TRUE(store->DeleteKey("note"));
    EXPECT_FALSE(store->SetInt("locked", 1));
    EXPECT_FALSE(store->SetInt("after", 1)) << "the batch is lost already";
    EXPECT_FALSE(store->Commit());
    EXPECT_EQ(store->GetInt("level"), 2);
    EXPECT_EQ(store->GetString("note"), "x");
    // Just the refusal itself is logged; the write after it and the failed Commit add no lines of
    // their own.
    EXPECT_EQ(log.Errors().size(), 1u);

    // Rolled back by hand, and the same in a store kept in memory.
    store->Begin();
    store->SetInt("level", 4);
    store->Rollback();
    EXPECT_EQ(store->GetInt("level"), 2);
    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("level"), 2);
    EXPECT_EQ(store->GetString("note"), "x");
    EXPECT_FALSE(store->HasKey("after"));

    auto memory = PrefsStore::InMemory();
    memory->Begin();
    memory->SetInt("a", 1);
    EXPECT_EQ(memory->GetInt("a"), 1);
    memory->Rollback();
    EXPECT_FALSE(memory->HasKey("a"));
}

TEST_F(PrefsStoreTest, FacadeBatchRollsBackWhenLeftUncommitted) {
    ScopedTempPrefs prefs;
    ASSERT_TRUE(Prefs::SetInt("k", 1));
    {
        // Leaving the scope without Commit undoes both writes: "k" goes back to 1 and "j"
        // disappears.
        Prefs::Batch batch;
        Prefs::SetInt("k", 2);
        Prefs::SetInt("j", 2);
    }
    EXPECT_EQ(Prefs::GetInt("k"), 1);
    EXPECT_FALSE(Prefs::HasKey("j"));
    {
        Prefs::Batch batch;
        Prefs::SetInt("k", 3);
        EXPECT_TRUE(batch.Commit());
    }
    ASSERT_TRUE(prefs.Reopen());
    EXPECT_EQ(Prefs::GetInt("k"), 3);
}

TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideWithOneErrorAndAFreshStoreStarts) {
    // The fixed seed makes the same bytes on each run, so a failure can be repeated.
    auto garbage = [](const fs::path& path, size_t size) {
        std::mt19937 rng(7);
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i) out.put(char(rng()));
    };
    // The lambdas read file_ when they run, so they follow the path FreshDir sets. The broken-page
    // case closes its store first, then writes from 8 bytes into the second 4096-byte page,
    // leaving the first page and the file header intact. The foreign table is a valid database
    // whose prefs table has the wrong columns, and it must be treated as damaged too.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"garbage bytes", [&] { garbage(file_, 5000); }},
        {"garbage bytes and log",
         [&] {
             garbage(file_, 100);
             garbage(file_.string() + "-wal", 300);
         }},
        {"broken page",
         [&] {
             {
                 auto store = OpenStore();
                 for (int i = 0; i < 400; ++i)
                     store->SetString("key" + std::to_string(i), std::string(40, 'v'));
             }
             std::fstream f(file_, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096 + 8);
             for (int i = 0; i < 2000; ++i) f.put(char(0xA5));
         }},
        {"foreign table", [&] { Exec("CREATE TABLE prefs (a, b); INSERT INTO prefs VALUES (1, 2);"); }},
    };

    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        FreshDir();
        damage();
        // Sizes are taken before opening, because opening moves these files away.
        const uintmax_t damagedSize = fs::file_size(file_);
        const fs::path oldLog = file_.string() + "-wal";
        // An empty value means the case left no log, and the check of the moved log is skipped.
        const std::optional<uintmax_t> logSize =
            fs::exists(oldLog) ? std::optional<uintmax_t>(fs::file_size(oldLog)) : std::nullopt;

        LogCapture log;
        auto store = OpenStore();
        ASSERT_TRUE(store);
        ASSERT_EQ(log.Errors().size(), 1u);
        const std::string line = log.Errors()[0];
        EXPECT_NE(line.find(file_.string()), std::string::npos) << line;
        EXPECT_NE(line.find("damaged ("), std::string::npos) << line;
        EXPECT_EQ(store->Size(), 0u);

        std::vector<fs::path> copies = DamagedCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(line.find(copies[0].string()), std::string::npos) << line;
        // prefs.db.damaged-YYYYMMDD-HHMMSS
        EXPECT_EQ(copies[0].filename().string().size(),
                  std::string("prefs.db.damaged-20261223-141500").size());
        EXPECT_EQ(fs::file_size(copies[0]), damagedSize) << "the copy was changed on the way out";
        if (logSize) {
            const fs::path movedLog = copies[0].string() + "-wal";
            ASSERT_TRUE(fs::exists(movedLog));
            EXPECT_EQ(fs::file_size(movedLog), *logSize);
        }

        // The replacement must be usable and must open without errors next time, so one damage is
        // reported once.
        ASSERT_TRUE(store->SetInt("after", 1));
        store.reset();
        LogCapture quiet;
        store = OpenStore();
        EXPECT_TRUE(quiet.Errors().empty());
        EXPECT_EQ(store->GetInt("after"), 1);
    }
}

TEST_F(PrefsStoreTest, SecondDamageInTheSameSecondGetsItsOwnName) {
    for (int round = 0; round < 2; ++round) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the store opens it. Round 1 overwrites the fresh database that round 0 left
        // behind.
        std::ofstream(file_, std::ios::binary)
            << "this is not a database, round " << round << std::string(600, '!');
        LogCapture log;
        ASSERT_TRUE(OpenStore());
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    // Both rounds normally finish within one second and would get the same timestamp; the second
    // copy must not replace the first. If the clock ticks over in between, the count is still 2.
    EXPECT_EQ(DamagedCopies().size(), 2u);
}

std::string NumberedKey(std::string prefix, int i) {
    prefix += std::to_string(i);
    return prefix;
}

// The size of the log tells whether anything checkpointed it behind the thread's back.
TEST_F(PrefsStoreTest, OnlyTheBackgroundThreadCheckpoints) {
    const int writes = 1200;
    {
        // 1200 writes stay far below this threshold, so the thread has no reason to checkpoint and
        // a shrunken log would point to SQLite's automatic checkpoint.
        auto store = OpenStore({.checkpointAfterWrites = 1 << 30});
        for (int i = 0; i < writes; ++i) ASSERT_TRUE(store->SetInt(NumberedKey("k", i), i));
        EXPECT_EQ(store->CheckpointCount(), 0u);
        // A log frame is a 4096-byte page plus a 24-byte header. With at least one frame per
        // write, 1200 writes need 4120 * 1200 = 4,944,000 bytes. The size is read while the store
        // is open, because closing the last connection removes the log.
        const uintmax_t frame = 4096 + 24;
        EXPECT_GE(fs::file_size(file_.string() + "-wal"), frame * writes)
            << "the main connection checkpointed by itself";
    }

    fs::remove(file_);
    auto store = OpenStore({.checkpointAfterWrites = 64});
    const uintmax_t emptySize = fs::file_size(file_);
    for (int i = 0; i < writes; ++i) ASSERT_TRUE(store->SetInt(NumberedKey("a somewhat longer key ", i), i));
    // Nothing closes the store, so only the thread can have copied the pages into the database.
    auto copied = [&] { return fs::file_size(file_) > emptySize + 4 * 4096; };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The thread works at its own pace, so this polls for up to five seconds and stops as soon as
    // the pages arrive.
    while (!copied() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(copied()) << "pages were not copied into the database";
    EXPECT_GE(store->CheckpointCount(), 1u);
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "could not open";
    // Without the CREATE flag a missing file is an error instead of a new, empty and therefore
    // intact database. Write access lets SQLite recover a log left by a killed process.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to the statement, so it is copied before sqlite3_finalize frees it.
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    // Runs after a failed open as well, since SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return result;
}

// What the writer stores for write number i; the parent rebuilds it from the number alone.
struct CrashWrite {
    std::string key;
    Value value;
    bool unique;  // false: the shared counter, overwritten by every fourth write
};

// A pure function of i, so writer and checker agree without sharing data. For example, 4 gives
// "int.4" = -972, 5 gives "float.5" = 0.625, 6 gives "string.6" = "value 6######" and 7 sets
// "counter" to 7. The last round starts at 24,117,248, and seven times that still fits in an
// int32_t.
CrashWrite WriteFor(int32_t i) {
    switch (i % 4) {
        case 0:
            return {"int." + std::to_string(i), Value(int32_t(i * 7 - 1000)), true};
        case 1:
            return {"float." + std::to_string(i), Value(float(i) / 8.0f), true};
        case 2:
            return {"string." + std::to_string(i),
                    Value("value " + std::to_string(i) + std::string(i % 50, '#')), true};
        default:
            return {"counter", Value(i), false};
    }
}

// Runs in the forked child until it is killed. It leaves through _exit so that exit handlers and
// buffers inherited from the test process don't run twice; codes 2, 3 and 4 tell the parent which
// step failed.
[[noreturn]] void RunCrashWriter(const fs::path& file, int32_t first, int ackFd) {
    auto store = PrefsStore::Open(file, {.checkpointAfterWrites = 16});
    if (!store) _exit(2);
    for (int32_t i = first;; ++i) {
        CrashWrite w = WriteFor(i);
        bool ok = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) return store->SetInt(w.key, v);
                if constexpr (std::is_same_v<T, float>) return store->SetFloat(w.key, v);
                if constexpr (std::is_same_v<T, std::string>) return store->SetString(w.key, v);
            },
            w.value);
        if (!ok) _exit(3);
        // Sent after the setter has returned true, so a number in the pipe stands for a write the
        // store claimed as done. Writes this small are atomic on a pipe, so the parent gets whole
        // numbers.
        if (write(ackFd, &i, sizeof i) != ssize_t(sizeof i)) _exit(4);
    }
}

TEST_F(PrefsStoreTest, AcknowledgedWritesSurviveTheProcessBeingKilled) {
    constexpr int kRounds = 24;
    // Rounds get separate number ranges, so their unique keys don't collide: round 3 starts at
    // 3,145,728. The stride is a multiple of 4, so a round starts with an int write.
    constexpr int32_t kRoundStride = 1 << 20;
    std::mt19937 rng(20261223);
    std::vector<int32_t> acknowledged;
    int32_t highestCounter = -1;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t first = round * kRoundStride;
        // Now and then kill it before it writes at all, while it is still opening the file.
        const int killAfter = round % 6 == 0 ? 0 : std::uniform_int_distribution<int>(1, 400)(rng);
        // Moves the kill away from the moment just after an acknowledgement, so it can land at
        // different points of a write or checkpoint.
        const int extraDelayUs = std::uniform_int_distribution<int>(0, 400)(rng);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The previous round's store was destroyed at the end of its loop pass, so this test
        // carries no open SQLite connection across the fork.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunCrashWriter(file_, first, fds[1]);
        }
        // The parent must drop its copy of the write end, or the final drain would wait forever
        // for an end of file.
        close(fds[1]);

        std::vector<int32_t> acks;
        // Returns false at end of file or on a short read. With a target of 0 it returns true at
        // once, which gives the rounds that kill during opening.
        auto readAcks = [&](size_t until) {
            int32_t i;
            while (acks.size() < until) {
                ssize_t n = read(fds[0], &i, sizeof i);
                if (n != ssize_t(sizeof i)) return false;
                acks.push_back(i);
            }
            return true;
        };
        bool childAlive = readAcks(size_t(killAfter));
        if (extraDelayUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(extraDelayUs));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting here ensures the writer and its file locks are gone before the file is checked.
        // Reaping and closing also come before the assertions, which may return early.
        waitpid(child, &status, 0);
        readAcks(std::numeric_limits<size_t>::max());  // acks already in the pipe count too
        close(fds[0]);
        ASSERT_TRUE(childAlive) << "writer stopped on its own, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        for (int32_t i : acks) {
            if (WriteFor(i).unique) {
                acknowledged.push_back(i);
            } else {
                highestCounter = std::max(highestCounter, i);
            }
        }

        // A missing file is acceptable just as long as no unique write has been acknowledged in
        // this or an earlier round.
        if (acknowledged.empty() && !fs::exists(file_)) continue;  // killed before it made the file
        // Checked before the store opens the file, because the store would move a damaged database
        // aside and hide the evidence.
        ASSERT_EQ(IntegrityCheck(file_), "ok");
        LogCapture log;
        auto store = PrefsStore::Open(file_);
        ASSERT_TRUE(store);
        // Being killed must not be mistaken for damage. Errors()[0] is evaluated just when the
        // check fails, so an empty list is fine.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
        // The list grows over the rounds, so a later crash that loses an older write is caught
        // too.
        for (int32_t i : acknowledged) {
            CrashWrite w = WriteFor(i);
            ASSERT_TRUE(store->HasKey(w.key)) << w.key;
            if (auto* v = std::get_if<int32_t>(&w.value)) {
                ASSERT_EQ(store->GetInt(w.key), *v) << w.key;
            } else if (auto* f = std::get_if<float>(&w.value)) {
                ASSERT_EQ(store->GetFloat(w.key), *f) << w.key;
            } else {
                ASSERT_EQ(store->GetString(w.key), std::get<std::string>(w.value)) << w.key;
            }
        }
        if (highestCounter >= 0) {
            // Later writes may have landed unacknowledged, but never an older value.
            EXPECT_GE(store->GetInt("counter"), highestCounter);
            // The counter can't exceed the numbers handed out so far: in round 2 it must stay
            // below 3,145,728.
            EXPECT_LT(store->GetInt("counter"), first + kRoundStride);
        }
    }
    // Keeps the test from passing on rounds that hardly wrote anything.
    EXPECT_GT(acknowledged.size(), 1000u) << "too few writes to mean much";
}

TEST_F(PrefsStoreTest, FacadeOpensTheSaveFolderAndKeepsValuesAcrossReopen) {
    // Neither folder exists yet, so Open has to create the whole path.
    const fs::path saveDir = dir_ / "nested" / "save";
    ASSERT_TRUE(Prefs::Open(saveDir));
    ASSERT_NE(Prefs::Store(), nullptr);
    EXPECT_EQ(Prefs::Store()->File(), saveDir / "prefs.db");
    ASSERT_TRUE(Prefs::SetInt("GoldCount", 120));
    ASSERT_TRUE(Prefs::SetString("Name", "yard"));
    Prefs::Close();
    EXPECT_EQ(Prefs::Store(), nullptr);

    ASSERT_TRUE(Prefs::Open(saveDir));
    EXPECT_EQ(Prefs::GetInt("GoldCount"), 120);
    EXPECT_EQ(Prefs::GetString("Name"), "yard");
    EXPECT_TRUE(Prefs::DeleteKey("Name"));
    EXPECT_FALSE(Prefs::HasKey("Name"));
    Prefs::Close();
}

TEST_F(PrefsStoreTest, FacadeWithNothingOpenWorksFromMemoryAndSaysSoAtMostOnce) {
    // Starts from a closed facade whatever ran earlier in this process.
    Prefs::Close();
    LogCapture log;
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(Prefs::SetInt("frame", i));
    EXPECT_EQ(Prefs::GetInt("frame"), 49);
    EXPECT_EQ(Prefs::Store(), nullptr);
    // Zero is allowed because an earlier test in the same process may already have used up the
    // message. The next check rules out other errors.
    EXPECT_LE(log.Count("kept in memory"), 1);
    EXPECT_EQ(log.Errors().size(), size_t(log.Count("kept in memory")));
    Prefs::Close();
    // Closing drops the values held in memory, so nothing leaks into a later session.
    EXPECT_FALSE(Prefs::HasKey("frame"));
    Prefs::Close();
}

TEST_F(PrefsStoreTest, FacadeOpenFailsCleanlyWhenTheFolderCannotExist) {
    // A regular file in the path makes creating the folder fail even for root, which permission
    // bits would not.
    std::ofstream(dir_ / "blocker") << "a file where a folder should be";
    LogCapture log;
    EXPECT_FALSE(Prefs::Open(dir_ / "blocker" / "save"));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(Prefs::IsOpen());
}

TEST(SaveDirectory, OverrideThenXdgThenHome) {
    // For xdg, nullopt means the variable is unset and an empty string means it is set but empty;
    // both fall back to the home folder.
    struct Case {
        std::string override;
        std::optional<std::string> xdg;
        std::string home;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"/games/mine", "/xdg", "/home/p", "/games/mine"},
        {"", "/xdg", "/home/p", "/xdg/wreckyard"},
        {"", "", "/home/p", "/home/p/.local/share/wreckyard"},
        {"", std::nullopt, "/home/p", "/home/p/.local/share/wreckyard"},
    };
    auto saved = [](const char* name) -> std::optional<std::string> {
        // The value is copied because later setenv calls may invalidate the pointer from getenv.
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) {
            setenv(name, v->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    // The environment is shared by the whole process, so the old values are put back at the end.
    // The loop uses EXPECT, not ASSERT, so a failed check doesn't skip that.
    const auto oldXdg = saved("XDG_DATA_HOME");
    const auto oldHome = saved("HOME");
    for (const Case& c : cases) {
        restore("XDG_DATA_HOME", c.xdg);
        setenv("HOME", c.home.c_str(), 1);
        EXPECT_EQ(ResolveSaveDirectory(c.override), c.expected)
            << c.override << " / " << c.xdg.value_or("unset");
        // Working out the path must not create the folder.
        EXPECT_FALSE(fs::exists(c.expected));
    }
    restore("XDG_DATA_HOME", oldXdg);
    restore("HOME", oldHome);
}

}  // namespace
}  // namespace wy
