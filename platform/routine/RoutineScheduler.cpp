/*
 * Runs components' coroutines and their delayed calls from the frame loop. Start runs a routine up
 * to its first wait; after that ResumeFrame and ResumeEndOfFrame decide from the wait stored in
 * its promise when to resume it. FireDueInvokes does the same for calls queued by Invoke. Stopping
 * or cancelling may happen from inside running code, so entries are marked first and erased later,
 * once it is no longer being walked.
 */
#include "platform/routine/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace wy {

void Routine::promise_type::unhandled_exception() {
    // Rethrowing gives access to the exception's type. As it is swallowed here, the coroutine goes
    // on to its final suspend point, where Resume sees done() and frees it like one that returned.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A frame routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A frame routine ended with an unknown exception");
    }
}

void detail::SuspendFor(Routine::promise_type& p, RoutineWait wait) {
    p.wait = wait;
    p.yieldFrame = Time::frameCount();
}

RoutineScheduler::~RoutineScheduler() {
    // A coroutine handle does not own its frame, so unfinished routines have to be destroyed by
    // hand.
    for (auto& e : routines_)
        if (e->coroutine) e->coroutine.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->coroutine = h;
    entry->owner = owner;
    // Stays valid after the move and when routines_ grows, because the entry itself lives on the
    // heap.
    Entry& e = *entry;
    routines_.push_back(std::move(entry));
    RoutineHandle handle{e.id};
    // Runs at once up to its first wait, like a call.
    Resume(e);
    return handle;
}

void RoutineScheduler::Resume(Entry& e) {
    if (!e.coroutine || e.stopped) return;
    e.coroutine.promise().wait = RoutineWait::None;
    e.running = true;
    // A counter, not a flag: a running routine may start another, which nests Resume.
    ++walking_;
    e.coroutine.resume();
    --walking_;
    e.running = false;
    if (e.stopped || e.coroutine.done()) Finish(e);
}

void RoutineScheduler::Finish(Entry& e) {
    // Destroying a coroutine that is not suspended is undefined, so one that stops itself is only
    // marked, and Resume calls Finish again once it has suspended.
    if (e.running) {
        e.stopped = true;  // destroyed once it suspends
        return;
    }
    if (e.coroutine) e.coroutine.destroy();
    e.coroutine = {};
    e.stopped = true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : routines_)
        if (e->id == handle.id && !e->stopped) Finish(*e);
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (auto& e : routines_)
        if (!e->stopped && e->owner.get() == owner) Finish(*e);
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& e : routines_)
        if (e->id == handle.id) return !e->stopped;
    return false;
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (auto& e : routines_)
        if (!e->stopped) ++n;
    return n;
}

void RoutineScheduler::Compact() {
    if (walking_ == 0) std::erase_if(routines_, [](const std::unique_ptr<Entry>& e) { return e->stopped; });
}

void RoutineScheduler::ResumeFrame() {
    const int64_t frame = Time::frameCount();
    const float dt = Time::deltaTime();
    // Resumed code may start routines and make routines_ reallocate, so the walk uses a copy of
    // the pointers.
    std::vector<Entry*> snapshot;
    snapshot.reserve(routines_.size());
    for (auto& e : routines_) snapshot.push_back(e.get());
    for (Entry* e : snapshot) {
        if (e->stopped || !e->owner) continue;
        auto& p = e->coroutine.promise();
        if (p.yieldFrame >= frame) continue;  // suspended this frame: its wait starts next frame
        switch (p.wait) {
            case RoutineWait::NextFrame:
                Resume(*e);
                break;
            case RoutineWait::Seconds:
                // Seconds(0.5) awaited in frame 10 with steps of 0.1 first counts in frame 11 and
                // resumes in frame 15; the small allowance absorbs float rounding.
                p.elapsed += dt;
                if (p.elapsed + 1e-5f >= p.seconds) Resume(*e);
                break;
            case RoutineWait::Until:
                if (!p.until || p.until()) Resume(*e);
                break;
            default:
                break;
        }
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Collected beforehand, so a routine that awaits EndOfFrame again waits for the next call.
    std::vector<Entry*> waiting;
    for (auto& e : routines_)
        if (!e->stopped && e->coroutine.promise().wait == RoutineWait::EndOfFrame) waiting.push_back(e.get());
    for (Entry* e : waiting)
        if (e->owner) Resume(*e);
    Compact();
}

void RoutineScheduler::Invoke(Component* owner, InvokeKey key, std::function<void()> call, float delay,
                              float repeat) {
    auto d = std::make_unique<Delayed>();
    d->seq = nextSeq_++;
    d->owner = owner;
    d->ownerRaw = owner;
    d->key = key;
    d->due = Time::time() + std::max(0.f, delay);
    d->repeat = repeat;
    d->call = std::move(call);
    delayed_.push_back(std::move(d));
}

void RoutineScheduler::CancelInvoke(const Component* owner, const InvokeKey* key) {
    // Only marks, since this may run from inside FireDueInvokes; a null key matches all of the
    // owner's calls.
    for (auto& d : delayed_)
        if (d->ownerRaw == owner && (!key || d->key == *key)) d->cancelled = true;
}

bool RoutineScheduler::IsInvoking(const Component* owner, const InvokeKey* key) const {
    for (auto& d : delayed_)
        if (!d->cancelled && d->ownerRaw == owner && d->owner && (!key || d->key == *key)) return true;
    return false;
}

void RoutineScheduler::FireDueInvokes() {
    const double now = Time::time();
    std::vector<Delayed*> due;
    for (auto& d : delayed_)
        if (!d->cancelled && d->due <= now + 1e-6) due.push_back(d.get());
    std::stable_sort(due.begin(), due.end(), [](Delayed* a, Delayed* b) {
        return a->due != b->due ? a->due < b->due : a->seq < b->seq;
    });
    ++walking_;
    for (Delayed* d : due) {
        if (d->cancelled) continue;
        if (!d->owner) {
            d->cancelled = true;
            continue;
        }
        // Adding to due rather than to now avoids drift: a call due at 2.0 that fires at 2.1 and
        // repeats every 0.5 is next due at 2.5. A late call still fires once per pass.
        if (d->repeat > 0.f)
            d->due += d->repeat;
        else
            d->cancelled = true;
        auto call = d->call;  // the call may cancel itself
        call();
    }
    --walking_;
    std::erase_if(delayed_, [](const std::unique_ptr<Delayed>& d) { return d->cancelled || !d->owner; });
}

}  // namespace wy
