/*
 * Builds a striped kerb round the played level's ground and makes it react when the vehicle is
 * driven against the border. Update rebuilds the kerb when the played level changes, then works in
 * the ground's local space: FindPress picks the edge being pushed and Feel raises and colours the
 * pieces near that point. The edge numbers 0 to 3 tie together the outward directions, the
 * distance arrays and each kerb piece, so their order must match everywhere.
 */
#include "game/guide/LevelBoundary.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/core/Sounds.h"
#include "game/guide/WorldMarks.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {
const wy::Color kRed{0.86f, 0.22f, 0.2f, 1.f};
const wy::Color kWhite{0.96f, 0.96f, 0.94f, 1.f};
// Outwards across each edge: near z (towards the base), far z, near x, far x.
const wy::Vec3 kOut[] = {{0.f, 0.f, -1.f}, {0.f, 0.f, 1.f}, {-1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}};
constexpr float kThudSeconds = 0.8f;    // at most one thud this often
constexpr float kFullLiftReach = 1.5f;  // fully raised this far either side of the press
}  // namespace

void LevelBoundary::Update() {
    GameManager* hub = GameManager::instance.get();
    LevelManager* manager = hub ? hub->levelManager.get() : nullptr;
    Level* level = manager ? manager->playedLevel() : nullptr;
    if (level != level_.get()) {
        level_ = level;
        kerbs_.clear();
        ground_ = nullptr;
        // The last position was measured in the old ground's space, so comparing it with one in
        // the new ground's space would give a false speed.
        hasLast_ = stopped_ = false;
        if (level) Build(*level);
    }
    const float dt = wy::Time::deltaTime();
    thudCooldown_ = std::max(0.f, thudCooldown_ - dt);
    Press press;
    wy::Transform* vehicle = manager ? manager->playerTransform.get() : nullptr;
    if (ground_ && vehicle) {
        const wy::Vec3 local = ground_->InverseTransformPoint(vehicle->position());
        VehicleMovement* movement = manager->movementReference.get();
        const wy::Vec3 push = movement && wy::Input::PointerHeld()
                                  ? ground_->InverseTransformDirection(movement->movement)
                                  : wy::Vec3(0.f);
        press = FindPress(local, push);
        // Stopped: pushed out across the edge, yet hardly moving out.
        const bool stopped = press.edge >= 0 && hasLast_ && dt > 0.f &&
                             glm::dot(local - lastLocal_, kOut[press.edge]) / dt < 0.5f;
        // Sounds on the change into stopped, not while it lasts; the cooldown also mutes quick
        // repeats from bouncing on the edge.
        if (stopped && !stopped_ && thudCooldown_ <= 0.f) {
            sounds::PlayOn(*vehicle->gameObject(), sounds::kBrickLoose, 0.6f);
            thudCooldown_ = kThudSeconds;
        }
        stopped_ = stopped;
        // Stored on frames without a press too, so the first frame of a press already has a speed
        // to judge by.
        lastLocal_ = local;
        hasLast_ = true;
    }
    pressed_ = press.edge >= 0;
    // Runs even without a press or a vehicle, so that raised pieces can sink back.
    Feel(press, dt);
}

LevelBoundary::Press LevelBoundary::FindPress(wy::Vec3 local, wy::Vec3 push) const {
    Press best;
    push.y = 0.f;
    const float strength = glm::length(push);
    // Ignores a faint push, which also keeps the division below away from zero.
    if (strength < 0.2f) return best;
    const wy::Vec3 dir = push / strength;
    // Only on the ground: the base and the road beyond the entrance have edges of their own.
    const float slack = kerbWidth + 0.5f;
    if (local.x < min_.x - slack || local.x > max_.x + slack || local.z < min_.z - slack ||
        local.z > max_.z + slack)
        return best;
    const float distance[] = {local.z - min_.z, max_.z - local.z, local.x - min_.x, max_.x - local.x};
    const wy::Vec3 at[] = {
        {local.x, 0.f, min_.z}, {local.x, 0.f, max_.z}, {min_.x, 0.f, local.z}, {max_.x, 0.f, local.z}};
    // Starts as the farthest distance that counts and shrinks with each match, so the closest
    // pushed edge wins. In a corner with both edges pushed, at 0.9 and 0.75, the second is chosen.
    float nearest = pressMargin;
    for (int edge = 0; edge < 4; ++edge) {
        // The push must lean outwards, within about 70 degrees of straight across the edge;
        // driving along the edge or away from it is no press.
        if (distance[edge] > nearest || glm::dot(dir, kOut[edge]) < 0.35f) continue;
        // With the default width of 9, pushing out within 4.5 of the centre line is not a press.
        if (edge == 0 && std::fabs(local.x - centre_.x) < entranceWidth * 0.5f) continue;  // the way home
        best = {edge, at[edge]};
        nearest = distance[edge];
    }
    return best;
}

