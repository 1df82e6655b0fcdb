#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "platform/content/ContentPath.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace wy::content {

// How an object path is followed: the one way shared by the content check, instantiation and the live
// scene, so that whatever a check accepts is what the game finds. Steps are names separated by "/";
// empty and "." steps are skipped; ".." goes back up, never above where the walk started; of children
// with equal names the first one is taken.
enum class PathWalk { Found, Missing, Leaves };

// `childNamed(node, name)` gives a child or null; the walk stops, found, at a node `opaque(node)` says
// nothing is known beyond (a template that failed to load, while checking).
template <class Node, class ChildNamed, class Opaque>
PathWalk WalkSteps(Node* start, std::span<const std::string_view> steps, Node*& found, ChildNamed childNamed,
                   Opaque opaque) {
    std::vector<Node*> chain = {start};
    for (std::string_view step : steps) {
        if (step == "..") {
            if (chain.size() == 1) return PathWalk::Leaves;
            chain.pop_back();
            continue;
        }
        if (opaque(chain.back())) break;
        Node* next = childNamed(chain.back(), step);
        if (!next) return PathWalk::Missing;
        chain.push_back(next);
    }
    found = chain.back();
    return PathWalk::Found;
}

template <class Node, class ChildNamed>
PathWalk WalkPath(Node* start, std::string_view path, Node*& found, ChildNamed childNamed) {
    std::vector<std::string_view> steps = PathSteps(path);
    return WalkSteps(start, std::span<const std::string_view>(steps), found, childNamed,
                     [](Node*) { return false; });
}

// "/Root/Child": the first step names a root; of roots with that name, the first the rest leads through.
template <class Node, class Roots, class NameOf, class ChildNamed, class Opaque>
Node* WalkAbsolute(const Roots& roots, std::string_view path, NameOf nameOf, ChildNamed childNamed,
                   Opaque opaque) {
    std::vector<std::string_view> steps = PathSteps(path);
    if (steps.empty()) return nullptr;
    std::span<const std::string_view> rest(steps.begin() + 1, steps.end());
    for (Node* root : roots) {
        Node* found = nullptr;
        if (nameOf(root) == steps.front() &&
            WalkSteps(root, rest, found, childNamed, opaque) == PathWalk::Found)
            return found;
    }
    return nullptr;
}

// The first child of a live transform with that name.
inline Transform* ChildNamed(Transform* parent, std::string_view name) {
    for (Transform* child : parent->children())
        if (child->gameObject()->name == name) return child;
    return nullptr;
}

}  // namespace wy::content
