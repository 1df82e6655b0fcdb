#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/GameObject.h"

namespace wy {
namespace physics {
namespace {

bool Eligible(const ColliderEntry& a, const ColliderEntry& b) {
    if (!a.body && !b.body) return false;
    if (a.body == b.body) return false;
    // Two solid kinematic bodies only ever go where they are sent: nothing to report between them.
    if (a.trigger || b.trigger) return true;
    return !(a.body && b.body && a.body->kinematic && b.body->kinematic);
}

// The order pairs are kept in: by the lower id, then the higher.
bool PairBefore(const ActivePair& x, const ActivePair& y) {
    return x.lo() != y.lo() ? x.lo() < y.lo() : x.hi() < y.hi();
}

bool Gone(const ColliderEntry& e) {
    return e.collider->markedForDestroy();
}

// A moved solid box on a dynamic body: Bullet answers for all its pairs with boxes, so it looks for no
// candidates itself; the triggers and other shapes around it look for it.
bool SearchesNothing(const ColliderEntry& e) {
    return !e.trigger && IsBox(e) && IsDynamic(e);
}

// Whether `searcher`, changed this step, found `other` in its own search.
bool SearchFinds(const ColliderEntry& searcher, const ColliderEntry& other) {
    if (SearchesNothing(searcher)) return false;
    return !SearchesMeetTree(searcher) || MeetsKinematicBoxes(other);
}

Component::PhysicsHook HookOf(PairEvent::Kind kind, bool trigger) {
    switch (kind) {
        case PairEvent::Kind::Enter:
            return trigger ? Component::kTriggerEnterHook : Component::kCollisionEnterHook;
        case PairEvent::Kind::Stay:
            return trigger ? Component::kTriggerStayHook : Component::kCollisionStayHook;
        case PairEvent::Kind::Exit:
            break;
    }
    return trigger ? Component::kTriggerExitHook : Component::kCollisionExitHook;
}

uint8_t Unheard(const GameObject* o) {
    uint8_t quiet = 0xff;
    if (o)
        for (const auto& c : o->components()) quiet &= c->quietPhysicsHooks();
    return quiet;
}

// Whether the event could reach a handler on this side: no event is built for a pair nobody hears.
// Hooks only ever turn quiet, so a cached "nobody" holds until a component comes or goes.
bool MayHear(ColliderEntry& e, Component::PhysicsHook hook) {
    // No component came or went anywhere since the last look (nor did the collider change body): the
    // objects' lists need not be read at all.
    const uint64_t everywhere = GameObject::anyComponentsVersion();
    if (e.heardEverywhere == everywhere && (e.unheard & hook)) return false;
    const GameObject* o = e.collider->gameObject();
    const GameObject* bodyObject = e.body ? e.body->rb->gameObject() : nullptr;
    if (bodyObject == o) bodyObject = nullptr;
    uint32_t bodyVersion = bodyObject ? bodyObject->componentsVersion() : 0;
    if (e.heardVersion == o->componentsVersion() && e.heardBodyObject == bodyObject &&
        e.heardBodyVersion == bodyVersion && (e.unheard & hook)) {
        e.heardEverywhere = everywhere;
        return false;
    }
    e.unheard = Unheard(o) & Unheard(bodyObject);
    e.heardVersion = o->componentsVersion();
    e.heardBodyObject = bodyObject;
    e.heardBodyVersion = bodyVersion;
    e.heardEverywhere = everywhere;
    return !(e.unheard & hook);
}

void SetRelativeVelocity(ActivePair& p) {
    if (p.contactCount == 0) return;
    Vec3 at = p.contacts[0].point;
    auto velocityAt = [&at](const ColliderEntry& e) {
        if (!e.body) return Vec3(0.f);
        const BodyEntry& b = *e.body;
        Vec3 arm = at - ToVec(b.body->getCenterOfMassPosition());
        // A kinematic body's velocity is the one Bullet gave it for this step's move.
        if (b.kinematic)
            return ToVec(b.body->getLinearVelocity()) + glm::cross(ToVec(b.body->getAngularVelocity()), arm);
        return ToVec(b.impactVelocity) + glm::cross(ToVec(b.impactAngular), arm);
    };
    p.relativeVelocity = velocityAt(*p.a) - velocityAt(*p.b);
}

// The overlapping solid pairs Bullet's end-of-step pass found, their points in the order it gave them.
// One collider pair's points arrive together, since Bullet runs each child pair once.
void TakeSimPairs(const std::vector<SimContact>& contacts, std::vector<ActivePair>& out) {
    ActivePair* open = nullptr;
    for (const SimContact& c : contacts) {
        ColliderEntry* a = c.first->id < c.second->id ? c.first : c.second;
        ColliderEntry* b = a == c.first ? c.second : c.first;
        if (!open || open->a != a || open->b != b) {
            open = nullptr;
            if (!Eligible(*a, *b) || Gone(*a) || Gone(*b)) continue;
            WY_ASSERT(SimCovers(*a, *b), "Bullet reported a pair the exact test owns");
            open = &out.emplace_back();
            open->a = a;
            open->b = b;
        }
        if (open->contactCount == open->contacts.size()) continue;
        ContactPoint point = c.point;
        if (c.first != a) point.normal = -point.normal;
        open->contacts[open->contactCount++] = point;
    }
}

}  // namespace
}  // namespace physics

using namespace physics;

// ---- pairs and events -----------------------------------------------------------------------------

void PhysicsWorld::UpdatePairs() {
    Backend& be = *backend_;
    std::sort(changed_.begin(), changed_.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    be.found.clear();
    auto grewOnly = [this](const ColliderEntry& e) {
        return e.changedStep == stepIndex_ && e.changes == kGrew;
    };
    auto test = [&](ColliderEntry* c, ColliderEntry* d) {
        if (!Eligible(*c, *d) || Gone(*d) || SimCovers(*c, *d)) return;
        if (!TightOverlap(c->aabbMin, c->aabbMax, d->aabbMin, d->aabbMax)) return;
        ActivePair p;
        p.a = c->id < d->id ? c : d;
        p.b = c->id < d->id ? d : c;
        p.trigger = c->trigger || d->trigger;
        // A trigger pair, one wholly inside the other's box (a part within its building, a brick deep in
        // a zone), needs no points and no test to overlap.
        if (p.trigger && (HoldsWhole(*p.a, *p.b) || HoldsWhole(*p.b, *p.a))) {
            be.found.push_back(p);
            return;
        }
        // A box trigger that only grew where it stands still holds every box it overlapped: each axis
        // overlaps at least as deep as before.
        if (p.trigger && IsBox(*c) && IsBox(*d) && p.a->pairCount > 0 && p.b->pairCount > 0 &&
            ((grewOnly(*p.a) && p.b->changedStep != stepIndex_) ||
             (grewOnly(*p.b) && p.a->changedStep != stepIndex_))) {
            auto at = std::lower_bound(pairs_.begin(), pairs_.end(), p, PairBefore);
            if (at != pairs_.end() && at->a == p.a && at->b == p.b && at->trigger) {
                be.found.push_back(*at);
                return;
            }
        }
        PairProbe probe(&p.a->query, p.trigger ? nullptr : &p.contacts);
        ExactPairTest(be.query, p.a->query, p.b->query, probe);
        ++stats_.pairTests;
        if (!probe.overlap) return;
        p.contactCount = uint8_t(probe.count);
        be.found.push_back(p);
    };
    for (ColliderEntry* c : changed_) be.UpdateMeet(*c);
    be.meet.optimizeIncremental(1);
    bool anyLeftOut = false;
    for (ColliderEntry* c : changed_) {
        if (Gone(*c)) continue;
        if (SearchesNothing(*c)) {
            anyLeftOut = true;
            continue;
        }
        if (SearchesMeetTree(*c))
            be.MeetCandidates(c->aabbMin, c->aabbMax);
        else
            be.Candidates(c->aabbMin, c->aabbMax);
        for (ColliderEntry* d : be.candidates) {
            if (d == c) continue;
            // d's own search tested this pair
            if (d->changedStep == stepIndex_ && d->id < c->id && SearchFinds(*d, *c)) continue;
            test(c, d);
        }
    }
    // Moved dynamic boxes meet the colliders only the exact test answers for from those colliders' side.
    if (anyLeftOut) {
        for (ColliderEntry* d : exactOwned_) {
            if (d->changedStep == stepIndex_ || Gone(*d)) continue;
            be.Candidates(d->aabbMin, d->aabbMax);
            for (ColliderEntry* c : be.candidates)
                if (c->changedStep == stepIndex_ && SearchesNothing(*c) && !Gone(*c)) test(c, d);
        }
    }
    TakeSimPairs(be.simDispatcher.contacts, be.found);
    // Sort small keys: both ids in one number while they fit (a game makes far fewer components).
    be.keys.clear();
    bool wide = false;
    for (size_t k = 0; k < be.found.size(); ++k) {
        uint64_t lo = be.found[k].lo(), hi = be.found[k].hi();
        wide |= (hi >> 32) != 0;
        be.keys.push_back({lo << 32 | (hi & 0xffffffffu), uint32_t(k)});
    }
    if (!wide) {
        SortPairKeys(be.keys, be.keyScratch);
    } else {
        std::sort(be.keys.begin(), be.keys.end(), [&](const PairKey& x, const PairKey& y) {
            return PairBefore(be.found[x.index], be.found[y.index]);
        });
    }
    // The found pairs in that order, read through the keys rather than copied into place.
    auto found = [&be](size_t k) -> ActivePair& { return be.found[be.keys[k].index]; };
    const size_t foundCount = be.keys.size();
    for (size_t k = 1; k < foundCount; ++k)
        WY_ASSERT(PairBefore(found(k - 1), found(k)), "a pair was found twice in one step");

    events_.clear();
    eventContacts_.clear();
    auto emit = [this](PairEvent::Kind kind, ActivePair& p) {
        Component::PhysicsHook hook = HookOf(kind, p.trigger);
        if (!MayHear(*p.a, hook) && !MayHear(*p.b, hook)) return;
        PairEvent& ev = events_.emplace_back();
        ev.kind = kind;
        ev.trigger = p.trigger;
        ev.a = p.a->collider;
        ev.b = p.b->collider;
        ev.serialA = p.a->serial;
        ev.serialB = p.b->serial;
        ev.bodyA = p.a->body ? p.a->body->rb : nullptr;
        ev.bodyB = p.b->body ? p.b->body->rb : nullptr;
        if (kind != PairEvent::Kind::Exit && !p.trigger) {
            // Worked out for pairs someone hears, from the velocities this step began with.
            if (!p.velocityKnown) {
                SetRelativeVelocity(p);
                p.velocityKnown = true;
            }
            ev.firstContact = uint32_t(eventContacts_.size());
            ev.contactCount = p.contactCount;
            eventContacts_.insert(eventContacts_.end(), p.contacts.begin(),
                                  p.contacts.begin() + p.contactCount);
            ev.relativeVelocity = p.relativeVelocity;
        }
    };
    be.merged.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < foundCount) {
        bool takeOld = j == foundCount || (i < pairs_.size() && PairBefore(pairs_[i], found(j)));
        bool takeNew = i == pairs_.size() || (j < foundCount && PairBefore(found(j), pairs_[i]));
        if (takeOld) {
            ActivePair& p = pairs_[i++];
            if (Gone(*p.a) || Gone(*p.b)) {
                --p.a->pairCount;
                --p.b->pairCount;
                continue;
            }
            if (p.a->changedStep != stepIndex_ && p.b->changedStep != stepIndex_) {
                emit(PairEvent::Kind::Stay, p);  // neither moved nor changed: the last test still holds
                be.merged.push_back(p);
                continue;
            }
            emit(PairEvent::Kind::Exit, p);
            --p.a->pairCount;
            --p.b->pairCount;
        } else if (takeNew) {
            ActivePair& p = found(j++);
            ++p.a->pairCount;
            ++p.b->pairCount;
            emit(PairEvent::Kind::Enter, p);
            be.merged.push_back(p);
        } else {
            ActivePair& old = pairs_[i++];
            ActivePair& now = found(j++);
            if (old.trigger != now.trigger) {
                emit(PairEvent::Kind::Exit, old);
                emit(PairEvent::Kind::Enter, now);
            } else {
                emit(PairEvent::Kind::Stay, now);
            }
            be.merged.push_back(now);
        }
    }
    pairs_.swap(be.merged);
    changed_.clear();
    ++stepIndex_;
    CheckPairs();
}

void PhysicsWorld::CheckPairs() const {
#ifndef NDEBUG
    for (size_t k = 0; k < pairs_.size(); ++k) {
        const ActivePair& p = pairs_[k];
        WY_ASSERT(p.a->id < p.b->id, "a pair's first collider has the lower id");
        WY_ASSERT(k == 0 || PairBefore(pairs_[k - 1], p), "pairs stay sorted and distinct");
        WY_ASSERT(p.a->collider->entry_ == p.a && p.b->collider->entry_ == p.b,
                  "a pair outlived its collider");
        WY_ASSERT(p.trigger == (p.a->trigger || p.b->trigger), "a pair's kind follows its colliders");
    }
    std::vector<int> counted(colliders_.size(), 0);
    for (const ActivePair& p : pairs_) {
        ++counted[p.a->index];
        ++counted[p.b->index];
    }
    for (size_t k = 0; k < colliders_.size(); ++k) {
        const ColliderEntry& e = colliders_[k];
        WY_ASSERT(e.pairCount == counted[k], "a collider's pair count matches its pairs");
        bool listed = e.exactSlot < exactOwned_.size() && exactOwned_[e.exactSlot] == &e;
        WY_ASSERT(listed == (e.trigger || !IsBox(e)),
                  "triggers and other shapes are listed for the exact test");
        WY_ASSERT((e.meetLeaf != nullptr) == MeetsKinematicBoxes(e),
                  "what kinematic boxes meet is in their tree, and nothing else");
    }
#endif
}

void PhysicsWorld::Deliver() {
    delivering_ = true;
    Collision collision;
    std::vector<Ref<Component>> targets;
    for (size_t n = 0; n < events_.size(); ++n) {
        const PairEvent& ev = events_[n];
        // Handlers may destroy, disable or deactivate anything: the pair goes once either collider has.
        uint64_t checkedAt = departures_ - 1;
        auto stillThere = [&]() {
            if (departures_ != checkedAt) {
                for (int k = 0; k < 2; ++k) {
                    Collider* c = (k == 0 ? ev.a : ev.b).get();
                    if (!c || !c->entry_ || c->entry_->serial != (k == 0 ? ev.serialA : ev.serialB))
                        return false;
                }
                checkedAt = departures_;
            }
            // Nothing left the world since the check, so both pointers are still good.
            return !ev.a.get()->markedForDestroy() && !ev.b.get()->markedForDestroy();
        };
        for (int side = 0; side < 2; ++side) {
            if (!stillThere()) break;
            Collider* self = side == 0 ? ev.a.get() : ev.b.get();
            Collider* other = side == 0 ? ev.b.get() : ev.a.get();
            const Ref<Rigidbody>& selfBody = side == 0 ? ev.bodyA : ev.bodyB;
            targets.clear();
            for (auto& c : self->gameObject()->components()) targets.emplace_back(c.get());
            if (Rigidbody* rb = selfBody.get(); rb && rb->gameObject() != self->gameObject())
                for (auto& c : rb->gameObject()->components()) targets.emplace_back(c.get());
            if (!ev.trigger) {
                float sign = side == 0 ? 1.f : -1.f;
                collision.collider = other;
                collision.rigidbody = side == 0 ? ev.bodyB : ev.bodyA;
                collision.thisCollider = self;
                collision.relativeVelocity = ev.relativeVelocity * sign;
                collision.contacts.assign(eventContacts_.begin() + ev.firstContact,
                                          eventContacts_.begin() + ev.firstContact + ev.contactCount);
                for (ContactPoint& cp : collision.contacts) cp.normal *= sign;
            }
            for (const Ref<Component>& target : targets) {
                if (!stillThere()) break;
                Component* c = target.get();
                if (!c || !c->isActiveAndEnabled()) continue;
                switch (ev.kind) {
                    case PairEvent::Kind::Enter:
                        ev.trigger ? c->OnTriggerEnter(*other) : c->OnCollisionEnter(collision);
                        break;
                    case PairEvent::Kind::Stay:
                        ev.trigger ? c->OnTriggerStay(*other) : c->OnCollisionStay(collision);
                        break;
                    case PairEvent::Kind::Exit:
                        ev.trigger ? c->OnTriggerExit(*other) : c->OnCollisionExit(collision);
                        break;
                }
            }
        }
    }
    events_.clear();
    delivering_ = false;
}

}  // namespace wy
