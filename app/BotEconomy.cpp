/*
 * Plans where the bot should stand to get materials, gold and upgrades, and steers it past places
 * that would take its load on the way. ForMaterial, ForUpgrade and Invest each return a Plan, and
 * an empty one means there is nothing to do here. When gold is short they fall back on EarnGold,
 * which either sells the stack or lets Bricks find more to sell. Plans are worked out afresh on
 * each call; what must last between calls, such as the selling state, the chosen investment and
 * the corner being rounded, is kept in members. AroundReceivers is separate: it turns the next aim
 * into a point that avoids the receivers.
 */
#include "app/BotEconomy.h"

#include "app/BotRocks.h"

#include <algorithm>
#include <array>
#include <limits>

#include "game/base/BaseBuildArea.h"
#include "game/base/BaseController.h"
#include "game/base/BuildArea.h"
#include "game/base/DrillControl.h"
#include "game/base/DrillUpgradePoint.h"
#include "game/base/ExchangeArea.h"
#include "game/base/FactoryScript.h"
#include "game/base/FactoryUpgradePoint.h"
#include "game/base/GoldUpgradePoint.h"
#include "game/base/StashArea.h"
#include "game/base/UpgradeCenter.h"
#include "game/base/UpgradeCenterUpgradePoint.h"
#include "game/core/Level.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/items/StackControl.h"
#include "platform/nav/NavMeshRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace wy::app {

// The base's objects, searched for once by base(). Inactive ones are included, so users check
// Shown, initialized() or Payable before they plan a trip to one.
struct BotEconomy::Base {
    Ref<game::BaseController> controller;
    std::vector<Ref<game::BaseBuildArea>> pads;
    std::vector<Ref<game::FactoryScript>> factories;
    std::vector<Ref<game::StashArea>> stashes;
    std::vector<Ref<game::GoldUpgradePoint>> points;
    Ref<game::ExchangeArea> exchange;
    Ref<game::DrillControl> drill;
    Ref<game::UpgradeCenter> center;
};

// The upgrade point Invest has settled on, with the cost and payment last seen there. Comparing
// them with the live values shows when the level has risen.
struct BotEconomy::Investment {
    Ref<game::GoldUpgradePoint> point;
    std::string what;
    int cost = 0;
    int received = 0;
};

namespace {

using game::CollectibleType;

template <class T>
std::vector<Ref<T>> AllOf(Scene& scene) {
    std::vector<Ref<T>> out;
    for (T* c : scene.FindObjectsOfType<T>(true)) out.emplace_back(c);
    return out;
}

template <class T>
T* FirstOf(Scene& scene) {
    auto all = scene.FindObjectsOfType<T>(true);
    return all.empty() ? nullptr : all.front();
}

// Accepts null, so an empty reference counts as not shown.
bool Shown(const Component* c) {
    return c && c->gameObject()->activeInHierarchy();
}

Vec3 At(const Component* c) {
    return c->transform()->position();
}

// Ground plane only: the y of a Vec2 here is the world's z.
Vec2 Flat(const Vec3& v) {
    return {v.x, v.z};
}

// A receiver's trigger on the ground, grown by how far the vehicle's spender reaches from its centre.
struct Footprint {
    // Contains and Crosses treat the border as outside. Crosses clips the segment to one axis
    // after the other and keeps the part t0 to t1 that lies within both. With x from 0 to 4 and a
    // segment from x = -4 to 6, that part is 0.4 to 0.8; it crosses if the z axis leaves some of
    // it.
    Vec2 min, max;
    bool Contains(Vec2 p) const { return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y; }
    // Whether the segment a-b passes through the inside.
    bool Crosses(Vec2 a, Vec2 b) const {
        float t0 = 0.f, t1 = 1.f;
        const Vec2 d = b - a;
        for (int axis = 0; axis < 2; ++axis) {
            if (std::abs(d[axis]) < 1e-6f) {
                if (a[axis] <= min[axis] || a[axis] >= max[axis]) return false;
                continue;
            }
            float u0 = (min[axis] - a[axis]) / d[axis], u1 = (max[axis] - a[axis]) / d[axis];
            if (u0 > u1) std::swap(u0, u1);
            t0 = std::max(t0, u0);
            t1 = std::min(t1, u1);
            if (t0 >= t1) return false;
        }
        return true;
    }
};

constexpr float kSpenderReach = 1.8f;  // half the spender's length, and a little
// Used for several distances that belong together: how far outside a footprint its corners are
// placed, how near counts as having reached one, and how close a corner must be to a refused one
// to be refused too.
constexpr float kCornerClearance = 0.5f;

// The half size takes in the scale but not the rotation, so it fits boxes lined up with the
// world's axes. A box 2 wide at scale 1 reaches 1 + 1.8 = 2.8 to each side of its centre.
void AddFootprint(const BoxCollider& box, std::vector<Footprint>& out) {
    const Vec3 centre = box.transform()->TransformPoint(box.center);
    const Vec3 half = box.size.get() * box.transform()->lossyScale() * 0.5f;
    const Vec2 reach(kSpenderReach);
    out.push_back({Flat(centre) - Flat(half) - reach, Flat(centre) + Flat(half) + reach});
}

// Hidden receivers and disabled boxes are left out, so the bot does not make a detour round a pad
// that is not there yet.
template <class T>
void AddFootprints(const std::vector<Ref<T>>& receivers, std::vector<Footprint>& out) {
    for (const Ref<T>& receiver : receivers) {
        if (!Shown(receiver.get())) continue;
        auto* box = receiver->gameObject()->template GetComponent<BoxCollider>();
        if (!box || !box->enabled()) continue;
        AddFootprint(*box, out);
    }
}

// Left and the trips to a point rely on this check: the point must be on show, taking gold and
// have a cost above 0.
bool Payable(const game::GoldUpgradePoint* point) {
    return Shown(point) && point->AcceptsGold() && point->currentUpgradeCost > 0;
}

int Left(const game::GoldUpgradePoint& point) {
    return point.currentUpgradeCost - point.goldReceived;
}

}  // namespace

