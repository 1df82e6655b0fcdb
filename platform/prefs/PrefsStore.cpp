/*
 * Keeps preferences in a map and writes each change through to a SQLite file, so reads are
 * answered without touching the disk. Opening checks the file, loads its rows and, if it is
 * damaged, moves it aside and starts a fresh one. A write runs its SQL first and changes memory
 * after that succeeds; inside a batch it is staged in pending_ until the outermost Commit. A
 * second thread with its own connection folds the write-ahead log back into the database, woken by
 * a count of committed writes. Closing rolls back an open batch, then stops that thread, then
 * releases statements and connections.
 */
#include "platform/prefs/PrefsStore.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <exception>
#include <limits>
#include <system_error>

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace wy {
namespace {

// Long enough to ride out another connection's brief lock, short enough not to be seen in a frame.
constexpr int kBusyTimeoutMs = 50;

// The value column has no declared type, so SQLite keeps each value in the type it was bound with;
// Load checks that type against kind.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
    "WITHOUT ROWID";
// The kind is replaced along with the value, so setting a string over an int changes the key's
// type in one statement.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";
// Immediate: the write lock is taken at the start, so a batch never fails halfway for want of it.
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";

// Codes that say the file itself is bad, as opposed to the disk, the lock or memory.
bool IsDamage(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xFF is 11, SQLITE_CORRUPT.
    switch (rc & 0xFF) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
        // The generic error counts as damage because an existing prefs table with other columns
        // makes preparing the statements fail with it.
        case SQLITE_ERROR:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
            return true;
        default:
            return false;
    }
}

std::string Message(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text.empty() ? std::string(sqlite3_errstr(rc)) : text;
}

// Runs `sql` and hands back the first column of its first row, if any.
int QueryText(sqlite3* db, const char* sql, std::string* firstValue) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (firstValue) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstValue = text ? reinterpret_cast<const char*>(text) : "";
        }
        // Stepping on to the end lets an error after the first row reach the result.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The pragmas every connection gets, whether it is fresh or not.
int ConfigureConnection(sqlite3* db, std::string* problem) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::string mode;
    int rc = QueryText(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) {
        *problem = Message(db, rc);
        return rc;
    }
    if (mode != "wal") {
        *problem = "it could not be switched to write-ahead logging (journal mode is " + mode + ")";
        // IsDamage does not count this code, so a file that cannot use write-ahead logging is left
        // in place instead of being moved aside.
        return SQLITE_IOERR;
    }
    // The checkpoint thread owns checkpoints; the main connection never runs one inside a write.
    for (const char* pragma :
         {"PRAGMA synchronous=NORMAL", "PRAGMA wal_autocheckpoint=0", "PRAGMA journal_size_limit=1048576"}) {
        rc = QueryText(db, pragma, nullptr);
        if (rc != SQLITE_OK) {
            *problem = Message(db, rc);
            return rc;
        }
    }
    return SQLITE_OK;
}

// Does not follow links, so a link pointing to nothing still counts as a taken name.
bool PathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix) {
    return std::filesystem::path(path.string() + suffix);
}

// Resolves to one second, so two files moved within the same second get the same stamp; MoveAside
// numbers them apart.
std::string Timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames the database and its -wal and -shm files to "<file>.damaged-<time>" (plus "-2", "-3"... if
// taken). A log left beside a fresh file would be replayed into it, so one that cannot move is deleted.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path* movedTo, std::string* error) {
    const std::string base = file.string() + ".damaged-" + Timestamp();
    std::filesystem::path target = base;
    // A POSIX rename replaces an existing target, so a name is free only when the database, -wal
    // and -shm names are all unused.
    for (int n = 2; PathExists(target) || PathExists(WithSuffix(target, "-wal")) ||
                    PathExists(WithSuffix(target, "-shm"));
         ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    // The database goes first: if this rename fails, its side files have not been touched either.
    std::filesystem::rename(file, target, ec);
    if (ec) {
        *error = "could not rename it to " + target.string() + ": " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = WithSuffix(file, suffix);
        if (!PathExists(side)) continue;
        std::filesystem::rename(side, WithSuffix(target, suffix), ec);
        // This overwrites ec, so the next check fails only when the delete failed as well.
        if (ec) std::filesystem::remove(side, ec);
        if (ec) {
            *error = "could not move or delete " + side.string() + ": " + ec.message();
            return false;
        }
    }
    *movedTo = target;
    return true;
}

}  // namespace

