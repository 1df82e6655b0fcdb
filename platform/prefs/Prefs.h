#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/prefs/PrefsStore.h"

namespace wy {

// The game's preferences: one store, opened at start-up on the save folder. Until one is open the
// calls work on a store in memory and say once that nothing will be saved. Main thread only.
class Prefs {
public:
    // Opens saveDir/prefs.db, creating the folder; closes any store already open first.
    static bool Open(const std::filesystem::path& saveDir, PrefsStoreOptions options = {});
    static void Close();
    static bool IsOpen() { return Store() != nullptr; }
    // The open store, or nullptr while working from memory.
    static PrefsStore* Store();

    static bool SetInt(const std::string& key, int32_t value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);
    static int32_t GetInt(const std::string& key);
    static float GetFloat(const std::string& key);
    static std::string GetString(const std::string& key);
    static bool HasKey(const std::string& key);
    static std::optional<PrefKind> KindOf(const std::string& key);
    // False only when the store refused; deleting a missing key succeeds.
    static bool DeleteKey(const std::string& key);

    // Several changes that stand or fall together: every write while it is open lands in one
    // transaction at Commit, or (refused, or never committed) none does and memory keeps the old values.
    // Batches nest; only the outermost commits.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // True when every write landed; false (logged) when the store refused any of them.
        bool Commit();

    private:
        PrefsStore* store_;
        bool done_ = false;
    };

private:
    static PrefsStore& Current();
};

// Points Prefs at a fresh temporary folder for as long as it lives, then closes it and removes the folder.
class ScopedTempPrefs {
public:
    explicit ScopedTempPrefs(PrefsStoreOptions options = {});
    ~ScopedTempPrefs();
    ScopedTempPrefs(const ScopedTempPrefs&) = delete;
    ScopedTempPrefs& operator=(const ScopedTempPrefs&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path File() const { return dir_ / "prefs.db"; }
    bool IsOpen() const { return Prefs::IsOpen(); }
    // Closes and opens the same folder again, as a restart of the game would.
    bool Reopen();

private:
    std::filesystem::path dir_;
    PrefsStoreOptions options_;
};

}  // namespace wy
