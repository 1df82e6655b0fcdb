#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wy {

enum class LogLevel { Debug, Error };

// The game's own fixed texts, unchanged, to stderr and to log.txt in the save directory.
class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view text);
    static void Error(std::string_view text);
    // Logs `text` the first time `key` is seen in this run; a fallback says so once, not every frame.
    static void ErrorOnce(std::string_view key, std::string_view text);

    // Appends to `file` from now on (created with its folder). An empty path stops writing to a file.
    static bool OpenFile(const std::filesystem::path& file);
    static void SetEcho(bool toStderr);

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
