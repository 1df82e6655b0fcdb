/*
 * Checks a spawner that raises breakable rocks on a spot, one at a time. RockYard sets up the spot
 * with its templates and dust effect, Rocks() and standingRock() tell what stands there, and
 * Break() knocks a rock down without a vehicle. The tests follow the cycle: a first rock at once,
 * the pop-up, the collapse that frees the spawner, the wait, and the next rock. A rock is also a
 * building, so the helpers of DemolitionWorld for parts and given bricks work on it too.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemolitionRig.h"
#include "game/demolition/RockSpawner.h"
#include "game/demolition/SpawnedRock.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"

namespace game {
namespace {

using wy::GameObject;
using wy::Vec3;

// Counts the "Building" volumes a trigger enters and leaves, as the vehicle's detector hears them.
class VolumeWatcher : public wy::Component {
public:
    int enters = 0;
    int exits = 0;
    void OnTriggerEnter(wy::Collider& other) override {
        // CompareTag adds 0 or 1, so colliders with another tag leave the count alone.
        enters += other.gameObject()->CompareTag("Building");
    }
    void OnTriggerExit(wy::Collider& other) override { exits += other.gameObject()->CompareTag("Building"); }
};

// The demolition world with a spawner on a turned spot; the fixture's rocks are a row of five parts
// ("pebble") or three ("slab"), each giving one brick.
struct RockYard : test::DemolitionWorld {
    GameObject* spot = nullptr;
    RockSpawner* spawner = nullptr;
    wy::ParticleSystem* dust = nullptr;

    RockYard(const std::string& name, float spawnTime, const std::vector<std::string>& templates) {
        spot = world.scene().CreateObject(name);
        spot->transform()->SetPosition({5.f, 0.f, 7.f});
        // A quarter turn, so a rock that took over the spot's rotation would be told apart from
        // one raised unturned.
        spot->transform()->SetRotation(glm::angleAxis(glm::radians(90.f), Vec3(0.f, 1.f, 0.f)));
        dust = world.scene().CreateObject("Dust", spot->transform())->AddComponent<wy::ParticleSystem>();
        dust->loop = false;
        dust->Stop();  // it woke up playing
        spawner = spot->AddComponent<RockSpawner>();
        spawner->SpawnTime = spawnTime;
        spawner->SpawnEffect = dust;
        for (const std::string& t : templates) spawner->RockObject.emplace_back("rocks/" + t);
    }

    // The rocks standing under the spot now.
    std::vector<SpawnedRock*> Rocks() const {
        // Looks at direct children only. The dust is a child as well but has no SpawnedRock, and a
        // rock that has been switched off doesn't count as standing.
        std::vector<SpawnedRock*> out;
        for (wy::Transform* child : spot->transform()->children())
            if (auto* rock = child->gameObject()->GetComponent<SpawnedRock>();
                rock && child->gameObject()->activeSelf())
                out.push_back(rock);
        return out;
    }

    static void Break(BuildingPartedCollision& rock) {
        // Goes through every part, including those left after the count has already brought the
        // rock down.
        for (size_t i = 0; i < rock.BuildingParts.size(); ++i) Part(&rock, int(i))->EnableBrickPhysics();
    }
};

// The spawn time is the wait after a collapse, not before the first rock, so even a million
// seconds must not delay it.
TEST(RockSpawner, RaisesItsFirstRockInItsFirstFrameWhateverTheSpawnTime) {
    for (float spawnTime : {0.f, 10.f, 1e6f}) {
        SCOPED_TRACE(spawnTime);
        RockYard yard("Spot", spawnTime, {"pebble"});
        yard.world.Step();
        ASSERT_TRUE(yard.spawner->IsSpawned);
        const std::vector<SpawnedRock*> rocks = yard.Rocks();
        ASSERT_EQ(rocks.size(), 1u);
        EXPECT_EQ(rocks[0]->rockSpawner.get(), yard.spawner);
        EXPECT_EQ(yard.spawner->standingRock(), rocks[0]->GetComponent<BuildingPartedCollision>());
        EXPECT_EQ(yard.spawner->SpawnTimer, 0.f);
        EXPECT_TRUE(yard.dust->isPlaying()) << "the spawn effect plays";

        const wy::Transform* rock = rocks[0]->transform();
        EXPECT_LT(glm::distance(rock->position(), yard.spot->transform()->position()), 1e-4f);
        const wy::Quat turn = rock->rotation();
        // A quaternion and its negative are the same rotation, so only the size of w is compared;
        // 1 means no turn.
        EXPECT_NEAR(std::abs(turn.w), 1.f, 1e-5f) << "raised unturned, whatever the spot's turn";
        EXPECT_NEAR(rock->localScale().x, 0.5f, 1e-5f) << "from the template's own scale";

        // The pop-up: past the end with an overshoot, then the standing size at 0.5 s.
        float largest = 0.f;
        // Forty frames are about 0.67 s, enough to run past the end of the pop-up at 0.5 s.
        for (int frame = 0; frame < 40; ++frame) {
            yard.world.Step();
            largest = std::max(largest, rock->localScale().x);
        }
        EXPECT_GT(largest, 3.01f);
        // Compared exactly: the pop-up has to finish on the standing size itself and not merely
        // come close.
        EXPECT_EQ(rock->localScale(), Vec3(3.f));
    }
}

TEST(RockSpawner, ACollapsedRockFreesItsSpawnerAndTheNextRisesSpawnTimeLater) {
    RockYard yard("Quarry", 10.f, {"pebble"});
    GameObject* detector = yard.world.scene().CreateObject("Detector");
    detector->transform()->SetPosition(yard.spot->transform()->position());
    detector->AddComponent<wy::Rigidbody>()->isKinematic = true;
    detector->AddComponent<wy::BoxCollider>()->isTrigger = true;
    auto* watcher = detector->AddComponent<VolumeWatcher>();

    yard.world.StepSeconds(2.f);
    ASSERT_EQ(yard.Rocks().size(), 1u);
    ASSERT_EQ(watcher->enters, 1);
    BuildingPartedCollision* rock = yard.spawner->standingRock();
    ASSERT_TRUE(rock);
    // Taken while the rock lives. The reference turns false once the object is destroyed, which is
    // how its removal is seen below.
    const wy::Ref<GameObject> first = rock->gameObject();

    RockYard::Break(*rock);
    // No frame has run since the break, so the collapse and the freeing of the spawner happen
    // inside the calls themselves.
    ASSERT_TRUE(rock->IsBuildingCollapsed);
    const double collapsedAt = wy::Time::time();
    EXPECT_FALSE(yard.spawner->IsSpawned) << "freed at the collapse";
    EXPECT_EQ(yard.spawner->standingRock(), nullptr);
    // The world's stack has capacity 0, so the brick stays where it was given and can be counted.
    EXPECT_EQ(yard.GivenBricks().size(), 1u) << "a rock gives its bricks like any building";

    yard.world.Step(4);
    EXPECT_FALSE(first) << "the broken rock is gone, parts and all";
    EXPECT_EQ(watcher->exits, 1) << "the vehicle hears it leave the rock before the rock goes";

    while (!yard.spawner->IsSpawned && wy::Time::time() < collapsedAt + 20.0) yard.world.Step();
    // The loop sees the new rock only at a frame's end, so the wait may be off by one frame. Its
    // limit of 20 s keeps a spawner that never raises a rock from hanging the test.
    EXPECT_NEAR(wy::Time::time() - collapsedAt, 10.0, 1.0 / 60.0 + 1e-6);
    EXPECT_EQ(yard.Rocks().size(), 1u);
}

TEST(RockSpawner, ChoosesEachRockFromItsTemplates) {
    struct Case {
        std::string name;
        std::vector<std::string> templates;
        std::set<std::string> raised;
    };
    // With one template no other name may appear; with two, both must turn up in thirty rocks. If
    // the picks are even and independent, missing one has a chance of 2 in 2^30.
    for (const Case& c :
         {Case{"OneKind", {"slab"}, {"slab"}}, Case{"TwoKinds", {"pebble", "slab"}, {"pebble", "slab"}}}) {
        SCOPED_TRACE(c.name);
        RockYard yard(c.name, 0.f, c.templates);
        std::set<std::string> raised;
        for (int i = 0; i < 30; ++i) {
            // With a spawn time of 0, four frames must be enough to clear the broken rock and
            // raise the next.
            yard.world.Step(4);
            BuildingPartedCollision* rock = yard.spawner->standingRock();
            ASSERT_TRUE(rock) << "rock " << i;
            raised.insert(rock->buildingName);
            RockYard::Break(*rock);
        }
        EXPECT_EQ(raised, c.raised);
    }
}

TEST(RockSpawner, AnEmptyTemplateListIsAContentErrorNotACrash) {
    // Listens before the yard is built, so an error logged during the set-up would be caught too.
    wy::LogCapture log;
    RockYard yard("BareSpot", 0.f, {});
    yard.world.Step(3);
    EXPECT_TRUE(yard.Rocks().empty());
    EXPECT_EQ(yard.spawner->standingRock(), nullptr);
    int reports = 0;
    // A line counts only if it names both the spot and the empty list, so whoever reads the log
    // can find the object.
    for (const std::string& line : log.Errors())
        reports += line.find("BareSpot") != std::string::npos &&
                   line.find("RockObject is empty") != std::string::npos;
    // Three frames have run with a spawn time of 0, so the error must not repeat every frame.
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace game