void LevelBoundary::Feel(const Press& press, float dt) {
    const float top = max_.y;
    for (Kerb& kerb : kerbs_) {
        float target = 0.f;
        if (kerb.edge == press.edge) {
            // Edges 0 and 1 run along x, the other two along z.
            const float along =
                kerb.edge < 2 ? std::fabs(kerb.mid.x - press.at.x) : std::fabs(kerb.mid.z - press.at.z);
            // Full within 1.5 of the press and none from liftReach on: with the default 3.5, a
            // piece 2.5 away gets 0.5. liftReach must stay above 1.5 for this slope to hold.
            target = std::clamp((liftReach - along) / (liftReach - kFullLiftReach), 0.f, 1.f);
        }
        if (target == 0.f && kerb.lift == 0.f) continue;
        // Up at once, down gently, so a bump reads as a bump.
        const float rate = target > kerb.lift ? 14.f : 3.f;
        // The cap stops a long frame from overshooting: at rate 14 a 0.1 s step would give a
        // factor of 1.4.
        kerb.lift += (target - kerb.lift) * std::min(1.f, rate * dt);
        // The easing only ever approaches zero, so the remainder is cut off; the piece can then be
        // skipped above as at rest.
        if (target == 0.f && kerb.lift < 0.01f) kerb.lift = 0.f;
        wy::GameObject* mark = kerb.mark.get();
        if (!mark) continue;
        wy::Transform* t = mark->transform();
        const float height = kerbHeight + liftHeight * kerb.lift;
        wy::Vec3 scale = t->localScale();
        scale.y = height;
        t->SetLocalScale(scale);
        // The box scales about its centre, so the centre rises by half the height to keep the foot
        // on the ground. With the defaults a full lift is 1.32 high, centred 0.66 above the top.
        t->SetLocalPosition({kerb.mid.x, top + height * 0.5f, kerb.mid.z});
        if (auto* look = mark->GetComponent<wy::MeshRenderer>())
            look->SetColor(wy::Color::Lerp(kerb.color, pressColor, kerb.lift));
    }
}

void LevelBoundary::Build(Level& level) {
    wy::GameObject* ground = nullptr;
    // Looks at direct children only, and the last one of that name wins.
    for (wy::Transform* child : level.transform()->children())
        if (child->gameObject()->name == "Ground") ground = child->gameObject();
    auto* box = ground ? ground->GetComponent<wy::BoxCollider>() : nullptr;
    if (!box) return;  // a level without a ground box has no edge to show
    ground_ = ground->transform();
    wy::GameObject* kerb = scene()->CreateObject("Boundary", ground->transform());
    const wy::Vec3 c = box->center, s = box->size;
    centre_ = c;
    min_ = c - s * 0.5f;
    max_ = c + s * 0.5f;
    const float top = max_.y, y = top + kerbHeight * 0.5f;
    // Pulls the kerb's centre line in by half its width, so its outer face lies flush with the
    // ground's edge.
    const float inset = kerbWidth * 0.5f;
    const float minX = min_.x + inset, maxX = max_.x - inset;
    const float minZ = min_.z + inset, maxZ = max_.z - inset;
    int index = 0;
    // One edge in stripes of alternating colour; the near edge skips the entrance.
    auto edge = [&](int side, wy::Vec3 from, wy::Vec3 to) {
        wy::Vec3 along = to - from;
        float length = glm::length(along);
        // Rounds to whole pieces and stretches them to fit: 19.5 at a segment length of 2 gives 10
        // pieces of 1.95. At least one is made, which also avoids a zero divisor.
        int count = std::max(1, int(std::round(length / segmentLength)));
        wy::Vec3 step = along / float(count);
        bool alongX = std::fabs(along.x) > std::fabs(along.z);
        for (int i = 0; i < count; ++i) {
            wy::Vec3 mid = from + step * (float(i) + 0.5f);
            // Decided by the piece's middle. Skipped pieces still advance i, so the stripes keep
            // their rhythm across the gap.
            if (side == 0 && std::fabs(mid.x - c.x) < entranceWidth * 0.5f) continue;
            // Slightly short of the full step, leaving a thin gap between neighbours.
            float len = glm::length(step) * 0.98f;
            wy::Vec3 scale =
                alongX ? wy::Vec3(len, kerbHeight, kerbWidth) : wy::Vec3(kerbWidth, kerbHeight, len);
            const wy::Color color = i % 2 ? kWhite : kRed;
            wy::GameObject* mark =
                AddGroundMark(*scene(), kerb->transform(), ("Kerb_" + std::to_string(index++)).c_str(),
                              {mid.x, y, mid.z}, scale, color);
            // The middle is stored at the height of the ground's top, not the box's centre,
            // because Feel works out the raised centre itself.
            kerbs_.push_back({mark, side, {mid.x, top, mid.z}, color, 0.f});
        }
    };
    edge(0, {minX, 0.f, minZ}, {maxX, 0.f, minZ});  // the side towards the base
    edge(1, {minX, 0.f, maxZ}, {maxX, 0.f, maxZ});
    edge(2, {minX, 0.f, minZ}, {minX, 0.f, maxZ});
    edge(3, {maxX, 0.f, minZ}, {maxX, 0.f, maxZ});
}

}  // namespace game
