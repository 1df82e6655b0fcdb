/*
 * Animates transform properties, shakes and caller-supplied values over time, alone or arranged in
 * nested sequences. Tweens live in a pool: slots_ and cold_ share one index, and callers hold a
 * TweenId whose generations go stale when the tween or its manager dies. Advance steps the
 * top-level tweens; Step waits out the delay, lets Begin capture the start and end values, then
 * renders, and Render either writes a value through Apply or drives a sequence's children along
 * its timeline. Callbacks may create, kill or restart tweens midway, so code re-checks the
 * generation after running one and fetches slots again by index. A sequence has to be assembled
 * before it first plays.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Assert.h"
#include "platform/core/GenerationSlots.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Transform.h"

namespace wy {
namespace {

// Managers by index and generation, so a handle that outlives its scene resolves to nothing.
GenerationSlots<TweenManager>& Managers() {
    // Built on first call, so a manager constructed during static initialization still finds a
    // ready registry.
    static GenerationSlots<TweenManager> registry;
    return registry;
}

// A quaternion holds half the rotation angle, so it repeats after two full turns. Wrapping at 4 pi
// leaves it unchanged, while wrapping at 2 pi would flip its sign.
constexpr double kFourPi = 4.0 * 3.14159265358979323846;

// The Quat constructor takes w first while Vec4 keeps it last; ToVec4 below is the exact inverse.
Quat ToQuat(const Vec4& v) {
    return Quat(v.w, v.x, v.y, v.z);
}
Vec4 ToVec4(const Quat& q) {
    return Vec4(q.x, q.y, q.z, q.w);
}

// Exact at both ends, unlike a + (b - a) * t.
inline float Mix(float a, float b, float t) {
    // t is not clamped, so an eased value outside 0..1 overshoots: from 0 to 10 with t = 1.2 gives
    // 12.
    return a * (1.f - t) + b * t;
}
inline Vec3 Mix(const Vec3& a, const Vec3& b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}
inline Vec4 Mix(const Vec4& a, const Vec4& b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t), Mix(a.w, b.w, t)};
}

// Index 0 means no handle was given, so a tween without an owner or link is not stopped on that
// account.
bool Resolves(Handle h) {
    return h.index == 0 || HandleTable::Alive(h);
}

// Turns a direction by a random angle up to maxDegrees, about a random axis across it.
Vec3 Deviate(const Vec3& dir, float maxDegrees) {
    if (maxDegrees <= 0.f) return dir;
    // The cross product with a random direction is perpendicular to dir. When the two are almost
    // parallel it shrinks towards zero and could not be normalized, so a fixed axis not parallel
    // to dir takes over.
    Vec3 axis = glm::cross(dir, Random::onUnitSphere());
    if (glm::length(axis) < 1e-4f)
        axis = glm::cross(dir, std::abs(dir.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
    float angle = glm::radians(Random::Range(-maxDegrees, maxDegrees));
    return glm::angleAxis(angle, glm::normalize(axis)) * dir;
}

}  // namespace

// Releases of killed slots wait until no callback can still be running from them.
class TweenManager::Busy {
public:
    // A count rather than a flag, because scopes nest: Kill holds one while the Complete it calls
    // holds another, and the flush waits for the outermost.
    explicit Busy(TweenManager& m) : m_(m) { ++m_.busy_; }
    ~Busy() {
        if (--m_.busy_ == 0) m_.FlushReleases();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TweenManager& m_;
};

TweenManager::TweenManager() {
    const auto id = Managers().Acquire(this);
    registryIndex_ = id.index;
    registryGeneration_ = id.generation;
}

TweenManager::~TweenManager() {
    Managers().Release({registryIndex_, registryGeneration_});
}

TweenManager* TweenManager::Find(const TweenId& id) {
    return Managers().Resolve({id.manager, id.managerGeneration});
}

// The const overload does the checks; casting the const away is valid because this object is not
// const here.
TweenManager::Slot* TweenManager::Live(const TweenId& id) {
    return const_cast<Slot*>(std::as_const(*this).Live(id));
}

// Rejects ids of another manager, out-of-range slots and stale generations. If slot 3 was killed
// at generation 5 it moves to 6, so an old id holding 5 gives null even after the slot is reused.
const TweenManager::Slot* TweenManager::Live(const TweenId& id) const {
    if (id.manager != registryIndex_ || id.managerGeneration != registryGeneration_) return nullptr;
    if (id.slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.slot];
    return s.live && s.generation == id.generation ? &s : nullptr;
}

// The check to make after running user code, with a generation noted beforehand: it tells a
// surviving tween from one killed, even if the index has since been taken again.
bool TweenManager::Alive(uint32_t i, uint32_t generation) const {
    return i < slots_.size() && slots_[i].live && slots_[i].generation == generation;
}

TweenId TweenManager::IdOf(uint32_t i) const {
    return {registryIndex_, registryGeneration_, i, slots_[i].generation};
}

// Takes the most recently freed index, or grows both arrays together so that cold_[i] keeps
// belonging to slots_[i]. Growing may move the Slots, but a Cold sits behind its own pointer and
// stays where it is.
uint32_t TweenManager::Allocate() {
    uint32_t i;
    if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
    } else {
        i = uint32_t(slots_.size());
        slots_.emplace_back();
        cold_.push_back(std::make_unique<Cold>());
    }
    Slot& s = slots_[i];
    WY_ASSERT(!s.live, "a tween slot was handed out while still live");
    // The generation must survive the reset; starting over would let ids of earlier tweens match
    // again.
    const uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.live = true;
    s.playing = true;
    // Keeps a tween made by a callback out of the running pass. The fixed count in Advance would
    // not be enough, since a reused index can lie ahead of the loop.
    if (advancing_) {
        s.fresh = true;
        fresh_.push_back(i);
    }
    ++activeCount_;
    return i;
}

// The generation rises at once, so ids stop resolving even though the slot's contents may be
// released later. Children die with their sequence but leave activeCount_ alone, because Adopt
// already took them out of it.
void TweenManager::KillSlot(uint32_t i) {
    Slot& s = slots_[i];
    if (!s.live) return;
    s.live = false;
    s.playing = false;
    ++s.generation;
    if (s.parent == kNone) {
        WY_ASSERT(activeCount_ > 0, "more top-level tweens killed than were made");
        --activeCount_;
    }
    if (s.kind == TweenKind::Sequence)
        for (const Item& item : cold_[i]->items)
            if (item.slot != kNone) KillSlot(item.slot);
    // A callback of this tween may be further up the stack, so its Cold and its index stay
    // reserved until the last Busy ends.
    if (busy_ > 0)
        pendingRelease_.push_back(i);
    else
        Release(i);
}

void TweenManager::Release(uint32_t i) {
    WY_ASSERT(!slots_[i].live, "a live tween slot was released");
    WY_ASSERT(busy_ == 0, "a tween slot was released while a callback could still run from it");
    Cold& cold = *cold_[i];
    // The slot is emptied and listed as free before the old contents are destroyed at the end of
    // the scope, so a destructor that creates a tween can take this very index without harm.
    Cold old = std::move(cold);
    cold = Cold{};
    slots_[i].target = nullptr;
    free_.push_back(i);
    // `old` goes last: a captured object's destructor may itself touch tweens.
}

void TweenManager::FlushReleases() {
    while (!pendingRelease_.empty()) {
        std::vector<uint32_t> batch;
        // Destroying a captured object may kill further tweens and append to pendingRelease_.
        // Swapping the list out keeps this iteration valid, and the outer loop picks up whatever
        // was added.
        batch.swap(pendingRelease_);
        for (uint32_t i : batch) Release(i);
    }
}

// The climb ends because Adopt refuses to make a sequence its own descendant.
uint32_t TweenManager::Root(uint32_t i) const {
    while (slots_[i].parent != kNone) i = slots_[i].parent;
    return i;
}

// One dead owner or link anywhere inside a sequence fails the whole of it, and Step then kills the
// root together with its children.
bool TweenManager::TargetsAlive(uint32_t i) const {
    const Slot& s = slots_[i];
    if (!Resolves(s.owner) || !Resolves(s.link)) return false;
    if (s.kind == TweenKind::Sequence)
        for (const Item& item : cold_[i]->items)
            if (item.slot != kNone && !TargetsAlive(item.slot)) return false;
    return true;
}

// Returns whether the tween outlived the callback; on false the caller must stop using the slot. A
// Busy has to be held, so that a kill inside the callback leaves this Cold in place until run()
// returns.
bool TweenManager::Fire(uint32_t i, uint32_t generation, std::function<void()> Cold::*callback) {
    Cold& cold = *cold_[i];
    if (!(cold.*callback)) return Alive(i, generation);
    // Moved out while it runs, so it may replace itself or kill its tween safely.
    std::function<void()> run = std::move(cold.*callback);
    cold.*callback = nullptr;
    run();
    if (!Alive(i, generation)) return false;
    if (!(cold.*callback)) cold.*callback = std::move(run);
    return true;
}

// Playing time over all loops, without the delay: 0.5 s with 3 loops gives 1.5. Zero duration is
// tested first, so an endless tween of no length totals 0 and finishes instead of running forever.
double TweenManager::Total(const Slot& s) {
    if (s.duration <= 0.f) return 0.0;
    if (s.loops < 0) return std::numeric_limits<double>::infinity();
    return double(s.duration) * s.loops;
}

// ---- Frame ----

void TweenManager::Advance(float dt) {
    if (advancing_) return;  // a callback cannot advance the world a second time
    // Written as a negation so that NaN becomes 0 as well as negative steps.
    if (!(dt > 0.f)) dt = 0.f;
    // Held across the whole pass, so the index of a tween killed in this frame is not handed out
    // again before the loop ends.
    Busy busy(*this);
    advancing_ = true;
    const uint32_t count = uint32_t(slots_.size());
    for (uint32_t i = 0; i < count; ++i) {
        const Slot& s = slots_[i];
        // Children are skipped here because their sequence drives them; stepping them too would
        // move them twice per frame.
        if (!s.live || !s.playing || s.completed || s.fresh || s.parent != kNone) continue;
        Step(i, dt);
    }
    for (uint32_t i : fresh_) slots_[i].fresh = false;
    fresh_.clear();
    advancing_ = false;
}

// Callbacks run from here may grow the pool, so no Slot reference is kept across one.
void TweenManager::Step(uint32_t i, float dt) {
    // Noted before any user code runs, to be compared after each callback.
    const uint32_t generation = slots_[i].generation;
    if (!TargetsAlive(i)) {
        KillSlot(i);
        return;
    }
    if (Slot& s = slots_[i]; s.delayLeft > 0.f) {
        s.delayLeft -= dt;
        if (s.delayLeft > 0.f) return;
        // With 0.010 s of delay left and a 0.016 s frame, delayLeft becomes -0.006 and the tween
        // plays 0.006 s now, so delays do not round up to whole frames.
        dt = -s.delayLeft;  // the rest of the frame plays
        s.delayLeft = 0.f;
    }
    if (!slots_[i].begun) {
        if (!Begin(i, generation, true)) return;
        // OnStart may have paused or completed the tween, in which case this frame adds no time to
        // it.
        if (!slots_[i].playing || slots_[i].completed) return;
    }
    Slot& s = slots_[i];
    const double total = Total(s);
    s.position += dt;
    // An endless tween has an infinite total, so this stays false for it.
    const bool done = s.position >= total;
    if (done) s.position = total;
    if (!Render(i, s.position, true)) return;
    if (slots_[i].hasUpdate && !Fire(i, generation, &Cold::onUpdate)) return;
    const Slot& after = slots_[i];
    // The update callback may have paused, completed or restarted the tween, so the end is
    // confirmed again before finishing. After a restart the position is back at 0 and OnComplete
    // must not fire.
    if (done && after.playing && !after.completed && after.position >= total) Finish(i, generation);
}

// captured and begun are separate: Restart and Rewind clear begun alone, so a replay fires OnStart
// again but reuses the first start and end values. events is false when a sequence is moved
// backward, and OnStart is then skipped.
bool TweenManager::Begin(uint32_t i, uint32_t generation, bool events) {
    if (!slots_[i].captured) {
        Capture(i);
        if (!Alive(i, generation)) return false;
        slots_[i].captured = true;
    }
    // Set before OnStart runs, so a Complete called from inside it does not begin the tween a
    // second time.
    slots_[i].begun = true;
    if (events) return Fire(i, generation, &Cold::onStart);
    return true;
}

// The flags are set before the callback, so calling Complete from OnComplete does nothing. If
// OnComplete restarts the tween, completed is false again and the automatic kill is skipped.
void TweenManager::Finish(uint32_t i, uint32_t generation) {
    slots_[i].completed = true;
    slots_[i].playing = false;
    if (!Fire(i, generation, &Cold::onComplete)) return;
    const Slot& s = slots_[i];
    if (s.autoKill && s.completed) KillSlot(i);
}

// Reads the present value once and fixes from and to. The scope around the first switch ends its
// Slot reference before the custom getter runs, since user code may grow the pool.
void TweenManager::Capture(uint32_t i) {
    Vec4 current(0.f);
    Quat rotation(1.f, 0.f, 0.f, 0.f);
    {
        const Slot& s = slots_[i];
        auto* transform = static_cast<Transform*>(s.target);
        switch (s.kind) {
            case TweenKind::Position:
                current = Vec4(transform->position(), 0.f);
                break;
            case TweenKind::LocalPosition:
            case TweenKind::Shake:
                current = Vec4(transform->localPosition(), 0.f);
                break;
            case TweenKind::LocalY:
                // A height travels in the x component, which Apply reads back for LocalY.
                current.x = transform->localPosition().y;
                break;
            case TweenKind::Scale:
                current = Vec4(transform->localScale(), 0.f);
                break;
            case TweenKind::Rotation:
                rotation = glm::normalize(transform->rotation());
                break;
            case TweenKind::LocalRotation:
                rotation = glm::normalize(transform->localRotation());
                break;
            case TweenKind::Accessor:
                current = s.read(s.target, s.param);
                break;
            case TweenKind::Custom:
                break;
            case TweenKind::Sequence:
                return;
        }
    }
    // A custom tween without a getter starts from zero.
    if (slots_[i].kind == TweenKind::Custom && cold_[i]->get) current = cold_[i]->get();

    Slot& s = slots_[i];
    switch (s.kind) {
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            // Relative Euler turns stay as angles because a quaternion cannot hold more than one
            // turn: from 30 degrees, an end of 720 gives 750 and spins twice.
            if (s.relative && s.eulerEnd) {
                s.eulerMode = true;
                Vec3 angles = math::EulerAngles(rotation);
                s.from = Vec4(angles, 0.f);
                s.to = Vec4(angles + Vec3(s.end), 0.f);
                break;
            }
            s.eulerMode = false;
            Quat target = s.eulerEnd ? math::Euler(Vec3(s.end)) : glm::normalize(ToQuat(s.end));
            if (s.relative) target = glm::normalize(rotation * target);
            if (glm::dot(rotation, target) < 0.f) target = -target;  // the short way round
            s.from = ToVec4(rotation);
            s.to = ToVec4(target);
            // The turn that takes the start to the target, stored as an axis and an angle so Apply
            // can play any fraction or multiple of it.
            Quat delta = target * glm::inverse(rotation);
            // Rounding can push w just past 1, which would make acos return NaN. For a 90 degree
            // turn w and sinHalf are both about 0.707 and the angle comes out near 1.571 radians.
            float w = std::clamp(delta.w, -1.f, 1.f);
            float sinHalf = std::sqrt(std::max(0.f, 1.f - w * w));
            // With almost no rotation there is no axis to divide out, so any axis with angle 0
            // will do.
            if (sinHalf < 1e-6f)
                s.axisAngle = Vec4(0.f, 1.f, 0.f, 0.f);
            else
                s.axisAngle =
                    Vec4(delta.x / sinHalf, delta.y / sinHalf, delta.z / sinHalf, 2.f * std::acos(w));
            break;
        }
        case TweenKind::Shake: {
            s.from = s.to = current;
            Cold& cold = *cold_[i];
            // A vibrato of 10 over 0.5 s gives 5 waypoints. The minimum of 2 leaves one real swing
            // plus the last point, which the loop below leaves at zero so that the shake ends at
            // rest.
            const int count = std::max(2, int(float(cold.vibrato) * s.duration));
            cold.waypoints.assign(size_t(count), Vec3(0.f));
            Vec3 dir = Random::onUnitSphere();
            for (int k = 0; k < count - 1; ++k) {
                if (k > 0) dir = Deviate(-dir, cold.randomness);  // each shake swings back across
                // With 5 waypoints and fadeOut the four swings scale by 1, 0.75, 0.5 and 0.25.
                float fade = cold.fadeOut ? float(count - 1 - k) / float(count - 1) : 1.f;
                cold.waypoints[size_t(k)] = dir * cold.strength * fade;
            }
            break;
        }
        default:
            s.from = current;
            s.to = s.relative ? current + s.end : s.end;
            break;
    }
}

// Splits a position into a loop number and a fraction. With a duration of 2, position 3.5 is loop
// 1 at 0.75, which Yoyo mirrors to 0.25 before easing. The loop number is passed on for
// Incremental alone; other types report 0.
TweenManager::Progress TweenManager::ProgressAt(const Slot& s, double position) const {
    double k, t;
    if (s.duration <= 0.f || (s.loops >= 0 && position >= Total(s))) {
        k = double(std::max(s.loops, 1) - 1);
        t = 1.0;  // the end, whatever the division below would round to
    } else {
        double loops = position / s.duration;
        k = std::floor(loops);
        t = loops - k;
    }
    const bool backward = s.loopType == LoopType::Yoyo && (int64_t(k) & 1) != 0;
    return {s.loopType == LoopType::Incremental ? k : 0.0, EaseAt(s.ease, float(backward ? 1.0 - t : t))};
}

// False means the tween died while being rendered, which a user's setter can cause.
bool TweenManager::Render(uint32_t i, double position, bool events) {
    if (slots_[i].kind == TweenKind::Sequence) return DriveSequence(i, position, events);
    const uint32_t generation = slots_[i].generation;
    Apply(i, ProgressAt(slots_[i], position));
    return Alive(i, generation);
}

void TweenManager::Apply(uint32_t i, const Progress& p) {
    const Slot& s = slots_[i];
    auto* transform = static_cast<Transform*>(s.target);
    switch (s.kind) {
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            Quat q;
            if (s.eulerMode) {
                Vec3 low(s.from), high(s.to);
                if (p.loop != 0.0) {
                    // Incremental loops shift both ends by whole changes: from 0 to 90 degrees,
                    // loop 5 starts at 450, wrapped to 90, and runs to 180.
                    Vec3 change = high - low;
                    for (int a = 0; a < 3; ++a)  // wrapped, so a turn that runs for hours keeps its precision
                        low[a] = float(std::fmod(double(s.from[a]) + double(change[a]) * p.loop, 360.0));
                    high = low + change;
                }
                q = math::Euler(Mix(low, high, p.eased));
            } else {
                // Whole loops and the eased part add up to one multiple of the captured turn.
                // Exactly 0 and 1 return the stored quaternions, free of rounding.
                double amount = p.loop + double(p.eased);
                if (amount == 0.0)
                    q = ToQuat(s.from);
                else if (amount == 1.0)
                    q = ToQuat(s.to);
                else
                    q = glm::angleAxis(float(std::fmod(double(s.axisAngle.w) * amount, kFourPi)),
                                       Vec3(s.axisAngle)) *
                        ToQuat(s.from);
            }
            if (s.kind == TweenKind::Rotation)
                transform->SetRotation(q);
            else
                transform->SetLocalRotation(q);
            return;
        }
        case TweenKind::Shake: {
            const Cold& cold = *cold_[i];
            const std::vector<Vec3>& points = cold.waypoints;
            Vec3 offset(0.f);
            if (!points.empty()) {
                // With 5 points and progress 0.5, f is 2.5: segment 2, half way from points[1] to
                // points[2]. At progress 1 the segment is held at 4 with local 1, landing on the
                // final zero offset.
                float f = std::clamp(p.eased, 0.f, 1.f) * float(points.size());
                size_t segment = std::min(size_t(f), points.size() - 1);
                float local = std::clamp(f - float(segment), 0.f, 1.f);
                offset = Mix(segment == 0 ? Vec3(0.f) : points[segment - 1], points[segment], local);
                if (cold.snapping) offset = glm::round(offset);
            }
            // Built from the captured position, not the current one, so offsets do not pile up
            // from frame to frame.
            transform->SetLocalPosition(Vec3(s.from) + offset);
            return;
        }
        case TweenKind::Sequence:
            return;
        default:
            break;
    }

    Vec4 v;
    if (p.loop == 0.0) {
        v = Mix(s.from, s.to, p.eased);
    } else {
        // From 0 to 10 in loop 2 at 0.5, low is 20 and the result 25.
        Vec4 change = s.to - s.from;
        Vec4 low = s.from + change * float(p.loop);
        v = Mix(low, low + change, p.eased);
    }
    switch (s.kind) {
        case TweenKind::Position:
            transform->SetPosition(Vec3(v));
            break;
        case TweenKind::LocalPosition:
            transform->SetLocalPosition(Vec3(v));
            break;
        case TweenKind::LocalY: {
            // The other two axes are read fresh on every write, so something else may move them
            // meanwhile.
            Vec3 local = transform->localPosition();
            local.y = v.x;
            transform->SetLocalPosition(local);
            break;
        }
        case TweenKind::Scale:
            transform->SetLocalScale(Vec3(v));
            break;
        case TweenKind::Accessor:
            s.write(s.target, s.param, v);
            break;
        case TweenKind::Custom:
            if (const auto& set = cold_[i]->set) set(v);
            break;
        default:
            break;
    }
}

// ---- Sequences ----

bool TweenManager::DriveSequence(uint32_t i, double position, bool events) {
    // Length, loop type and position are worked out before anything is driven; after that the slot
    // is reached by index, because callbacks may move it.
    const Slot& s = slots_[i];
    const float length = s.duration;
    const bool yoyo = s.loopType == LoopType::Yoyo;
    auto backward = [yoyo](int64_t k) { return yoyo && (k & 1) != 0; };

    int64_t loop;
    float time;
    if (length <= 0.f) {
        loop = std::max(s.loops, 1) - 1;
        time = 0.f;
    } else {
        // With length 2 and Yoyo, position 2.5 is loop 1 at 0.5, played backward at time 1.5.
        double k = std::floor(position / length);
        double t = position - k * length;
        // At the very end the division gives one loop too many: 3 loops of 2 s at position 6 give
        // k = 3, which becomes loop 2 at its full length.
        if (s.loops >= 0 && k >= s.loops) {
            k = double(s.loops - 1);
            t = length;
        }
        loop = int64_t(k);
        time = float(std::clamp(t, 0.0, double(length)));
    }
    if (backward(loop)) time = length - time;

    // A frame far longer than the timeline skips whole loops instead of replaying each.
    if (loop - slots_[i].loop > 64) slots_[i].loop = loop - (yoyo ? 2 : 1);
    // Each loop crossed in this frame is first driven to its own end, so items and callbacks near
    // the boundary are not missed. A yoyo just turns round there, while other types rewind and
    // start over.
    while (slots_[i].loop < loop) {
        const int64_t k = slots_[i].loop;
        if (!DriveTimeline(i, backward(k) ? 0.f : length, events)) return false;
        ++slots_[i].loop;
        if (!yoyo) Rewind(i);
    }
    // Only an enclosing yoyo sequence plays a sequence backward across its loops.
    while (slots_[i].loop > loop) {
        // Goes back to where loop k began, then enters the previous loop at its end. For a
        // sequence without yoyo that means jumping from time 0 to the full length.
        const int64_t k = slots_[i].loop;
        if (!DriveTimeline(i, backward(k) ? length : 0.f, false)) return false;
        --slots_[i].loop;
        if (!yoyo && !DriveTimeline(i, length, false)) return false;
    }
    return DriveTimeline(i, time, events);
}

// Forward, items are driven in start order so a later tween starts from what an earlier one left;
// backward, in reverse, so the earliest tween's values win.
bool TweenManager::DriveTimeline(uint32_t i, float time, bool events) {
    // Moves the playhead to time and brings along the items it touches. Returns false as soon as
    // the sequence is found dead, and callers must then stop.
    const uint32_t generation = slots_[i].generation;
    const float from = slots_[i].playhead;
    slots_[i].playhead = time;
    std::vector<Item>& items = cold_[i]->items;  // fixed once the sequence has started
    if (time >= from) {
        for (size_t k = 0; k < items.size(); ++k) {
            float local = time - items[k].start;
            // Items are sorted by start, so nothing after this one has begun either. An item
            // starting exactly at time still runs, which lets a callback at the very end fire.
            if (local < 0.f) break;
            local = std::min(local, items[k].length);
            // An item already at its end is not written again, so it does not fight a later tween
            // on the same target.
            if (items[k].reached == local) continue;
            const float before = items[k].reached;
            items[k].reached = local;
            if (items[k].slot != kNone) {
                if (!DriveChild(i, generation, items[k], local, events)) return false;
                // Fires on the crossing alone: with length 1, moving from 0.9 to 1 completes the
                // child, and afterwards the check above skips it. An item not yet entered has a
                // negative reached, so even a child of zero length completes once.
                if (events && local >= items[k].length && before < items[k].length &&
                    !Fire(items[k].slot, slots_[items[k].slot].generation, &Cold::onComplete))
                    return false;
                continue;
            }
            if (before >= 0.f || !events || !items[k].callback) continue;
            // Moved out while it runs, as in Fire, and put back for the next loop if the sequence
            // survives.
            std::function<void()> run = std::move(items[k].callback);
            items[k].callback = nullptr;
            run();
            if (!Alive(i, generation)) return false;
            items[k].callback = std::move(run);
        }
    } else {
        for (size_t k = items.size(); k-- > 0;) {
            Item& item = items[k];
            const float local = time - item.start;
            if (item.slot == kNone) {
                if (local <= 0.f) item.reached = -1.f;  // fires again on the next pass forward
                continue;
            }
            if (item.reached < 0.f) continue;
            // Going back past an item's start holds it at local time 0, which restores its start
            // values.
            const float clamped = std::clamp(local, 0.f, item.length);
            if (clamped == item.reached) continue;
            item.reached = clamped;
            if (!DriveChild(i, generation, item, clamped, false)) return false;
        }
    }
    return true;
}

// The item's local time is the child's position across all the child's loops, because the item
// length was taken from Total. The result reports on the parent sequence, which any callback here
// may have killed.
bool TweenManager::DriveChild(uint32_t sequence, uint32_t generation, Item& item, float local, bool events) {
    const uint32_t c = item.slot;
    const uint32_t childGeneration = slots_[c].generation;
    if (!slots_[c].begun && !Begin(c, childGeneration, events)) return false;
    slots_[c].position = local;
    if (!Render(c, local, events)) return false;
    if (events && slots_[c].hasUpdate && !Fire(c, childGeneration, &Cold::onUpdate)) return false;
    return Alive(sequence, generation);
}

// Returns the entered children to their start values, in reverse so the earliest tween on a shared
// target has the last word. Clearing begun makes OnStart fire again on the next pass, while
// captured stays set so every loop runs between the same values.
void TweenManager::Rewind(uint32_t i) {
    std::vector<Item>& items = cold_[i]->items;
    for (size_t k = items.size(); k-- > 0;) {
        Item& item = items[k];
        if (item.slot != kNone && item.reached >= 0.f) {
            const uint32_t c = item.slot;
            if (slots_[c].kind == TweenKind::Sequence) {
                Rewind(c);
                slots_[c].loop = 0;
            } else {
                Apply(c, ProgressAt(slots_[c], 0.0));
            }
            slots_[c].position = 0.0;
            slots_[c].begun = false;
        }
        item.reached = -1.f;
    }
    slots_[i].playhead = 0.f;
}

void TweenManager::AddItem(uint32_t sequence, Item item) {
    std::vector<Item>& items = cold_[sequence]->items;
    // upper_bound places an item after those with an equal start, so ties keep the order in which
    // they were added.
    auto at = std::upper_bound(items.begin(), items.end(), item.start,
                               [](float t, const Item& other) { return t < other.start; });
    items.insert(at, std::move(item));
}

// Moves a tween that has not played under a sequence. All refusals come before the first change,
// so a false result leaves both untouched.
bool TweenManager::Adopt(uint32_t sequence, const TweenId& childId, float at) {
    Slot* child = Live(childId);
    if (!child) return false;
    if (child->parent != kNone || child->begun || child->captured || child->position > 0.0) {
        Log::ErrorOnce("tween.adopt.started", "tween: only a tween that has not played can join a sequence");
        return false;
    }
    for (uint32_t up = sequence; up != kNone; up = slots_[up].parent) {
        if (up == childId.slot) {
            Log::ErrorOnce("tween.adopt.cycle", "tween: a sequence cannot contain itself");
            return false;
        }
    }
    const uint32_t c = childId.slot;
    child->parent = sequence;
    // The child is no longer top-level, and KillSlot will not count it down again.
    --activeCount_;
    if (child->loops < 0) child->loops = 1;  // a sequence must end
    Item item;
    // The delay becomes part of the start, then is cleared so it is not waited twice. At 2 with
    // delay 0.5, duration 1 and 2 loops, the item starts at 2.5, lasts 2 and stretches the
    // sequence to at least 4.5.
    item.start = at + child->delay;
    item.length = float(Total(*child));
    item.slot = c;
    child->delay = child->delayLeft = 0.f;
    Slot& s = slots_[sequence];
    s.duration = std::max(s.duration, item.start + item.length);
    AddItem(sequence, std::move(item));
    return true;
}

// ---- Building ----

TweenId TweenManager::Create(TweenRequest request) {
    // Allocate leaves the slot playing, so no Play call is needed: the tween starts with a later
    // Advance, and settings made before then apply from its first frame.
    const uint32_t i = Allocate();
    Slot& s = slots_[i];
    s.kind = request.kind;
    s.target = request.target;
    s.owner = request.owner;
    s.end = request.end;
    s.eulerEnd = request.eulerEnd;
    s.duration = request.duration > 0.f ? request.duration : 0.f;  // NaN too
    s.param = request.param;
    s.read = request.read;
    s.write = request.write;
    if (s.kind == TweenKind::Shake) s.ease = Ease::Linear;  // the fade already shapes a shake
    Cold& cold = *cold_[i];
    cold.get = std::move(request.get);
    cold.set = std::move(request.set);
    cold.strength = request.strength;
    cold.vibrato = request.vibrato;
    cold.randomness = std::clamp(request.randomness, 0.f, 180.f);
    cold.snapping = request.snapping;
    cold.fadeOut = request.fadeOut;
    return IdOf(i);
}

TweenId TweenManager::CreateSequence() {
    const uint32_t i = Allocate();
    slots_[i].kind = TweenKind::Sequence;
    slots_[i].ease = Ease::Linear;
    return IdOf(i);
}

// Sequences are refused because DriveSequence runs their clock without easing; children keep their
// own.
void TweenManager::SetEase(const TweenId& id, Ease ease) {
    if (Slot* s = Live(id); s && s->kind != TweenKind::Sequence) s->ease = ease;
}

// A child is refused since its delay is already built into its place on the timeline. Once the
// tween has begun, a new delay waits for the next Restart.
void TweenManager::SetDelay(const TweenId& id, float seconds) {
    Slot* s = Live(id);
    if (!s || s->parent != kNone) return;
    s->delay = seconds > 0.f ? seconds : 0.f;
    if (!s->begun) s->delayLeft = s->delay;
}

// Counts of 0 and 1 both play once, and any negative count means endless. Children are refused
// because the length of their item was fixed from the loop count at adoption.
void TweenManager::SetLoops(const TweenId& id, int count, LoopType type) {
    Slot* s = Live(id);
    if (!s || s->parent != kNone) return;
    s->loops = count < 0 ? -1 : std::max(count, 1);
    s->loopType = type;
}

// Read during Capture, so it has no effect once the start values have been taken.
void TweenManager::SetRelative(const TweenId& id, bool relative) {
    if (Slot* s = Live(id)) s->relative = relative;
}

// Finish reads this after OnComplete, so even that callback can still change it.
void TweenManager::SetAutoKill(const TweenId& id, bool autoKill) {
    if (Slot* s = Live(id)) s->autoKill = autoKill;
}

// Works alongside the owner set at creation: the death of either one ends the tween.
void TweenManager::LinkTo(const TweenId& id, Handle owner) {
    if (Slot* s = Live(id)) s->link = owner;
}

void TweenManager::SetOnComplete(const TweenId& id, std::function<void()> callback) {
    if (Live(id)) cold_[id.slot]->onComplete = std::move(callback);
}

void TweenManager::SetOnUpdate(const TweenId& id, std::function<void()> callback) {
    if (Slot* s = Live(id)) {
        // Mirrored in the Slot so that the per-frame path can skip the Fire call when there is no
        // callback.
        s->hasUpdate = bool(callback);
        cold_[id.slot]->onUpdate = std::move(callback);
    }
}

void TweenManager::SetOnStart(const TweenId& id, std::function<void()> callback) {
    if (Live(id)) cold_[id.slot]->onStart = std::move(callback);
}

// ---- Controls ----

void TweenManager::Play(const TweenId& id) {
    // A completed tween stays stopped here and needs Restart. Children are ignored because the
    // root's state governs them.
    if (Slot* s = Live(id); s && s->parent == kNone && !s->completed) s->playing = true;
}

void TweenManager::Pause(const TweenId& id) {
    if (Slot* s = Live(id); s && s->parent == kNone) s->playing = false;
}

// Puts the start values back immediately, not at the next Advance, then waits the delay again and
// plays even if the tween was paused.
void TweenManager::Restart(const TweenId& id) {
    Busy busy(*this);
    Slot* s = Live(id);
    if (!s || s->parent != kNone) return;
    const uint32_t i = id.slot;
    if (!TargetsAlive(i)) {
        KillSlot(i);
        return;
    }
    // Before the first capture nothing has been written, so there is nothing to put back.
    if (s->captured) {
        if (s->kind == TweenKind::Sequence) {
            Rewind(i);
            slots_[i].loop = 0;
        } else {
            Apply(i, ProgressAt(*s, 0.0));
        }
        // A custom setter may have killed the tween or grown the pool, so it is checked and then
        // fetched afresh.
        if (!Alive(i, id.generation)) return;
    }
    Slot& t = slots_[i];
    t.position = 0.0;
    t.delayLeft = t.delay;
    t.completed = false;
    t.playing = true;
    t.begun = false;
}

// Jumps to the end, skipping the delay. A tween that has not begun is begun first, because Render
// needs its captured values; a sequence fires its children's callbacks on the way.
void TweenManager::Complete(const TweenId& id) {
    Busy busy(*this);
    Slot* s = Live(id);
    if (!s || s->parent != kNone || s->completed) return;
    if (s->loops < 0 && s->duration > 0.f) return;  // a tween that loops forever has no end to go to
    const uint32_t i = id.slot;
    if (!TargetsAlive(i)) {
        KillSlot(i);
        return;
    }
    slots_[i].delayLeft = 0.f;
    if (!slots_[i].begun && !Begin(i, id.generation, true)) return;
    if (slots_[i].completed) return;  // its OnStart completed it already
    Slot& t = slots_[i];
    t.position = Total(t);
    if (!Render(i, t.position, true)) return;
    Finish(i, id.generation);
}

void TweenManager::Kill(const TweenId& id, bool complete) {
    Busy busy(*this);
    const Slot* s = Live(id);
    if (!s || s->parent != kNone) return;
    if (complete) Complete(id);
    // Completing may already have killed the tween through autoKill or a callback, so the id is
    // checked again.
    if (Live(id)) KillSlot(id.slot);
}

void TweenManager::KillAll() {
    Busy busy(*this);
    // Killing the roots is enough, since KillSlot takes the children along. No completion
    // callbacks fire.
    for (uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].live && slots_[i].parent == kNone) KillSlot(i);
}

bool TweenManager::IsActive(const TweenId& id) const {
    // Asks about the root, so a child counts as inactive once anything in its sequence has lost
    // its target, even before Step gets to kill it.
    return Live(id) && TargetsAlive(Root(id.slot));
}

// A child's own playing flag says nothing about being paused; the root's does.
bool TweenManager::IsPlaying(const TweenId& id) const {
    if (!Live(id)) return false;
    const uint32_t root = Root(id.slot);
    const Slot& r = slots_[root];
    return r.playing && !r.completed && TargetsAlive(root);
}

float TweenManager::Elapsed(const TweenId& id, bool includeLoops) const {
    const Slot* s = Live(id);
    if (!s) return 0.f;
    if (includeLoops || s->duration <= 0.f) return float(s->position);
    double k = std::floor(s->position / s->duration);
    // Keeps the end from reading as 0: duration 2 with 3 loops at position 6 gives 2, while
    // position 5 gives 1.
    if (s->loops >= 0 && k >= s->loops) k = double(s->loops - 1);
    return float(s->position - k * s->duration);
}

// With loops included, an endless tween of nonzero duration reports infinity.
float TweenManager::Duration(const TweenId& id, bool includeLoops) const {
    const Slot* s = Live(id);
    if (!s) return 0.f;
    return includeLoops ? float(Total(*s)) : s->duration;
}

// ---- Sequence building: only before the sequence first plays ----

namespace {
// Callers pass captured, which Restart leaves set, so a sequence stays locked even after it is
// restarted.
bool Locked(bool started) {
    if (started)
        Log::ErrorOnce("tween.sequence.locked", "tween: a sequence cannot change once it has started");
    return started;
}
}  // namespace

void TweenManager::Append(const TweenId& sequence, const TweenId& child) {
    Slot* s = Live(sequence);
    if (!s || s->kind != TweenKind::Sequence || Locked(s->captured)) return;
    // Read before Adopt, which lengthens the sequence. It is the moment before the child's own
    // delay, so a later Join lines up with the slot and not with the delayed start.
    const float at = s->duration;
    if (Adopt(sequence.slot, child, at)) cold_[sequence.slot]->lastStart = at;
}

// Leaves lastStart alone, so several joins in a row all line up with the same item.
void TweenManager::Join(const TweenId& sequence, const TweenId& child) {
    Slot* s = Live(sequence);
    if (!s || s->kind != TweenKind::Sequence || Locked(s->captured)) return;
    Adopt(sequence.slot, child, cold_[sequence.slot]->lastStart);
}

void TweenManager::Insert(const TweenId& sequence, float time, const TweenId& child) {
    Slot* s = Live(sequence);
    if (!s || s->kind != TweenKind::Sequence || Locked(s->captured)) return;
    const float at = time > 0.f ? time : 0.f;
    if (Adopt(sequence.slot, child, at)) cold_[sequence.slot]->lastStart = at;
}

void TweenManager::AppendInterval(const TweenId& sequence, float seconds) {
    Slot* s = Live(sequence);
    if (!s || s->kind != TweenKind::Sequence || Locked(s->captured)) return;
    // Marks the start of the gap: after 2 s of content and a 1 s interval, Append starts at 3 but
    // Join starts at 2.
    cold_[sequence.slot]->lastStart = s->duration;
    s->duration += seconds > 0.f ? seconds : 0.f;
}

void TweenManager::AppendCallback(const TweenId& sequence, std::function<void()> callback) {
    Slot* s = Live(sequence);
    if (!s || s->kind != TweenKind::Sequence || Locked(s->captured)) return;
    InsertCallback(sequence, s->duration, std::move(callback));
}

// A callback past the current end stretches the sequence up to it, as otherwise the playhead would
// stop short. Negative and NaN times become 0.
void TweenManager::InsertCallback(const TweenId& sequence, float time, std::function<void()> callback) {
    Slot* s = Live(sequence);
    if (!s || s->kind != TweenKind::Sequence || Locked(s->captured)) return;
    Item item;
    item.start = time > 0.f ? time : 0.f;
    item.callback = std::move(callback);
    s->duration = std::max(s->duration, item.start);
    cold_[sequence.slot]->lastStart = item.start;
    AddItem(sequence.slot, std::move(item));
}

}  // namespace wy
