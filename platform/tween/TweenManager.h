#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"

namespace wy {

// One tween in one manager. A stale id (killed tween, reused slot, manager gone) resolves to nothing.
struct TweenId {
    uint32_t manager = 0;
    uint32_t managerGeneration = 0;
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator==(const TweenId&) const = default;
};

enum class TweenKind : uint8_t {
    Position,  // world position of a transform
    LocalPosition,
    LocalY,    // local height only
    Scale,     // local scale
    Rotation,  // world rotation
    LocalRotation,
    Shake,     // offsets around the local position it starts from
    Accessor,  // a value behind plain function pointers (colour, opacity, fill, blend shape)
    Custom,    // a value behind a getter and a setter the caller supplies
    Sequence,
};

// Reads or writes a value on a target the engine does not know; values travel as Vec4.
using TweenReadFn = Vec4 (*)(void* target, int param);
using TweenWriteFn = void (*)(void* target, int param, const Vec4& value);

// What a builder asks the manager for. Float values use x, Vec3 xyz, colours rgba in xyzw.
struct TweenRequest {
    TweenKind kind = TweenKind::Custom;
    void* target = nullptr;
    Handle owner;   // the tween dies with this object; index 0: bound to nothing
    Vec4 end{0.f};  // rotations: euler degrees in xyz when eulerEnd, else a quaternion as xyzw
    bool eulerEnd = false;
    float duration = 0.f;
    int param = 0;
    TweenReadFn read = nullptr;
    TweenWriteFn write = nullptr;
    std::function<Vec4()> get;
    std::function<void(const Vec4&)> set;
    // Shake only.
    Vec3 strength{0.f};
    int vibrato = 10;
    float randomness = 90.f;
    bool snapping = false;
    bool fadeOut = true;
};

// A tween made inside a tween callback first moves in the next Advance, so no list changes mid-walk.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void Advance(float dt);
    // Tweens and sequences it advances itself; a tween inside a sequence counts with its sequence.
    size_t ActiveCount() const { return activeCount_; }
    void KillAll();

    // The manager an id belongs to, if it still exists.
    static TweenManager* Find(const TweenId& id);

    // Builders and handles use these; game code goes through tween:: and Tween.
    TweenId Create(TweenRequest request);
    TweenId CreateSequence();

    void SetEase(const TweenId& id, Ease ease);
    void SetDelay(const TweenId& id, float seconds);
    void SetLoops(const TweenId& id, int count, LoopType type);
    void SetRelative(const TweenId& id, bool relative);
    void SetAutoKill(const TweenId& id, bool autoKill);
    void LinkTo(const TweenId& id, Handle owner);
    void SetOnComplete(const TweenId& id, std::function<void()> callback);
    void SetOnUpdate(const TweenId& id, std::function<void()> callback);
    void SetOnStart(const TweenId& id, std::function<void()> callback);

    void Play(const TweenId& id);
    void Pause(const TweenId& id);
    void Restart(const TweenId& id);
    void Kill(const TweenId& id, bool complete);
    void Complete(const TweenId& id);

    bool IsActive(const TweenId& id) const;
    bool IsPlaying(const TweenId& id) const;
    float Elapsed(const TweenId& id, bool includeLoops) const;
    float Duration(const TweenId& id, bool includeLoops) const;

