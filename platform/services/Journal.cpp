/*
 * Turns each SDK call into a numbered JSON line, writes it to a file when one is open and keeps
 * the newest lines in memory. The queries work on the in-memory lines and parse them afresh on
 * each call, while ReadFile reads a journal from disk independently of that state. Open begins by
 * closing, so every run starts with no entries and a sequence of zero.
 */
#include "platform/services/Journal.h"

#include <cmath>
#include <deque>
#include <fstream>

#include "platform/core/BoundedFile.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace wy {
namespace {

struct JournalState {
    BoundedFile file;
    std::filesystem::path path;
    // As their JSON text: a tenth of the memory of the parsed entries, over a long session.
    std::deque<std::string> kept;
    uint64_t seq = 0;
};

JournalState& State() {
    static JournalState state;
    return state;
}

// Game time rounded to whole microseconds, so 3.50000004 is written as 3.5.
double Stamp() {
    return std::round(Time::time() * 1e6) / 1e6;
}

}  // namespace

bool Journal::Open(const std::filesystem::path& saveDir, uint64_t limitBytes) {
    Close();
    JournalState& s = State();
    s.path = saveDir / kFileName;
    if (!s.file.Open(s.path, limitBytes)) {
        Log::Error("journal: cannot open " + s.path.string() +
                   " for appending; SDK calls are kept in memory only");
        // An empty path tells File() callers that nothing is being written.
        s.path.clear();
        return false;
    }
    return true;
}

void Journal::Close() {
    JournalState& s = State();
    s.file.Close();
    s.path.clear();
    s.kept.clear();
    s.seq = 0;
}

bool Journal::IsOpen() {
    return State().file.IsOpen();
}
std::filesystem::path Journal::File() {
    return State().path;
}

void Journal::Append(std::string_view sdk, std::string_view op, nlohmann::json args) {
    JournalState& s = State();
    // The sequence is raised before use, so the first entry is number 1.
    nlohmann::json entry = {
        {"seq", ++s.seq}, {"time", Stamp()}, {"sdk", sdk}, {"op", op}, {"args", std::move(args)}};
    // Indent -1 keeps the entry on one line, which the line-based file needs. The replace handler
    // swaps invalid UTF-8 for a substitute character; the default one would throw.
    std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (s.file.IsOpen() && !s.file.WriteLine(line))
        Log::Error("journal: writing " + s.path.string() + " failed; SDK calls are kept in memory only");
    // Kept even when the write failed, so the queries still see the entry.
    s.kept.push_back(std::move(line));
    if (s.kept.size() > kKeptEntries) s.kept.pop_front();
}

nlohmann::json Journal::Last(int n) {
    const auto& kept = State().kept;
    nlohmann::json out = nlohmann::json::array();
    if (n <= 0) return out;
    size_t count = std::min(kept.size(), size_t(n));
    // With 10 lines kept and n = 3, this covers indexes 7 to 9, oldest first.
    for (size_t i = kept.size() - count; i < kept.size(); ++i) out.push_back(nlohmann::json::parse(kept[i]));
    return out;
}

std::vector<nlohmann::json> Journal::Entries() {
    std::vector<nlohmann::json> out;
    for (const auto& line : State().kept) out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> Journal::Find(std::string_view sdk, std::string_view op) {
    std::vector<nlohmann::json> out;
    for (const auto& line : State().kept) {
        nlohmann::json e = nlohmann::json::parse(line);
        if (e["sdk"] == sdk && (op.empty() || e["op"] == op)) out.push_back(std::move(e));
    }
    return out;
}

uint64_t Journal::Count() {
    // Counts entries already pushed out of memory too, so it can exceed the size of Entries().
    return State().seq;
}

std::vector<nlohmann::json> Journal::ReadFile(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    if (!in) {
        Log::Error("journal: cannot read " + file.string());
        return out;
    }
    std::string line;
    // Blank lines are skipped but still counted, so the logged number matches the line in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        auto entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_discarded()) {
            Log::Error("journal: " + file.string() + " line " + std::to_string(number) +
                       " is not JSON; skipped");
            continue;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace wy
