#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace wy {

// Stored in the kind column; the numbers are part of the file format.
enum class PrefKind : int { Int = 0, Float = 1, String = 2 };

struct PrefsStoreOptions {
    // Committed writes after which the background thread folds the log back into the database.
    int checkpointAfterWrites = 256;
};

// Key-value preferences held in memory and written through to SQLite, one committed statement per
// change, or one transaction per batch (Begin .. Commit). Use from one thread; the checkpoint thread
// only ever touches its own connection.
class PrefsStore {
public:
    using Value = std::variant<int32_t, float, std::string>;

    // Opens or creates the database at `file`. A damaged file is moved aside and a fresh store started;
    // nullptr only when no usable file could be had at all (the reason is logged).
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file,
                                            PrefsStoreOptions options = {});
    // Keeps values for this run only.
    static std::unique_ptr<PrefsStore> InMemory();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Stops the checkpoint thread and closes the file; the store keeps answering from memory after.
    void Close();

    bool SetInt(const std::string& key, int32_t value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    // Missing keys, and keys holding another kind, read as that kind's default.
    int32_t GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    bool HasKey(const std::string& key) const;
    // What a key holds, or nothing when it is missing.
    std::optional<PrefKind> KindOf(const std::string& key) const;
    bool DeleteKey(const std::string& key);

    // A batch: every write until the matching Commit lands as one transaction, or none of them does.
    // Reads inside it see its writes; memory takes them only once the commit succeeds. Batches nest:
    // an inner one joins the outer, and only the outermost commits. False (logged) when refused.
    void Begin();
    bool Commit();
    // Drops every write of the open batch (all levels).
    void Rollback();
    bool InBatch() const { return batchDepth_ > 0; }

    size_t Size() const;
    bool IsPersistent() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }
    // Checkpoints the background thread has run so far.
    uint64_t CheckpointCount() const { return checkpoints_.load(); }
    // Writes the file refused since it last accepted one.
    int RefusedWrites() const { return refusedWrites_; }

private:
    PrefsStore() = default;

    bool OpenFile(const std::filesystem::path& file, std::string* problem, bool* damaged);
    // An SQLite result code; SQLITE_OK when every readable row is in memory.
    int Load(std::string* problem);
    void StartCheckpointer();
    void StopCheckpointer();
    void CheckpointLoop();
    void NoteWrite();
    template <class T>
    bool Write(const std::string& key, const T& value);
    void CloseConnections();
    void Abandon();
    // The value a key holds as reads see it: the open batch's first, then memory; null when missing.
    const Value* Find(const std::string& key) const;
    // Runs one prepared statement to completion; the SQLite message when it fails.
    bool Step(sqlite3_stmt* stmt, std::string* message);
    // A refused write is reported once, until the file accepts one again.
    void NoteRefused(const std::string& what, const std::string& message);
    void NoteAccepted();

    std::filesystem::path file_;
    PrefsStoreOptions options_;
    std::unordered_map<std::string, Value> values_;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    int batchDepth_ = 0;
    bool batchFailed_ = false;
    // The open batch's writes; nullopt marks a delete.
    std::unordered_map<std::string, std::optional<Value>> pending_;
    int refusedWrites_ = 0;

    sqlite3* checkpointDb_ = nullptr;
    std::thread checkpointer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<int> pendingWrites_{0};
    std::atomic<uint64_t> checkpoints_{0};
};

}  // namespace wy