BotEconomy::BotEconomy(Scene& scene, const BotRocks* rocks) : scene_(scene), rocks_(rocks) {}
BotEconomy::~BotEconomy() = default;

// Filled on the first call and returned as it is afterwards; objects created later are not in the
// lists.
const BotEconomy::Base& BotEconomy::base() const {
    if (!base_) {
        base_ = std::make_unique<Base>();
        base_->controller = FirstOf<game::BaseController>(scene_);
        base_->pads = AllOf<game::BaseBuildArea>(scene_);
        base_->factories = AllOf<game::FactoryScript>(scene_);
        base_->stashes = AllOf<game::StashArea>(scene_);
        base_->points = AllOf<game::GoldUpgradePoint>(scene_);
        base_->exchange = FirstOf<game::ExchangeArea>(scene_);
        base_->drill = FirstOf<game::DrillControl>(scene_);
        base_->center = FirstOf<game::UpgradeCenter>(scene_);
    }
    return *base_;
}

const std::vector<Ref<game::BaseBuildArea>>& BotEconomy::pads() const {
    return base().pads;
}
const std::vector<Ref<game::FactoryScript>>& BotEconomy::factories() const {
    return base().factories;
}
game::DrillControl* BotEconomy::drill() const {
    return base().drill.get();
}
game::UpgradeCenter* BotEconomy::center() const {
    return base().center.get();
}

namespace {

struct Owner {
    game::FactoryScript* factory = nullptr;
    game::BaseBuildArea* pad = nullptr;
};

// Kinds without a factory of their own, bricks among them, give an empty Owner. FactoryBusy then
// answers false and ForMaterial returns an empty plan.
Owner OwnerOf(const game::BaseController* base, CollectibleType kind) {
    if (!base) return {};
    switch (kind) {
        case CollectibleType::Cement:
            return {base->cementFactory.get(), base->cementBuildArea.get()};
        case CollectibleType::Grass:
            return {base->grassFactory.get(), base->grassBuildArea.get()};
        case CollectibleType::Wood:
            return {base->sawmillFactory.get(), base->sawmillBuildArea.get()};
        default:
            return {};
    }
}

}  // namespace

// True while something is still to come from the factory: finished output, bricks in its stash or
// bricks on its belts.
bool BotEconomy::FactoryBusy(CollectibleType kind) const {
    Owner owner = OwnerOf(base().controller.get(), kind);
    return owner.factory && owner.factory->initialized() &&
           (!owner.factory->generatedMaterials.empty() || owner.factory->currentStashCount > 0 ||
            owner.factory->bricksOnBelts() > 0);
}