// Makes at most two attempts: the file as it is, then, if the first failure was damage, a new file
// in its place. Other failures, such as a lock or a full disk, return null and leave the file
// where it was.
std::unique_ptr<PrefsStore> PrefsStore::Open(const std::filesystem::path& file, PrefsStoreOptions options) {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    store->file_ = file;
    store->options_ = options;
    // With 0, the count in NoteWrite would go straight to 1 and never equal the threshold, while
    // the thread's wait would pass at once each time and spin.
    if (store->options_.checkpointAfterWrites < 1) store->options_.checkpointAfterWrites = 1;

    std::string problem;
    bool damaged = false;
    if (!store->OpenFile(file, &problem, &damaged)) {
        // The connections must be gone before the file is renamed, and Load may have filled part
        // of values_ before it failed.
        store->Abandon();
        store->values_.clear();
        const std::string name = file.string();
        if (!damaged) {
            Log::Error("Could not open preferences file " + name + ": " + problem +
                       "; preferences will not be saved this run");
            return nullptr;
        }
        std::filesystem::path movedTo;
        std::string moveError;
        if (!MoveAside(file, &movedTo, &moveError)) {
            Log::Error("Preferences file " + name + " is damaged (" + problem + ") and " + moveError +
                       "; preferences will not be saved this run");
            return nullptr;
        }
        std::string retryProblem;
        bool retryDamaged = false;
        if (!store->OpenFile(file, &retryProblem, &retryDamaged)) {
            store->Abandon();
            Log::Error("Preferences file " + name + " was damaged (" + problem + ") and moved to " +
                       movedTo.string() + ", but a fresh one could not be started: " + retryProblem);
            return nullptr;
        }
        Log::Error("Preferences file " + name + " was damaged (" + problem + "); moved it to " +
                   movedTo.string() + " and started with empty preferences");
    }
    store->StartCheckpointer();
    return store;
}

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore());
}

PrefsStore::~PrefsStore() {
    Close();
}

bool PrefsStore::OpenFile(const std::filesystem::path& file, std::string* problem, bool* damaged) {
    // Asked before opening, since the open may create the file; a failure on a file that was not
    // there before is not reported as damage.
    const bool existed = PathExists(file);
    auto fail = [&](int rc, std::string text) {
        *problem = std::move(text);
        *damaged = existed && IsDamage(rc);
        return false;
    };

    // NOMUTEX drops SQLite's own locking on the connection, so it must not be used by two threads
    // at once.
    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "it will not open: " + Message(db_, rc));

    std::string configProblem;
    rc = ConfigureConnection(db_, &configProblem);
    if (rc != SQLITE_OK) return fail(rc, configProblem);

    std::string check;
    rc = QueryText(db_, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return fail(rc, "quick_check could not run: " + Message(db_, rc));
    // The check itself ran without error here, so the damage code is supplied by hand to make Open
    // move the file aside.
    if (check != "ok") return fail(SQLITE_CORRUPT, "quick_check reported: " + check);

    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "the preferences table could not be created: " + Message(db_, rc));
    // These statements are prepared once and reused for the life of the connection. Preparing them
    // also tests the layout, since CREATE TABLE IF NOT EXISTS accepts an existing table whatever
    // its columns are.
    rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &delete_, nullptr);
    for (auto [sql, stmt] : {std::pair{kBegin, &begin_}, {kCommit, &commit_}, {kRollback, &rollback_}})
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, "the preferences table has an unexpected layout: " + Message(db_, rc));

    rc = Load(problem);
    if (rc != SQLITE_OK) return fail(rc, *problem);
    return true;
}