    void Append(const TweenId& sequence, const TweenId& child);
    void Join(const TweenId& sequence, const TweenId& child);
    void Insert(const TweenId& sequence, float time, const TweenId& child);
    void AppendInterval(const TweenId& sequence, float seconds);
    void AppendCallback(const TweenId& sequence, std::function<void()> callback);
    void InsertCallback(const TweenId& sequence, float time, std::function<void()> callback);

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Read every frame: kept together and free of owning members.
    struct Slot {
        Vec4 from{0.f};       // captured when the tween starts
        Vec4 to{0.f};         // resolved end
        Vec4 end{0.f};        // as built: end value, or offset when relative
        Vec4 axisAngle{0.f};  // quaternion rotations: axis and angle (radians) from `from` to `to`
        void* target = nullptr;
        TweenReadFn read = nullptr;
        TweenWriteFn write = nullptr;
        double position = 0.0;  // seconds played since the start, across loops, delay excluded
        float duration = 0.f;   // one loop; a sequence's timeline length
        float delay = 0.f;
        float delayLeft = 0.f;
        float playhead = 0.f;  // sequences: timeline time last driven to
        int64_t loop = 0;      // sequences: loop last driven
        Handle owner;
        Handle link;
        int32_t loops = 1;  // -1: forever
        int32_t param = 0;
        uint32_t generation = 1;
        uint32_t parent = kNone;  // the sequence that owns it
        TweenKind kind = TweenKind::Custom;
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        bool live = false;
        bool playing = false;
        bool completed = false;
        bool captured = false;  // start values taken; kept across restarts
        bool begun = false;     // this run has started (after its delay)
        bool relative = false;
        bool eulerEnd = false;
        bool eulerMode = false;  // relative euler rotation: interpolated as angles, so it can pass 360
        bool autoKill = true;
        bool fresh = false;  // made during this Advance: waits for the next
        bool hasUpdate = false;
    };

    struct Item {
        float start = 0.f;
        float length = 0.f;
        uint32_t slot = kNone;  // kNone: a callback
        float reached = -1.f;   // local time last driven to in this run; below 0: not reached
        std::function<void()> callback;
    };

    // Rarely touched; heap-held so a running callback's storage never moves when the pool grows.
    struct Cold {
        std::function<void()> onComplete, onUpdate, onStart;
        std::function<Vec4()> get;
        std::function<void(const Vec4&)> set;
        std::vector<Vec3> waypoints;  // shake offsets, the last one zero
        Vec3 strength{0.f};
        int vibrato = 10;
        float randomness = 90.f;
        bool snapping = false;
        bool fadeOut = true;
        std::vector<Item> items;  // sequences, by start time
        float lastStart = 0.f;    // where Join places the next tween
    };

    struct Progress {
        double loop;  // whole loops to add (incremental loops only)
        float eased;
    };

    class Busy;

    Slot* Live(const TweenId& id);
    const Slot* Live(const TweenId& id) const;
    bool Alive(uint32_t i, uint32_t generation) const;
    TweenId IdOf(uint32_t i) const;
    uint32_t Allocate();
    void KillSlot(uint32_t i);
    void Release(uint32_t i);
    void FlushReleases();
    uint32_t Root(uint32_t i) const;
    bool TargetsAlive(uint32_t i) const;
    bool Fire(uint32_t i, uint32_t generation, std::function<void()> Cold::*callback);

    void Step(uint32_t i, float dt);
    bool Begin(uint32_t i, uint32_t generation, bool events);
    void Finish(uint32_t i, uint32_t generation);
    void Capture(uint32_t i);
    bool Render(uint32_t i, double position, bool events);
    void Apply(uint32_t i, const Progress& p);
    Progress ProgressAt(const Slot& s, double position) const;
    static double Total(const Slot& s);

    bool DriveSequence(uint32_t i, double position, bool events);
    bool DriveTimeline(uint32_t i, float time, bool events);
    bool DriveChild(uint32_t sequence, uint32_t generation, Item& item, float local, bool events);
    void Rewind(uint32_t i);
    void AddItem(uint32_t sequence, Item item);
    bool Adopt(uint32_t sequence, const TweenId& child, float at);

    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Cold>> cold_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pendingRelease_;
    std::vector<uint32_t> fresh_;
    size_t activeCount_ = 0;
    uint32_t registryIndex_ = 0;
    uint32_t registryGeneration_ = 0;
    int busy_ = 0;
    bool advancing_ = false;
};

}  // namespace wy
