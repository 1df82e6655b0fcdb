#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace wy {

class Transform;

// Told when a transform's world matrix may have changed: lets a system visit only what moved. The
// transform must be read (localToWorldMatrix) after a notice for the next change to be told again.
class TransformWatcher {
public:
    virtual void TransformMoved(Transform& transform) = 0;

protected:
    ~TransformWatcher() = default;
};

// Position, rotation and scale, local to the parent; world values are cached and recomputed when dirty.
class Transform final : public Component {
public:
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }

    const Mat4& localToWorldMatrix() const;
    // Grows whenever the world matrix may have changed since it was last read, so a reader that saw
    // the same number has nothing to recompute.
    uint32_t version() const { return version_; }
    // One watcher at a time; the watcher clears itself before it goes.
    TransformWatcher* watcher() const { return watcher_; }
    void SetWatcher(TransformWatcher* watcher) { watcher_ = watcher; }
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
    Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1.f)); }
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3(0, 1, 0));
    void Rotate(const Vec3& eulerDegrees);  // in local space
    void Translate(const Vec3& worldOffset) { SetPosition(position() + worldOffset); }

    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(size_t(index)); }
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;
    // A relative path of child names, "Arm/Hand".
    Transform* Find(std::string_view path) const;
    Transform* root();
    // "Root/Child/Grandchild" from the scene's root.
    std::string Path() const;

private:
    friend class GameObject;
    friend class Scene;
    friend class TreeBuild;
    void MarkDirty();
    void DetachFromParent();
    // A world pose in the parent's space.
    Vec3 LocalPositionOf(const Vec3& world) const;
    Quat LocalRotationOf(const Quat& world) const;

    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    TransformWatcher* watcher_ = nullptr;
    mutable Mat4 world_{1.f};
    mutable bool dirty_ = true;
    uint32_t version_ = 0;
};

}  // namespace wy
