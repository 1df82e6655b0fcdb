#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace wy {

// Every call that reaches a stand-in SDK, and every callback an SDK makes, as one JSON line:
//   {"seq": 12, "time": 3.5, "sdk": "social", "op": "LogAppEvent", "args": {...}}
// appended to analytics.jsonl in the save directory. "time" is game time and "seq" counts from 1 each
// run, so a headless run writes the same journal every time. Main thread only.
class Journal {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr size_t kKeptEntries = 4096;  // the newest entries this run, for Last()
    // Past this size the file becomes analytics.jsonl.1 (replacing an older one) and a fresh one starts.
    static constexpr uint64_t kMaxFileBytes = 8u << 20;

    // Appends to saveDir/analytics.jsonl from now on and restarts the sequence. False (logged) when
    // the file cannot be opened; entries are then kept in memory only.
    static bool Open(const std::filesystem::path& saveDir, uint64_t limitBytes = kMaxFileBytes);
    static void Close();
    static bool IsOpen();
    static std::filesystem::path File();

    static void Append(std::string_view sdk, std::string_view op,
                       nlohmann::json args = nlohmann::json::object());

    // The last n entries of this run, oldest first, as a JSON array (empty for n <= 0).
    static nlohmann::json Last(int n);
    static std::vector<nlohmann::json> Entries();
    // This run's entries of one SDK, and of one operation when `op` is not empty.
    static std::vector<nlohmann::json> Find(std::string_view sdk, std::string_view op = {});
    static uint64_t Count();  // entries appended this run

    // Every line of a journal file; a line that is not JSON is logged and skipped.
    static std::vector<nlohmann::json> ReadFile(const std::filesystem::path& file);
};

}  // namespace wy