// The order of the checks is the order of work: buy the factory, go on stashing if already there,
// take its output, bring bricks, make room, wait, and last fetch bricks. Each step returns, so a
// later one is reached only when those before it do not apply.
BotEconomy::Plan BotEconomy::ForMaterial(CollectibleType kind, const game::StackControl& stack,
                                         bool buildingLeft) {
    Owner owner = OwnerOf(base().controller.get(), kind);
    if (!owner.factory) return {};
    game::FactoryScript& factory = *owner.factory;
    if (!factory.initialized()) {
        // Not bought: its pad shows once its level is reached.
        if (!Shown(owner.pad)) return {};
        const int price = owner.pad->goldNeeded - owner.pad->currentGold;
        if (stack.GoldCount() >= price) return {true, At(owner.pad), "buy " + factory.FACTORYNAME};
        return EarnGold(price, stack, buildingLeft);
    }
    game::StashArea* stash = nullptr;
    for (const auto& s : base().stashes)
        if (s && s->linkedFactory.get() == &factory) stash = s.get();
    // Within 2 units counts as standing on the stash. This lets stashing go on to the end before
    // the output is collected, instead of the bot turning back after each brick.
    const bool onStash = stash && glm::distance(stack.transform()->position(), At(stash)) < 2.f;
    const bool room = factory.currentStashCount < factory.stashCapacity;
    // Stashing goes on while there are bricks and room; the depot is emptied after.
    if (stash && onStash && room && stack.BrickCount() > 0)
        return {true, At(stash), "stash " + factory.FACTORYNAME};
    const bool full = int(stack.collectedItems.size()) >= stack.currentStackCapacity;
    if (!factory.generatedMaterials.empty() && !full) {
        // An item whose collider is off cannot be picked up at this moment, so the first one with
        // an enabled collider is the target.
        for (auto& item : factory.generatedMaterials)
            if (item && item->_collider && item->_collider->enabled())
                return {true, item->transform()->position(), "collect " + factory.FACTORYNAME};
    }
    // On the stash with bricks: stay while the factory frees room, rather than leave and come back.
    if (stash && stack.BrickCount() > 0 && (onStash || room))
        return {true, At(stash), "stash " + factory.FACTORYNAME};
    // Its output waits for a stack with no room, and the factory stands still until it is taken (its
    // stash full): nothing carried is wanted, or it would have been delivered, so room is sold.
    if (full && !factory.generatedMaterials.empty()) return SellForRoom();
    // Reached when no output can be taken and there is nothing to stash. Bricks in the stash or on
    // the belts will still become material, so fetching more can wait.
    if (factory.currentStashCount > 0 || factory.bricksOnBelts() > 0) {
        // Production is under way: wait by the depot.
        if (!factory.SortOutputTransforms.empty() && factory.SortOutputTransforms[0])
            return {true, factory.SortOutputTransforms[0]->position(), "wait " + factory.FACTORYNAME};
    }
    return Bricks(stack, buildingLeft);
}

BotEconomy::Plan BotEconomy::ForUpgrade(const game::StackControl& stack, bool buildingLeft) {
    game::UpgradeCenter* center = base().center.get();
    if (!center || !Payable(center->upgradePoint.get())) return {};
    game::UpgradeCenterUpgradePoint& point = *center->upgradePoint;
    if (stack.GoldCount() >= Left(point)) return {true, At(&point), "upgrade the centre"};
    return EarnGold(Left(point), stack, buildingLeft);
}

// Unlike ForUpgrade, it passes false for buildingLeft: the gold is then earned within the base,
// from the pile or the rock, and whatever is carried is sold once the pile is empty.
BotEconomy::Plan BotEconomy::Pay(game::GoldUpgradePoint& point, const std::string& what,
                                 const game::StackControl& stack) {
    if (stack.GoldCount() >= Left(point)) return {true, At(&point), what};
    return EarnGold(Left(point), stack, false);
}

// A refused corner stays refused until AroundReceivers is given a goal more than 1 unit away from
// the last one.
void BotEconomy::ForgetRounding() {
    // The vehicle stuck on its way there: that corner is out of its reach (by a wall, say).
    if (rounding_) refusedCorners_.push_back(*rounding_);
    rounding_.reset();
}

// The next Invest compares the candidates afresh, and may settle on the same point again.
void BotEconomy::ForgetInvestment() {
    investment_.reset();
}

