/*
 * Times integer writes and reads on a preferences store. Each benchmark opens its own store in a
 * temporary folder, gives up with an error if that fails, and prepares its keys before the timed
 * loop.
 */
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/SaveDirectory.h"
#include "platform/prefs/PrefsStore.h"

namespace {

// A store on a fresh temporary folder, removed when the benchmark ends.
class BenchStore {
public:
    BenchStore() : dir_(wy::CreateTempDirectory("wreckyard-prefs-bench-")) {
        store_ = wy::PrefsStore::Open(dir_ / "prefs.db");
    }
    ~BenchStore() {
        // The store is let go first, so that its file is no longer in use when the folder is
        // deleted.
        store_.reset();
        // With an error code a failed removal is reported there and not thrown out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    wy::PrefsStore* operator->() { return store_.get(); }
    explicit operator bool() const { return store_ != nullptr; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<wy::PrefsStore> store_;
};

void BM_PrefsSetInt(benchmark::State& state) {
    BenchStore store;
    if (!store) {
        state.SkipWithError("could not open the store");
        return;
    }
    // A handful of keys, as a game saving a few counters each frame would touch.
    std::vector<std::string> keys;
    for (int i = 0; i < 16; ++i) keys.push_back("BenchKey" + std::to_string(i));
    int32_t value = 0;
    for (auto _ : state) {
        ++value;
        // The value grows with every write, so a key never receives the number it already holds:
        // key 1 gets 1, then 17, then 33.
        if (!store->SetInt(keys[size_t(value) % keys.size()], value)) {
            state.SkipWithError("write refused");
            break;
        }
    }
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefsGetInt(benchmark::State& state) {
    BenchStore store;
    if (!store) {
        state.SkipWithError("could not open the store");
        return;
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 256; ++i) {
        keys.push_back("BenchKey" + std::to_string(i));
        // Every key is stored before the timing, so the reads look up keys that were written.
        store->SetInt(keys.back(), i);
    }
    size_t i = 0;
    // The index wraps after 256 reads, going round the keys in order.
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(keys[i++ % keys.size()]));
}
BENCHMARK(BM_PrefsGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
