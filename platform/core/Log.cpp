/*
 * Sends lines to stderr, to a size-bounded file and to listeners, all from one shared state behind
 * a mutex. Write compares each text with the last one: a repeat is only counted, while a new text
 * first puts out the pending count and then itself. Listeners are called for repeats as well,
 * after the lock is released. LogCapture is one such listener, with its own lock and list.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <map>
#include <set>

#include "platform/core/BoundedFile.h"

namespace wy {
namespace {

struct LogState {
    std::mutex mutex;
    BoundedFile file;
    uint64_t fileLimit = Log::kMaxFileBytes;
    bool echo = true;
    // The last line written out, and how many times it has come again since.
    std::string last;
    bool hasLast = false;
    long repeats = 0;
    int nextId = 1;
    std::map<int, Log::Listener> listeners;
    std::set<std::string, std::less<>> onceKeys;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

// The caller holds the mutex. A failed write closes the file, and later lines then skip it until
// OpenFile opens one again.
void Emit(LogState& s, std::string_view text) {
    if (s.echo) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file.IsOpen()) s.file.WriteLine(text);
}

// Three equal lines in a row come out as the line itself and then "repeated 1 more time" only if
// flushed after the second; flushed after the third, the count is 2.
void FlushRepeats(LogState& s) {
    if (s.repeats == 0) return;
    const long n = s.repeats;
    s.repeats = 0;
    Emit(s, "(the line above was repeated " + std::to_string(n) + " more time" + (n == 1 ? ")" : "s)"));
}

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::vector<Log::Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.hasLast && text == s.last) {
            ++s.repeats;
        } else {
            FlushRepeats(s);
            Emit(s, text);
            s.last.assign(text);
            s.hasLast = true;
        }
        // Copied so that the calls below need no lock: a listener can use Log itself without
        // deadlocking on this mutex.
        for (auto& [id, l] : s.listeners) listeners.push_back(l);
    }
    for (auto& l : listeners) l(level, text);
}

}  // namespace

void Log::Debug(std::string_view text) {
    Write(LogLevel::Debug, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::ErrorOnce(std::string_view key, std::string_view text) {
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        // The first text for a key wins. The lock must end with this block, because Error takes
        // the same mutex and it is not recursive.
        if (!s.onceKeys.emplace(key).second) return;
    }
    Error(text);
}

bool Log::OpenFile(const std::filesystem::path& file) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The pending count belongs to the old file, so it goes out before the close.
    FlushRepeats(s);
    // With the last line forgotten, the new file starts with a full line even if the same text
    // comes again.
    s.hasLast = false;
    s.file.Close();
    if (file.empty()) return true;
    return s.file.Open(file, s.fileLimit);
}

void Log::SetFileLimit(uint64_t bytes) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.fileLimit = bytes > 0 ? bytes : kMaxFileBytes;
    s.file.SetLimit(s.fileLimit);
}

void Log::Flush() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // The last line stays remembered, so the same text coming next is counted again from one.
    FlushRepeats(s);
}

void Log::SetEcho(bool toStderr) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = toStderr;
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

LogCapture::LogCapture() {
    id_ = Log::AddListener([this](LogLevel level, std::string_view text) {
        // Log calls listeners outside its own lock, so lines from several threads can arrive here
        // together.
        std::lock_guard lock(mutex_);
        entries_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveListener(id_);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.text);
    return out;
}

std::vector<std::string> LogCapture::Errors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == LogLevel::Error) out.push_back(e.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

// Counts the entries that contain the text, not its occurrences: "a a" counts once for "a".
int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& e : entries_)
        if (e.text.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace wy
