#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

enum class LogLevel { Debug, Error };

// The game's own fixed texts, unchanged, to stderr and to log.txt in the save directory. A line said
// again and again in a row (every frame while a state lasts) is written once, followed by one line
// "(the line above was repeated N more times)" when another line comes. log.txt is kept under
// kMaxFileBytes: past it, it becomes log.txt.1 and a fresh one starts. Listeners hear every line.
class Log {
public:
    static constexpr uint64_t kMaxFileBytes = 4u << 20;

    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view text);
    static void Error(std::string_view text);
    // Logs `text` the first time `key` is seen in this run; a fallback says so once, not every frame.
    static void ErrorOnce(std::string_view key, std::string_view text);

    // Appends to `file` from now on (created with its folder). An empty path stops writing to a file.
    static bool OpenFile(const std::filesystem::path& file);
    static void SetEcho(bool toStderr);
    // The size at which the file rotates (tests use small ones); kMaxFileBytes by default.
    static void SetFileLimit(uint64_t bytes);
    // Writes a pending repeat count now (before the file is read, or the program ends).
    static void Flush();

    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

// Collects every line logged while it lives; tests read what was said.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    std::vector<std::string> Errors() const;
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

private:
    struct Entry {
        LogLevel level;
        std::string text;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    int id_ = 0;
};

}  // namespace wy
