/*
 * Gives the game one process-wide content loader, with blocking loads and loads on a background
 * thread. The static functions reach the current loader through a single shared state. An
 * asynchronous load queues a request together with that loader; the worker parses it outside the
 * lock and completes the request, which publishes the result to whoever polls or waits. Errors
 * from blocking loads go to the caller's list or, without one, to the log.
 */
#include "platform/content/Assets.h"

#include <deque>
#include <thread>

#include "platform/content/Instantiate.h"
#include "platform/content/Loader.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/host/Host.h"

namespace wy {
namespace {

// The loader in use and one loading thread, started when the first request comes.
class AssetState {
public:
    // The flag is set under the mutex so the worker can't miss it between testing its condition
    // and going to sleep. The join must come before the members the worker uses are destroyed.
    ~AssetState() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    // Returns a shared pointer, so a caller can go on using its loader after SetRoot has replaced
    // it.
    std::shared_ptr<content::Loader> loader() {
        std::lock_guard lock(mutex_);
        return loader_;
    }
    void SetRoot(const std::filesystem::path& root) {
        std::lock_guard lock(mutex_);
        loader_ = std::make_shared<content::Loader>(root);
    }
    void Enqueue(std::shared_ptr<LoadRequest> request) {
        {
            std::lock_guard lock(mutex_);
            // The loader is fixed at the time of the request: a later SetRoot doesn't redirect
            // jobs already queued.
            queue_.emplace_back(std::move(request), loader_);
            // The thread stays joinable once started, so later requests reuse it. A new worker
            // blocks on the mutex until this scope ends.
            if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

private:
    void Run() {
        for (;;) {
            std::pair<std::shared_ptr<LoadRequest>, std::shared_ptr<content::Loader>> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // Stopping is tested ahead of the queue, so shutdown waits for the job in progress
                // at most, not for the backlog.
                if (stopping_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // The lock is released by now, so other threads can queue requests or fetch the loader
            // while this file is parsed.
            std::vector<ContentError> errors;
            auto asset = job.second->Load(job.first->path(), errors);
            job.first->Complete(std::move(asset), std::move(errors));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<content::Loader> loader_ = std::make_shared<content::Loader>("content");
    std::deque<std::pair<std::shared_ptr<LoadRequest>, std::shared_ptr<content::Loader>>> queue_;
    std::thread worker_;
    bool stopping_ = false;
};

// Built on first use, and destroyed at exit, which stops and joins the worker.
AssetState& State() {
    static AssetState state;
    return state;
}

void Report(const std::vector<ContentError>& found, std::vector<ContentError>* errors) {
    if (errors)
        errors->insert(errors->end(), found.begin(), found.end());
    else
        for (const ContentError& e : found) Log::Error(e.ToString());
}

}  // namespace

// Returns at once if the request is already complete, since the condition is tested before
// sleeping.
void LoadRequest::Wait() const {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return isDone(); });
}

void LoadRequest::Complete(std::shared_ptr<const Template> asset, std::vector<ContentError> errors) {
    {
        std::lock_guard lock(mutex_);
        asset_ = std::move(asset);
        errors_ = std::move(errors);
        // Stored last, with release order: a reader that sees true through isDone() also sees the
        // asset and errors written above, without taking the mutex. Holding the mutex keeps a
        // waiter from missing the change just before it sleeps.
        done_.store(true, std::memory_order_release);
    }
    cv_.notify_all();
}

void Assets::SetRoot(const std::filesystem::path& root) {
    State().SetRoot(root);
}

std::filesystem::path Assets::Root() {
    return State().loader()->root();
}

std::shared_ptr<const Template> Assets::Load(std::string_view path, std::vector<ContentError>* errors) {
    std::vector<ContentError> found;
    auto asset = State().loader()->Load(path, found);
    Report(found, errors);
    return asset;
}

std::shared_ptr<LoadRequest> Assets::LoadAsync(std::string_view path) {
    auto request = std::make_shared<LoadRequest>(std::string(path));
    // Headless runs step at a fixed rate with no real time passing, so a worker would finish after
    // however many frames the machine allows; parsing at once keeps every run the same. Without
    // threads there is no worker to hand it to.
    if (Application::isHeadless || !host::kHasThreads) {
        std::vector<ContentError> errors;
        auto asset = State().loader()->Load(request->path(), errors);
        // The request is returned already done, so callers can poll or wait on it as they would on
        // a queued one.
        request->Complete(std::move(asset), std::move(errors));
        return request;
    }
    State().Enqueue(request);
    return request;
}

bool Assets::Exists(std::string_view path, std::string* error) {
    return State().loader()->Exists(path, error);
}

void Assets::ClearCache() {
    State().loader()->ClearCache();
}

bool Assets::LoadScene(Scene& scene, std::string_view path, std::vector<ContentError>* errors) {
    std::vector<ContentError> found;
    auto asset = State().loader()->Load(path, found);
    Report(found, errors);
    if (!asset) return false;
    std::vector<ContentError> unresolved;  // InstantiateRoots logs these itself
    content::InstantiateRoots(scene, *asset, nullptr, nullptr, &unresolved);
    if (errors) errors->insert(errors->end(), unresolved.begin(), unresolved.end());
    // A false here still leaves the built objects in the scene, unlike the return above, which
    // comes before anything is built.
    return unresolved.empty();
}

}  // namespace wy
