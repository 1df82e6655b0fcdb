// Loaded into the game with LD_PRELOAD by the end-to-end tests: it numbers every statement that
// changes the store (INSERT, DELETE, COMMIT) from 1 and, when WY_KILL_AT_WRITE=N, kills the process
// with SIGKILL just before the N-th runs. WY_WRITES_LOG=FILE lists them, one "N SQL" line each, with
// "- BEGIN IMMEDIATE" marking where a batch opens; SQL is shown with its values, cut to 160 bytes.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sqlite3.h>

namespace {

using StepFn = int (*)(sqlite3_stmt*);

bool StartsWith(const char* text, const char* prefix) {
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

extern "C" int sqlite3_step(sqlite3_stmt* stmt) {
    static const StepFn real = reinterpret_cast<StepFn>(dlsym(RTLD_NEXT, "sqlite3_step"));
    static const long killAt =
        std::getenv("WY_KILL_AT_WRITE") ? std::atol(std::getenv("WY_KILL_AT_WRITE")) : 0;
    static FILE* log = std::getenv("WY_WRITES_LOG") ? std::fopen(std::getenv("WY_WRITES_LOG"), "w") : nullptr;
    static long writes = 0;
    const char* sql = sqlite3_sql(stmt);
    if (StartsWith(sql, "INSERT") || StartsWith(sql, "DELETE") || StartsWith(sql, "COMMIT")) {
        ++writes;
        if (log) {
            char* expanded = sqlite3_expanded_sql(stmt);
            std::fprintf(log, "%ld %.160s\n", writes, expanded ? expanded : sql);
            std::fflush(log);
            sqlite3_free(expanded);
        }
        if (writes == killAt) ::kill(::getpid(), SIGKILL);
    } else if (log && StartsWith(sql, "BEGIN")) {
        std::fprintf(log, "- %s\n", sql);
        std::fflush(log);
    }
    return real(stmt);
}
