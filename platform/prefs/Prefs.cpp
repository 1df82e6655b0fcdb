/*
 * Routes the static preference calls to one process-wide store: the file-backed one while it is
 * open, otherwise one in memory, created on first use. Getters, setters and batches go through
 * Current(), which picks between the two at the time of the call. Opening or closing drops both
 * stores, so a pointer taken from Store() does not outlive either.
 */
#include "platform/prefs/Prefs.h"

#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/SaveDirectory.h"

namespace wy {
namespace {

struct PrefsState {
    std::unique_ptr<PrefsStore> open;
    std::unique_ptr<PrefsStore> memory;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

}  // namespace

bool Prefs::Open(const std::filesystem::path& saveDir, PrefsStoreOptions options) {
    Close();
    std::string error;
    if (!EnsureDirectory(saveDir, &error)) {
        Log::Error("Could not open preferences: " + error + "; preferences will not be saved this run");
        return false;
    }
    // A null result leaves no open store, so later calls fall through to the memory one.
    State().open = PrefsStore::Open(saveDir / "prefs.db", options);
    return State().open != nullptr;
}

void Prefs::Close() {
    PrefsState& state = State();
    state.open.reset();
    // Nothing kept in memory outlives the session it was set in.
    state.memory.reset();
}

PrefsStore* Prefs::Store() {
    return State().open.get();
}

PrefsStore& Prefs::Current() {
    PrefsState& state = State();
    if (state.open) return *state.open;
    if (!state.memory) {
        Log::ErrorOnce("prefs.memory-only",
                       "No preferences file is open; preferences are kept in memory and will not be saved");
        state.memory = PrefsStore::InMemory();
    }
    return *state.memory;
}

bool Prefs::SetInt(const std::string& key, int32_t value) {
    return Current().SetInt(key, value);
}
bool Prefs::SetFloat(const std::string& key, float value) {
    return Current().SetFloat(key, value);
}
bool Prefs::SetString(const std::string& key, const std::string& value) {
    return Current().SetString(key, value);
}
int32_t Prefs::GetInt(const std::string& key) {
    return Current().GetInt(key);
}
float Prefs::GetFloat(const std::string& key) {
    return Current().GetFloat(key);
}
std::string Prefs::GetString(const std::string& key) {
    return Current().GetString(key);
}
bool Prefs::HasKey(const std::string& key) {
    return Current().HasKey(key);
}
std::optional<PrefKind> Prefs::KindOf(const std::string& key) {
    return Current().KindOf(key);
}
bool Prefs::DeleteKey(const std::string& key) {
    return Current().DeleteKey(key);
}

// Remembers the store it began on, so that Commit and the destructor can tell when Prefs has since
// switched to another.
Prefs::Batch::Batch() : store_(&Current()) {
    store_->Begin();
}

Prefs::Batch::~Batch() {
    // Left without a commit (an early return, an exception): the changes are dropped together.
    if (!done_ && Current().InBatch() && store_ == &Current()) store_->Rollback();
}

bool Prefs::Batch::Commit() {
    if (done_) return true;
    // Set before the checks, so the destructor does not roll back after a refused commit; for a
    // nested batch that would drop the outer levels too.
    done_ = true;
    // The store was closed or replaced while the batch was open: nothing of it can land.
    if (store_ != &Current() || !store_->InBatch()) return false;
    return store_->Commit();
}

ScopedTempPrefs::ScopedTempPrefs(PrefsStoreOptions options) : options_(options) {
    std::string error;
    dir_ = CreateTempDirectory("wreckyard-prefs-", &error);
    if (dir_.empty()) {
        Log::Error(error);
        return;
    }
    Prefs::Open(dir_, options_);
}

ScopedTempPrefs::~ScopedTempPrefs() {
    // The store must let go of its files before the folder holding them is removed.
    Prefs::Close();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool ScopedTempPrefs::Reopen() {
    Prefs::Close();
    return !dir_.empty() && Prefs::Open(dir_, options_);
}

}  // namespace wy