// Fills values_ row by row. A row whose kind and stored type disagree, or whose number does not
// fit, is counted and skipped, so one bad entry does not cost the others; only an SQLite error
// fails the load.
int PrefsStore::Load(std::string* problem) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &stmt, nullptr);
    int skipped = 0;
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        const unsigned char* keyText = sqlite3_column_text(stmt, 0);
        if (!keyText) {
            ++skipped;
            continue;
        }
        // Taking the length from SQLite keeps zero bytes inside a key, where a plain C string
        // would stop.
        std::string key(reinterpret_cast<const char*>(keyText), size_t(sqlite3_column_bytes(stmt, 0)));
        const int64_t kind = sqlite3_column_int64(stmt, 1);
        const int type = sqlite3_column_type(stmt, 2);
        if (kind == int(PrefKind::Int) && type == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(stmt, 2);
            // SQLite integers have 64 bits: 3000000000 is valid in the file but does not fit an
            // int32_t.
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                ++skipped;
                continue;
            }
            values_[std::move(key)] = int32_t(v);
        } else if (kind == int(PrefKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            double v = sqlite3_column_double(stmt, 2);
            // An infinity passes and stays one; a finite 1e39 is beyond the float range and is
            // skipped.
            if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
                ++skipped;
                continue;
            }
            values_[std::move(key)] = float(v);
        } else if (kind == int(PrefKind::Float) && type == SQLITE_NULL) {
            // SQLite keeps a NaN as NULL.
            values_[std::move(key)] = std::numeric_limits<float>::quiet_NaN();
        } else if (kind == int(PrefKind::String) && type != SQLITE_NULL) {
            const unsigned char* text = sqlite3_column_text(stmt, 2);
            values_[std::move(key)] =
                std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, 2)));
        } else {
            ++skipped;
        }
    }
    // Taken before the finalize, since later calls on the connection may replace its error text.
    std::string message = rc == SQLITE_DONE ? std::string() : Message(db_, rc);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        *problem = "its preferences could not be read: " + message;
        return rc;
    }
    if (skipped > 0) {
        Log::Error("Preferences file " + file_.string() + ": ignored " + std::to_string(skipped) +
                   " entries that could not be read");
    }
    return SQLITE_OK;
}