// Stays with one upgrade until its level rises, since a choice made anew on each call could change
// as gold and items come and go. The call that finds it done returns an empty plan, and the one
// after it chooses again.
BotEconomy::Plan BotEconomy::Invest(const game::StackControl& stack, const game::Level& level) {
    if (investment_) {
        game::GoldUpgradePoint* point = investment_->point.get();
        // Done once the level rose: the cost moved on or the payment started again at 0.
        const bool done = !Payable(point) || point->currentUpgradeCost != investment_->cost ||
                          point->goldReceived < investment_->received;
        if (done) {
            investment_.reset();
            return {};
        }
        // Within a level the payment only grows, so this is the highest value seen. If 40 of 50
        // was paid and 0 is read next, the level rose, even if the new cost is 50 again.
        investment_->received = point->goldReceived;
        return Pay(*point, investment_->what, stack);
    }
    // The largest need of a single site, not the sum over the level. Sites needing 15 and 12 items
    // give 15, and the centre is worth upgrading only if the stack holds fewer than that.
    int mostItems = 0;
    // Indexed by the value of CollectibleType, so each kind used here must be below 5.
    std::array<int, 5> mostOf{};
    auto most = [&](CollectibleType kind, int need) {
        mostOf[size_t(kind)] = std::max(mostOf[size_t(kind)], need);
    };
    for (auto& site : level.buildAreaList) {
        if (!site) continue;
        mostItems = std::max(mostItems,
                             site->brickNeeded + site->cementNeeded + site->grassNeeded + site->woodNeeded);
        most(CollectibleType::Cement, site->cementNeeded);
        most(CollectibleType::Grass, site->grassNeeded);
        most(CollectibleType::Wood, site->woodNeeded);
    }
    struct Candidate {
        game::GoldUpgradePoint* point;
        std::string what;
    };
    // Order is priority: the centre first, then the factories from the least left to pay, then the
    // drill. A factory counts only if some site needs more of its material than its depot holds.
    std::vector<Candidate> candidates;
    game::UpgradeCenter* center = base().center.get();
    if (center && mostItems > stack.currentStackCapacity && Payable(center->upgradePoint.get()))
        candidates.push_back({center->upgradePoint.get(), "upgrade the centre"});
    std::vector<Candidate> factories;
    for (const auto& factory : base().factories)
        if (factory && factory->initialized() &&
            mostOf[size_t(factory->collectibleType)] > factory->depotCapacity &&
            Payable(factory->upgradePoint.get()))
            factories.push_back({factory->upgradePoint.get(), "upgrade " + factory->FACTORYNAME});
    std::stable_sort(factories.begin(), factories.end(),
                     [](const Candidate& a, const Candidate& b) { return Left(*a.point) < Left(*b.point); });
    candidates.insert(candidates.end(), factories.begin(), factories.end());
    game::DrillControl* drill = base().drill.get();
    if (drill && Payable(drill->upgradePoint.get()))
        candidates.push_back({drill->upgradePoint.get(), "upgrade the drill"});
    // Only what the gold at hand pays for: carried items and the pile sell for a gold each.
    const int pile = drill ? int(drill->generatedMaterials.size()) : 0;
    const int worth = stack.GoldCount() + int(stack.collectedItems.size()) + pile;
    // The first one affordable wins, not the first in the list. With 20 gold, 5 items carried and
    // 10 on the pile the worth is 35: a centre with 40 left is passed over for a factory with 30
    // left.
    for (const Candidate& c : candidates) {
        if (Left(*c.point) > worth) continue;
        investment_.reset(
            new Investment{c.point, c.what, c.point->currentUpgradeCost, c.point->goldReceived});
        return Pay(*c.point, c.what, stack);
    }
    return {};
}

