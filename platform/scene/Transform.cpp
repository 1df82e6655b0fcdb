/*
 * Keeps a tree of local positions, rotations and scales and works out world values on demand. A
 * changed local value ends in MarkDirty, which flags the subtree, raises the version and tells
 * watchers; localToWorldMatrix later rebuilds the flagged matrices, parents first. World setters
 * convert their input into the parent's space and then take the same path. Reading a matrix also
 * reads its parent's, so a clean transform has clean ancestors, and that is what lets MarkDirty
 * stop at one already dirty.
 */
#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace wy {

void Transform::MarkDirty() {
    if (dirty_) return;  // a dirty transform's subtree is already dirty
    dirty_ = true;
    ++version_;
    if (watcher_) watcher_->TransformMoved(*this);
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    // Clearing the flag gets MarkDirty past its early return, so the version grows and the watcher
    // is told even if nobody has read the matrix since the last change.
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    // Normalising keeps rounding errors from building up over repeated Rotate calls, which would
    // otherwise distort the matrix made from this quaternion.
    localRotation_ = glm::normalize(q);
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

// The result refers to the cache, so its contents change when a later call rebuilds the matrix;
// copy it to keep a pose.
const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Translation, rotation and scale put together column by column, as their product comes out.
        Mat4 local = glm::mat4_cast(localRotation_);
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = Vec4(localPosition_, 1.f);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vec3 Transform::position() const {
    return Vec3(localToWorldMatrix()[3]);
}

// Multiplies the local rotations up the chain instead of taking them from the world matrix, so
// scale has no influence.
Quat Transform::rotation() const {
    Quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

// A plain product per axis that ignores rotations between levels: a local scale of 2 under a
// parent of 3 gives 6.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

Vec3 Transform::LocalPositionOf(const Vec3& world) const {
    return parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(world, 1.f)) : world;
}

Quat Transform::LocalRotationOf(const Quat& world) const {
    return parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(LocalPositionOf(p));
}

void Transform::SetRotation(const Quat& q) {
    SetLocalRotation(LocalRotationOf(q));
}

// Both from the parent as it stands, and the subtree told once.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    localPosition_ = LocalPositionOf(p);
    localRotation_ = glm::normalize(LocalRotationOf(q));
    dirty_ = false;
    MarkDirty();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 dir = worldPoint - position();
    // A target at the transform's own position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::Rotate(const Vec3& eulerDegrees) {
    // The new turn is multiplied on the right, so it is about the transform's own axes.
    SetLocalRotation(localRotation_ * math::Euler(eulerDegrees));
}

// Keeps the order of the remaining siblings and marks nothing dirty; SetParent does that
// afterwards.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // The world pose has to be read before detaching, because all three calls walk the old parent
    // chain.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    Scene* scene = gameObject()->scene();
    DetachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (scene) scene->OnActiveInHierarchyChanged(gameObject());
    if (worldPositionStays) {
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1.f);
        // World scale 2 under a parent scale of 4 gives local 0.5; under a parent scale of 0 no
        // local value could restore it, so 2 is kept.
        auto safeDiv = [](float a, float b) { return b == 0.f ? a : a / b; };
        localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        dirty_ = false;
        MarkDirty();
        SetRotation(worldRot);
        SetPosition(worldPos);
    } else {
        dirty_ = false;
        MarkDirty();
    }
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    s.push_back(this);
}

// A transform counts as a child of itself, since the walk starts at this.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "/Arm//Hand" finds the same child as "Arm/Hand", and an
        // empty path returns this transform.
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") {
            // Above a root this is null, which ends the loop and makes the whole search return
            // null, as an unmatched name does.
            next = current->parent_;
        } else {
            for (Transform* c : current->children_)
                if (c->gameObject()->name == part) {
                    next = c;
                    break;
                }
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

std::string Transform::Path() const {
    std::string path = gameObject()->name;
    for (const Transform* p = parent_; p; p = p->parent_) path = p->gameObject()->name + "/" + path;
    return path;
}

}  // namespace wy
