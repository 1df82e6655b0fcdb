/*
 * Moves an object over a navigation mesh, by direct offsets or along a planned path. Every move
 * first makes sure the agent is attached to a surface and polygon, then slides from there and
 * writes the result to the transform. A destination becomes a corridor of polygons and a list of
 * corners; Update steers at the next corner, limits speed by acceleration and braking distance,
 * and trims the corridor after the move. The surface's version ties it together: when it changes,
 * the agent attaches again and plans a new path.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshRegistry.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace wy {
namespace {

// How far from its object an agent looks for the mesh, and a destination for its nearest mesh point.
const Vec3 kAttachExtents(1.f, 2.f, 1.f);
const Vec3 kDestinationExtents(4.f, 4.f, 4.f);
// Farther than this from where the agent left it, the object was moved by someone else.
constexpr float kMovedTolerance = 1e-3f;
// Corners nearer than this are reached.
constexpr float kCornerReached = 0.05f;
// Braking speed shrinks to zero along with the distance left, so a small remainder has to count as
// arrival.
constexpr float kArrived = 1e-3f;

// Length on the ground plane; path lengths and speeds here ignore height.
float Flat(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

std::string NavMeshAgent::Describe() const {
    return "NavMeshAgent \"" + transform()->Path() + "\"";
}

NavMeshSurface* NavMeshAgent::navMeshSurface() const {
    return surface_.get();
}

void NavMeshAgent::ReportOffMesh(const char* call, const char* what) const {
    // Keyed by this agent, so one agent stuck off the mesh says so once, not every frame.
    Log::ErrorOnce("nav-offmesh|" + std::to_string(handle().index) + "|" +
                       std::to_string(handle().generation) + "|" + call,
                   Describe() + ": " + call + " " + what);
}

// Cheap test that skips a new mesh search. It fails when the surface is gone, disabled or rebuilt,
// when the polygon is no longer valid, or when the object was moved from outside.
bool NavMeshAgent::StillAttached(const Vec3& at) const {
    NavMeshSurface* s = surface_.get();
    return s && s->isQueryable() && s->version() == surfaceVersion_ && s->query()->IsValid(poly_) &&
           glm::distance(at, position_) <= kMovedTolerance;
}

// Only samples the mesh: unlike Locate, it neither attaches the agent nor snaps the object.
bool NavMeshAgent::isOnNavMesh() const {
    Vec3 at = transform()->position();
    if (StillAttached(at)) return true;
    auto* registry = scene()->FindService<NavMeshRegistry>();
    NavMeshHit hit;
    return registry && registry->SamplePosition(at, kAttachExtents, hit);
}

bool NavMeshAgent::Locate() {
    Vec3 at = transform()->position();
    return StillAttached(at) || Attach(at);
}

// On success the object is snapped to the mesh point, and position_ keeps that same point for
// StillAttached to compare with. On failure the object stays where it is and the agent is
// detached.
bool NavMeshAgent::Attach(const Vec3& point) {
    auto* registry = scene()->FindService<NavMeshRegistry>();
    NavMeshHit hit;
    if (!registry || !registry->SamplePosition(point, kAttachExtents, hit)) {
        surface_.reset();
        poly_ = 0;
        return false;
    }
    surface_ = hit.surface;
    surfaceVersion_ = hit.surface->version();
    poly_ = hit.poly;
    position_ = hit.position;
    transform()->SetPosition(position_);
    return true;
}

// Needs an attached surface, so callers run Locate first.
bool NavMeshAgent::Slide(const Vec3& offset) {
    NavMeshSurface& surface = *surface_;
    // Steps short against the agent's size, so a slide follows the edge instead of cutting round corners.
    float maxStep = std::max(surface.agentRadius * 0.5f, surface.cellSize);
    // Works on copies, so a failed slide leaves the agent's position and polygon as they were.
    Vec3 pos = position_;
    NavPolyRef ref = poly_;
    if (!surface.query()->Slide(ref, pos, offset, maxStep)) return false;
    position_ = pos;
    poly_ = ref;
    transform()->SetPosition(position_);
    return true;
}

bool NavMeshAgent::Move(const Vec3& offset) {
    if (!Locate()) {
        ReportOffMesh("Move", "while off every navigation mesh");
        return false;
    }
    return Slide(offset);
}

// The path and velocity are dropped even when no mesh is found near the point.
bool NavMeshAgent::Warp(const Vec3& position) {
    ResetPath();
    velocity_ = Vec3(0.f);
    if (!Attach(position)) {
        ReportOffMesh("Warp", "to a point off every navigation mesh");
        return false;
    }
    return true;
}

// Leaves velocity_ and pathStatus_ alone, so Update still brakes a moving agent to a halt after
// its path is dropped.
void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    corridor_.clear();
    corners_.clear();
    remaining_ = 0.f;
}

bool NavMeshAgent::SetDestination(const Vec3& point) {
    if (!Locate()) {
        ReportOffMesh("SetDestination", "while off every navigation mesh");
        ResetPath();
        pathStatus_ = NavPathStatus::Invalid;
        return false;
    }
    destination_ = point;
    return Plan();
}

// Needs an attached agent. The corridor starts from the current polygon, and a Partial result
// counts as a path, one that ends at pathEnd_ rather than at the destination.
bool NavMeshAgent::Plan() {
    const NavQuery& query = *surface_->query();
    NavPolyRef endRef = 0;
    Vec3 end;
    NavPathStatus status = NavPathStatus::Invalid;
    if (query.FindNearest(destination_, kDestinationExtents, endRef, end))
        status = query.FindCorridor(poly_, position_, endRef, end, corridor_, pathEnd_);
    pathStatus_ = status;
    if (status == NavPathStatus::Invalid) {
        ResetPath();
        return false;
    }
    hasPath_ = true;
    // Remembered so that Update can tell when the corridor's polygons belong to an outdated mesh.
    pathSurface_ = surface_;
    pathVersion_ = surface_->version();
    FollowCorridor();
    // FollowCorridor may have dropped the path again, so the flag is returned rather than true.
    return hasPath_;
}

// Drops the polygons behind the agent and measures what is left.
void NavMeshAgent::FollowCorridor() {
    // Plan calls back into this method, so the corridor it finds must contain poly_ for the calls
    // to end.
    auto here = std::find(corridor_.begin(), corridor_.end(), poly_);
    if (here == corridor_.end()) {
        // Pushed off the planned polygons: plan again from here.
        Plan();
        return;
    }
    // Leaves poly_ at the front: a corridor of A, B, C with the agent on B becomes B, C.
    corridor_.erase(corridor_.begin(), here);
    const NavQuery& query = *surface_->query();
    if (!query.StraightPath(position_, pathEnd_, corridor_, corners_)) {
        ResetPath();
        pathStatus_ = NavPathStatus::Invalid;
        return;
    }
    // From (0, 0, 0) through corners (3, 0, 0) and (3, 2, 4) this gives 3 + 4 = 7, the climb not
    // counted.
    remaining_ = 0.f;
    Vec3 from = position_;
    for (const Vec3& c : corners_) {
        remaining_ += Flat(c - from);
        from = c;
    }
}

// Skips corners already reached. When all are that close it returns the last one, and without
// corners the agent's own position.
Vec3 NavMeshAgent::steeringTarget() const {
    for (const Vec3& c : corners_)
        if (Flat(c - position_) > kCornerReached) return c;
    return corners_.empty() ? position_ : corners_.back();
}

void NavMeshAgent::OnDisable() {
    ResetPath();
    velocity_ = Vec3(0.f);
}

void NavMeshAgent::Update() {
    // Without a path, updates go on until the remaining velocity is spent.
    if (!hasPath_ && velocity_ == Vec3(0.f)) return;
    float dt = Time::deltaTime();
    // Also keeps the division by dt below defined.
    if (dt <= 0.f) return;
    // The path is kept, so the agent can resume it once it is back on a mesh.
    if (!Locate()) {
        velocity_ = Vec3(0.f);
        return;
    }
    // The mesh under the path changed (a rebuilt tile, another surface): the old corridor means nothing.
    if (hasPath_ && (pathSurface_ != surface_ || pathVersion_ != surface_->version()))
        Plan();
    else if (hasPath_ && (corridor_.empty() || corridor_.front() != poly_))
        FollowCorridor();

    Vec3 desired(0.f);
    bool arrived = false;
    float toGo = remaining_ - stoppingDistance;
    bool steering = hasPath_ && !isStopped;
    if (steering) {
        if (toGo <= kArrived) {
            arrived = true;
        } else {
            Vec3 toward = steeringTarget() - position_;
            toward.y = 0.f;
            float len = Flat(toward);
            // Brakes so it comes to rest at the stopping distance rather than past it.
            float brake = std::sqrt(2.f * std::max(acceleration, 0.f) * toGo);
            // At the default speed 3.5 and acceleration 8, with 0.25 to go the brake limit is
            // sqrt(2 * 8 * 0.25) = 2, so 2 wins; with 1 to go it is 4, and speed wins.
            if (len > 0.f) desired = toward / len * std::min(speed, brake);
        }
    }
    Vec3 flatVelocity(velocity_.x, 0.f, velocity_.z);
    // When stopped or without a path desired is zero, so the same limit slows the agent: 8 * 0.02
    // = 0.16 per fixed step.
    flatVelocity = math::MoveTowards(flatVelocity, desired, std::max(acceleration, 0.f) * dt);
    if (arrived) flatVelocity = Vec3(0.f);
    Vec3 step = flatVelocity * dt;
    if (steering && !arrived) {
        float len = Flat(step);
        // Keeps one long step from passing the stopping point: a step of 0.07 with 0.05 to go is
        // scaled to 0.05.
        if (len > toGo) step *= toGo / len;
    }

    Vec3 before = position_;
    if (Flat(step) > 0.f && !Slide(step)) flatVelocity = Vec3(0.f);
    // Taken from the distance really covered, so an agent held up by an edge loses speed instead
    // of storing it up.
    velocity_ = arrived ? Vec3(0.f) : (position_ - before) / dt;

    // Unlike ResetPath this keeps remaining_, which still tells how far short of the path's end
    // the agent stopped.
    if (arrived) {
        hasPath_ = false;
        corridor_.clear();
        corners_.clear();
    } else if (hasPath_) {
        FollowCorridor();
    }

    // Faces the way the agent tries to go, not the way an edge deflects it. At 120 degrees per
    // second a 0.02 s step turns at most 2.4 degrees.
    if (updateRotation && Flat(flatVelocity) > 1e-4f) {
        Quat want = math::LookRotation(Vec3(flatVelocity.x, 0.f, flatVelocity.z));
        transform()->SetRotation(math::RotateTowards(transform()->rotation(), want, angularSpeed * dt));
    }
}

}  // namespace wy