// The load to gather is the gold missing, at least 1 and at most a full stack. For a price of 30
// with 12 gold in hand 18 are missing, but a stack of 10 is sold at 10 and the rest takes another
// round.
BotEconomy::Plan BotEconomy::EarnGold(int gold, const game::StackControl& stack, bool buildingLeft) {
    game::ExchangeArea* exchange = base().exchange.get();
    if (!exchange) return {};
    const int carried = int(stack.collectedItems.size());
    const int wanted = std::min(stack.currentStackCapacity, std::max(1, gold - stack.GoldCount()));
    // selling_ holds from the decision to sell until the stack is empty. Without it, the first
    // item sold from a full stack could drop the load below the wanted amount and send the bot
    // back for more.
    if (carried == 0) selling_ = false;
    game::DrillControl* drill = base().drill.get();
    const bool pileEmpty = !drill || drill->generatedMaterials.empty();
    if (carried >= wanted || (carried > 0 && pileEmpty && !buildingLeft)) selling_ = true;
    if (selling_) return {true, At(exchange), "sell"};
    return Bricks(stack, buildingLeft);
}

// Sets selling_ as well, so an EarnGold that follows goes on selling until nothing is carried.
BotEconomy::Plan BotEconomy::SellForRoom() {
    game::ExchangeArea* exchange = base().exchange.get();
    if (!exchange) return {};
    selling_ = true;
    return {true, At(exchange), "sell"};
}

// Returns an empty plan when the pile has nothing to take and a building is left, which leaves the
// bot free to demolish. A full stack is dealt with first, since it could not pick up anything.
BotEconomy::Plan BotEconomy::Bricks(const game::StackControl& stack, bool buildingLeft) {
    game::DrillControl* drill = base().drill.get();
    if (!drill) return {};
    if (int(stack.collectedItems.size()) >= stack.currentStackCapacity) return SellForRoom();
    for (auto& item : drill->generatedMaterials) {
        if (!item || !item->_collider || !item->_collider->enabled()) continue;
        // An item far from the drill is no longer lying on its pile (one seen flying off): not chased.
        const Vec3 d = item->transform()->position() - drill->transform()->position();
        // Compares squares on the ground plane, so height does not count: 9 and 12 units off along
        // the two axes is exactly 15 away and still accepted.
        if (d.x * d.x + d.z * d.z > 15.f * 15.f) continue;
        return {true, item->transform()->position(), "collect the drill's bricks"};
    }
    // Nothing on the pile: demolishing is quicker when a building is left, else the base's rock, else
    // wait by the pile.
    if (buildingLeft) return {};
    float distance = 0.f;
    if (game::BuildingPartedCollision* rock =
            rocks_ ? rocks_->Nearest(stack.transform()->position(), BotRocks::Where::Base, distance)
                   : nullptr)
        return {true, rock->transform()->position(), "break the base's rock", true};
    if (drill->debrisStackPoints.empty() || !drill->debrisStackPoints[0]) return {};
    return {true, drill->debrisStackPoints[0]->position(), "wait by the drill"};
}