// Opens the second connection and starts the thread. On failure checkpointer_ stays unjoinable,
// which NoteWrite and StopCheckpointer take to mean there is no thread.
void PrefsStore::StartCheckpointer() {
    int rc =
        sqlite3_open_v2(file_.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string problem;
    if (rc == SQLITE_OK) rc = ConfigureConnection(checkpointDb_, &problem);
    if (rc != SQLITE_OK) {
        // An empty problem means the open itself failed, before ConfigureConnection could describe
        // anything.
        if (problem.empty()) problem = Message(checkpointDb_, rc);
        // A failed open usually still returns a handle that has to be closed.
        sqlite3_close(checkpointDb_);
        checkpointDb_ = nullptr;
        // Writes still land; the log is folded back when the file is closed.
        Log::Error("Preferences file " + file_.string() + ": background checkpoints are off: " + problem);
        return;
    }
    // No lock is needed here, because the thread that shares these fields does not exist yet.
    stop_ = false;
    pendingWrites_ = 0;
    checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

void PrefsStore::StopCheckpointer() {
    if (!checkpointer_.joinable()) return;
    {
        // Setting the flag under the mutex keeps it from falling between the loop's test and its
        // sleep, where the wake-up would be lost.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    // Waits for a checkpoint already running, so checkpointDb_ is idle once this returns.
    checkpointer_.join();
}

void PrefsStore::CheckpointLoop() {
    const int threshold = options_.checkpointAfterWrites;
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so if enough writes arrived during the last
        // checkpoint, the next one starts without a new wake-up.
        wake_.wait(lock, [&] { return stop_ || pendingWrites_.load() >= threshold; });
        if (stop_) return;
        // Zeroed before the checkpoint rather than after, so writes that land while it runs count
        // towards the next one.
        pendingWrites_.exchange(0);
        // Released during the disk work, because NoteWrite takes this mutex on the thread that
        // saves preferences.
        lock.unlock();
        // Passive: copies what it can without waiting for, or blocking, the main connection.
        int rc =
            sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        // Busy is not logged: what could not be copied stays in the log for a later checkpoint.
        if (rc != SQLITE_OK && (rc & 0xFF) != SQLITE_BUSY) {
            Log::ErrorOnce("prefs.checkpoint", "Preferences file " + file_.string() +
                                                   ": checkpoint failed: " + Message(checkpointDb_, rc));
        }
        checkpoints_.fetch_add(1);
        lock.lock();
    }
}

void PrefsStore::NoteWrite() {
    if (!checkpointer_.joinable()) return;
    // Equality wakes the thread once per round: with a threshold of 256 the 256th write notifies
    // and the 257th does not. If the thread is busy at that moment, its own test finds the count
    // afterwards.
    if (pendingWrites_.fetch_add(1) + 1 == options_.checkpointAfterWrites) {
        // Taking the lock orders this wake-up after the thread's check, so it cannot be missed.
        { std::lock_guard lock(mutex_); }
        wake_.notify_one();
    }
}

// Statements go first, because sqlite3_close refuses a connection that still has any. Finalizing
// null does nothing, so this also cleans up after an OpenFile that stopped halfway.
void PrefsStore::CloseConnections() {
    for (sqlite3_stmt** stmt : {&upsert_, &delete_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (checkpointDb_) sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
    // Closed after the checkpoint connection, so this is normally the last one, whose close folds
    // the log into the file.
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void PrefsStore::Abandon() {
    // Left exactly as found: SQLite would otherwise fold the log into the file and delete it on close.
    if (db_) {
        // This setting stops the fold and the one below stops the deletion of the -wal file, so
        // MoveAside can carry the log along with its database.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        int keep = 1;
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    }
    CloseConnections();
}

// The order matters: the rollback needs its prepared statement, and the thread must be joined
// before its connection is closed. A second call finds nothing left to do, so the destructor can
// follow an explicit Close.
void PrefsStore::Close() {
    Rollback();
    StopCheckpointer();
    CloseConnections();
}

bool PrefsStore::Step(sqlite3_stmt* stmt, std::string* message) {
    int rc = sqlite3_step(stmt);
    // Read before the reset, while the connection still describes this failure.
    if (rc != SQLITE_DONE && message) *message = Message(db_, rc);
    sqlite3_reset(stmt);
    // The text was bound with SQLITE_STATIC, which makes no copy; clearing drops pointers that go
    // stale once the caller's strings are gone.
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

void PrefsStore::NoteRefused(const std::string& what, const std::string& message) {
    if (refusedWrites_++ == 0) {
        Log::Error("Preferences file " + file_.string() + " refuses writes (" + what + ": " + message +
                   "); progress is not saved until it accepts them again, and further refusals are not "
                   "logged");
    }
}

void PrefsStore::NoteAccepted() {
    if (refusedWrites_ == 0) return;
    Log::Error("Preferences file " + file_.string() + " accepts writes again; " +
               std::to_string(refusedWrites_) + " were refused");
    refusedWrites_ = 0;
}

const PrefsStore::Value* PrefsStore::Find(const std::string& key) const {
    if (batchDepth_ > 0) {
        auto staged = pending_.find(key);
        // A staged delete answers null here instead of falling through to values_, which holds the
        // old value until the commit.
        if (staged != pending_.end()) return staged->second ? &*staged->second : nullptr;
    }
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

template <class T>
bool PrefsStore::Write(const std::string& key, const T& value) {
    try {
        if (batchDepth_ > 0 && batchFailed_) return false;  // the batch is lost already
        // Copied before the SQL runs, so running out of memory here fails the call while the file
        // is still unchanged.
        Value newValue(value);
        if (db_) {
            sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
            if constexpr (std::is_same_v<T, int32_t>) {
                sqlite3_bind_int(upsert_, 2, int(PrefKind::Int));
                sqlite3_bind_int(upsert_, 3, value);
            } else if constexpr (std::is_same_v<T, float>) {
                sqlite3_bind_int(upsert_, 2, int(PrefKind::Float));
                // A float converts to double exactly, so Load gets the same number back when it
                // narrows it.
                sqlite3_bind_double(upsert_, 3, double(value));
            } else {
                sqlite3_bind_int(upsert_, 2, int(PrefKind::String));
                sqlite3_bind_text(upsert_, 3, value.data(), int(value.size()), SQLITE_STATIC);
            }
            std::string message;
            if (!Step(upsert_, &message)) {
                // Memory keeps what the file holds, so a refused write never looks saved.
                if (batchDepth_ > 0) batchFailed_ = true;
                NoteRefused("saving " + key, message);
                return false;
            }
            // Inside a batch nothing is committed yet; Commit makes both calls once, so a batch of
            // 20 writes counts as one towards the checkpoint threshold.
            if (batchDepth_ == 0) {
                NoteAccepted();
                NoteWrite();
            }
        }
        if (batchDepth_ > 0)
            pending_[key] = std::move(newValue);
        else
            values_[key] = std::move(newValue);
        return true;
    } catch (const std::exception& e) {
        // Marks the whole batch as lost, so the outermost Commit rolls it back instead of landing
        // part of it.
        if (batchDepth_ > 0) batchFailed_ = true;
        Log::Error("Could not save preference " + key + ": " + e.what());
        return false;
    }
}

bool PrefsStore::SetInt(const std::string& key, int32_t value) {
    return Write(key, value);
}
bool PrefsStore::SetFloat(const std::string& key, float value) {
    return Write(key, value);
}
bool PrefsStore::SetString(const std::string& key, const std::string& value) {
    // SQLite takes the length as an int, and a larger size would not survive the cast in Write.
    if (value.size() > size_t(std::numeric_limits<int>::max())) {
        Log::Error("Could not save preference " + key + ": the text is too long");
        return false;
    }
    return Write(key, value);
}

int32_t PrefsStore::GetInt(const std::string& key) const {
    const Value* v = Find(key);
    // Kinds are not converted: a key set to 2.5 with SetFloat reads as 0 here.
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : 0;
}

float PrefsStore::GetFloat(const std::string& key) const {
    const Value* v = Find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : 0.0f;
}

std::string PrefsStore::GetString(const std::string& key) const {
    const Value* v = Find(key);
    const std::string* text = v ? std::get_if<std::string>(v) : nullptr;
    return text ? *text : std::string();
}

bool PrefsStore::HasKey(const std::string& key) const {
    return Find(key) != nullptr;
}

std::optional<PrefKind> PrefsStore::KindOf(const std::string& key) const {
    const Value* v = Find(key);
    if (!v) return std::nullopt;
    // Relies on the variant listing int32_t, float and string in the order of PrefKind's 0, 1 and
    // 2; reordering either one breaks this.
    return PrefKind(v->index());
}

size_t PrefsStore::Size() const {
    size_t size = values_.size();
    if (batchDepth_ == 0) return size;
    // A staged entry changes the count only if it adds or removes a key: with 3 stored keys, one
    // new key, one overwrite and one delete of a stored key give 3 + 1 + 0 - 1 = 3.
    for (const auto& [key, value] : pending_) {
        const bool before = values_.count(key) != 0;
        if (value && !before) ++size;
        if (!value && before) --size;
    }
    return size;
}

bool PrefsStore::DeleteKey(const std::string& key) {
    // Checked first, so deleting a missing key runs no SQL and succeeds even in a batch that has
    // already failed.
    if (!Find(key)) return true;
    if (batchDepth_ > 0 && batchFailed_) return false;
    if (db_) {
        sqlite3_bind_text(delete_, 1, key.data(), int(key.size()), SQLITE_STATIC);
        std::string message;
        if (!Step(delete_, &message)) {
            if (batchDepth_ > 0) batchFailed_ = true;
            NoteRefused("deleting " + key, message);
            return false;
        }
        if (batchDepth_ == 0) {
            NoteAccepted();
            NoteWrite();
        }
    }
    if (batchDepth_ > 0)
        pending_[key] = std::nullopt;
    else
        values_.erase(key);
    return true;
}

void PrefsStore::Begin() {
    // Inner levels only raise the depth; the staging area and the transaction belong to the
    // outermost one.
    if (batchDepth_++ > 0) return;
    batchFailed_ = false;
    pending_.clear();
    std::string message;
    if (db_ && !Step(begin_, &message)) {
        // The depth stays raised after a refused start, so the caller's Commit still pairs up;
        // until then writes fail, and that Commit returns false.
        batchFailed_ = true;
        NoteRefused("starting a change of several values", message);
    }
}

bool PrefsStore::Commit() {
    if (batchDepth_ == 0) return true;
    // An inner commit lands nothing; it reports whether the batch has failed so far, and a later
    // write can still lose it.
    if (--batchDepth_ > 0) return !batchFailed_;
    std::string message;
    bool ok = !batchFailed_;
    if (db_) {
        if (ok && !Step(commit_, &message)) {
            ok = false;
            NoteRefused("committing a change of several values", message);
        }
        // Autocommit is on when no transaction is open, either because the start was refused or
        // because SQLite already rolled back by itself; a ROLLBACK would then be an error.
        if (!ok && !sqlite3_get_autocommit(db_)) Step(rollback_, nullptr);
    }
    if (ok) {
        for (auto& [key, value] : pending_) {
            if (value)
                values_[key] = std::move(*value);
            else
                values_.erase(key);
        }
        if (db_) {
            NoteAccepted();
            NoteWrite();
        }
    }
    pending_.clear();
    batchFailed_ = false;
    return ok;
}

void PrefsStore::Rollback() {
    if (batchDepth_ == 0) return;
    // Drops to 0 from any depth, so an outer Prefs::Batch sees through InBatch that its changes
    // are gone and its Commit returns false.
    batchDepth_ = 0;
    if (db_ && !sqlite3_get_autocommit(db_)) Step(rollback_, nullptr);
    pending_.clear();
    batchFailed_ = false;
}

}  // namespace wy