// Returns the point to drive at now: the aim itself, or a way out of or round a footprint, at the
// height of here. The aim is the next point on the way and the goal its end. Call it again as the
// vehicle moves, since it gives one corner at a time.
Vec3 BotEconomy::AroundReceivers(const Vec3& here, const Vec3& aim, const Vec3& goal) const {
    const Base& b = base();
    std::vector<Footprint> all;
    AddFootprints(b.pads, all);
    AddFootprints(b.points, all);
    AddFootprints(b.stashes, all);
    AddFootprints(std::vector<Ref<game::ExchangeArea>>{b.exchange}, all);
    // A rock met on the way starts breaking it: rounded too, unless it is the goal.
    if (rocks_)
        for (game::BuildingPartedCollision* rock : rocks_->Standing())
            if (rock->boxCollider) AddFootprint(*rock->boxCollider, all);
    const Vec2 from = Flat(here), to = Flat(aim), target = Flat(goal);
    // Corners were refused on the way to the old goal; a new one may approach them from another
    // side. Small movements of the goal, up to 1 unit, keep the list.
    if (glm::distance(target, roundingGoal_) > 1.f) {
        refusedCorners_.clear();
        roundingGoal_ = target;
    }
    std::vector<Footprint> avoid;
    // A footprint around the goal has to be entered, so it is not avoided.
    for (const Footprint& f : all)
        if (!f.Contains(target)) avoid.push_back(f);
    // Touching footprints are rounded as one (a corner of one may lie in the next), unless the whole
    // would close in the goal.
    for (bool merged = true; merged;) {
        // Starts over after each merge, because the larger box may now touch one already compared
        // and the erase shifts the list. Every merge removes one entry, so the loop ends.
        merged = false;
        for (size_t i = 0; i < avoid.size() && !merged; ++i)
            for (size_t j = i + 1; j < avoid.size() && !merged; ++j) {
                const Footprint& a = avoid[i];
                const Footprint& b = avoid[j];
                if (a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y)
                    continue;
                // The box around both: x from 0 to 4 and 3 to 8 become 0 to 8.
                const Footprint whole{glm::min(a.min, b.min), glm::max(a.max, b.max)};
                if (whole.Contains(target)) continue;
                avoid[i] = whole;
                avoid.erase(avoid.begin() + long(j));
                merged = true;
            }
    }
    // Already within reach of one: out by the nearest side, unless the way on leads out anyway.
    for (const Footprint& f : avoid) {
        if (!f.Contains(from)) continue;
        // Distances to the low x, high x, low z and high z sides. The outwards array must keep the
        // same order, as one index serves both.
        const std::array<float, 4> gaps = {from.x - f.min.x, f.max.x - from.x, from.y - f.min.y,
                                           f.max.y - from.y};
        const size_t side = size_t(std::min_element(gaps.begin(), gaps.end()) - gaps.begin());
        const std::array<Vec2, 4> outwards = {Vec2(-1, 0), Vec2(1, 0), Vec2(0, -1), Vec2(0, 1)};
        const Vec2 way = to - from;
        // Above 0.5 means the way on is within 60 degrees of straight out of the nearest side.
        if (glm::length(way) > 1e-3f && glm::dot(glm::normalize(way), outwards[side]) > 0.5f) return aim;
        // With 0.4 left to the side it moves 0.4 + 0.5 = 0.9, ending clear of the edge rather than
        // on it.
        const Vec2 out = from + outwards[side] * (gaps[side] + kCornerClearance);
        return {out.x, here.y, out.y};
    }
    // The nearest footprint in the way: round it by the corner in sight that is nearest the aim and is
    // open ground, outside every other footprint.
    const Footprint* blocking = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const Footprint& f : avoid) {
        if (!f.Crosses(from, to)) continue;
        // Nearness is measured to the footprint's centre, not to its edge.
        const float d = glm::distance(from, (f.min + f.max) * 0.5f);
        if (d < nearest) {
            nearest = d;
            blocking = &f;
        }
    }
    if (!blocking) {
        rounding_.reset();
        return aim;
    }
    // A corner chosen is kept until reached, so the way round does not swing between two of them.
    if (rounding_ && glm::distance(from, *rounding_) >= kCornerClearance) {
        bool clear = true;
        // The kept corner is dropped if a footprint now lies between, for instance after a
        // receiver appeared, and a new one is chosen below.
        for (const Footprint& f : avoid) clear = clear && !f.Crosses(from, *rounding_);
        if (clear) return {rounding_->x, here.y, rounding_->y};
    }
    const Vec2 lo = blocking->min - Vec2(kCornerClearance), hi = blocking->max + Vec2(kCornerClearance);
    // They lie outside the blocking footprint by the clearance, so the test for open ground does
    // not fail on that footprint itself.
    const std::array<Vec2, 4> corners = {lo, Vec2(hi.x, lo.y), hi, Vec2(lo.x, hi.y)};
    auto& registry = scene_.Service<NavMeshRegistry>();
    std::optional<Vec2> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const Vec2& c : corners) {
        // A corner already reached is passed: the next one leads on.
        if (glm::distance(from, c) < kCornerClearance || blocking->Crosses(from, c)) continue;
        bool refused = false;
        for (const Vec2& r : refusedCorners_) refused = refused || glm::distance(r, c) < kCornerClearance;
        if (refused) continue;
        bool open = true;
        for (const Footprint& f : avoid) open = open && !f.Contains(c);
        NavMeshHit hit;
        // The ground must also have nav mesh close to the corner: the search is narrow sideways
        // and more generous in height.
        if (!open || !registry.SamplePosition(Vec3(c.x, here.y, c.y), Vec3(0.3f, 2.f, 0.3f), hit)) continue;
        if (glm::distance(c, to) < bestDistance) {
            bestDistance = glm::distance(c, to);
            best = c;
        }
    }
    // No way round on open ground: straight on, and the stack pays what it must.
    if (!best) return aim;
    // Remembered so that later calls hold on to it, and so that ForgetRounding knows which corner
    // to refuse.
    rounding_ = best;
    return {best->x, here.y, best->y};
}

}  // namespace wy::app
