/*
 * Holds what the vehicle's modes share: the wagon count with its visible slots and gauge, the
 * break or build mode with its buttons, and the robot arms. A new count passes through
 * SetStackCounter, which also triggers the full-wagon warning, while the callers show or hide the
 * matching meshes. Start must run before the warning, shake and coin sequences are used, because
 * it builds them, and it sorts the slots that the count indexes. Update then polls keys, gauges,
 * buttons and the building the arms are holding.
 */
#include "game/modes/VehicleModeChanger.h"

#include <algorithm>
#include <string>

#include "game/demolition/BuildingPartedCollision.h"
#include "game/modes/BridgeHandler.h"
#include "game/modes/RobotArmScript.h"
#include "game/modes/TargetBuildingParted.h"
#include "game/modes/UpgradeArea.h"
#include "game/modes/VehicleFunctions.h"
#include "game/money/GameController.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/services/PublisherKit.h"

namespace game {

WY_COMPONENT_FIELDS(VehicleModeChanger, VehicleModeObjects, VehicleFunctions, AparatObjects, CurrentVagon,
                    UpgradedVagon, UpgradeVagonMesh, UpgradeVagonMeshes, turnFrequency, CurrentModeObject,
                    VehicleMovement, BuildButton, BreakButton, breakButtonReleaseSprite,
                    buildButtonReleaseSprite, breakButtonPressedSprite, buildButtonPressedSprite,
                    ParticlePlace, ChangeModeEffect, IsBuildMode, StackMesh, StackMesh2, _stackCounter,
                    currentMode, RobotArmsActivated, RobotArms, fillSlider, StackText, fullWarningObject,
                    fullWarningShown, CoinTextObject, CoinPunchAnimationScale, molozObject, IsExchanging,
                    ExchangeTime, ExchangeTimeCounter, ExchangePerMoloz, UpgradeParticle, modeButtonsReach,
                    robotArmsPowerLevel)

namespace {
void ShowObject(wy::Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}
}  // namespace

// Reads the setting afresh, while switchEnabled_ keeps the value SetMode last applied;
// RefreshModeButtons compares the two. Just the value 1 means enabled. Without a controller the
// default of 1 stands unless the remote data writes another.
bool VehicleModeChanger::SwitchEnabled() {
    if (GameController::instance) return GameController::instance->playerConfig.VehicleSwitchEnabled == 1;
    // Without the game controller the remote data is read here, where the controller would fill it.
    int enabled = 1;
    wy::PublisherKit::LoadRemoteData({{"VehicleSwitchEnabled", &enabled}});
    return enabled == 1;
}

// Stores the value without clamping and leaves the meshes alone, so callers keep it in range and
// switch the slots. The full check comes second because it reads the stored count.
void VehicleModeChanger::SetStackCounter(int value) {
    _stackCounter = value;
    CheckFullTextShow();
}

void VehicleModeChanger::Start() {
    // Turns by -45 degrees per turnFrequency seconds, and each loop adds to the last: -45, -90,
    // -135. Linear easing keeps the speed even across loops.
    if (!AparatObjects.empty() && AparatObjects[0])
        wy::tween::LocalRotate(AparatObjects[0].get(), wy::Vec3(-45.f, 0.f, 0.f), turnFrequency)
            .SetRelative(true)
            .SetEase(wy::Ease::Linear)
            .SetLoops(-1, wy::LoopType::Incremental)
            .LinkTo(this);

    // Sorting from the lowest slot up makes the wagon fill from the bottom, since the count is
    // used as an index into this list. A missing slot counts as height 0, and the stable sort
    // keeps slots of equal height in their given order.
    auto byHeight = [](const wy::Ref<wy::MeshRenderer>& a, const wy::Ref<wy::MeshRenderer>& b) {
        return (a ? a->transform()->position().y : 0.f) < (b ? b->transform()->position().y : 0.f);
    };
    std::stable_sort(StackMesh.begin(), StackMesh.end(), byHeight);

    if (auto* area = scene()->FindObjectOfType<UpgradeArea>(true)) area->SetVagons();

    RefreshGauges();

    if (fullWarningObject) fullWarningObject->transform()->SetLocalScale(wy::Vec3(0.f));
    // Grows for 0.2 s, holds for 2 s and shrinks for 0.2 s, so the warning can appear again about
    // 2.4 s after it starts. SetAutoKill(false) lets Restart replay it.
    fullWarningSequence = wy::tween::Sequence()
                              .Append(wy::tween::Scale(fullWarningObject.get(), 1.f, 0.2f))
                              .AppendInterval(2.f)
                              .Append(wy::tween::Scale(fullWarningObject.get(), 0.f, 0.2f))
                              .OnComplete([this] { FullWarningSequecenCompleted(); })
                              .SetAutoKill(false)
                              .LinkTo(this)
                              .Pause();
    if (molozObject)
        ShakeMoloz =
            wy::tween::Sequence()
                .Append(wy::tween::ShakePosition(molozObject.get(), 0.5f, 0.2f, 10, 90.f, false, true))
                .SetLoops(-1)
                .SetAutoKill(false)
                .LinkTo(this)
                .Pause();
    if (CoinTextObject) {
        // Read before the first punch, so the text returns to its own size and not to an enlarged
        // one.
        coinInitialScale_ = CoinTextObject->transform()->localScale();
        CoinTextSequence = wy::tween::Sequence()
                               .Append(wy::tween::Scale(CoinTextObject.get(), CoinPunchAnimationScale, 0.1f))
                               .OnComplete([this] { CoinTextGoInitialScale(); })
                               .SetAutoKill(false)
                               .LinkTo(this)
                               .Pause();
    }
    // Bound at set-up: the buttons, or the single-mode configuration.
    SetMode();
    // Brings the arm objects in line with RobotArmsActivated, which may already be set when the
    // vehicle starts.
    ShowRobotArms();
}

void VehicleModeChanger::Update() {
    if (wy::Input::KeyDown(wy::Key::Z)) ChangeMode(VehicleModes::BuildMode);
    if (wy::Input::KeyDown(wy::Key::X)) ChangeMode(VehicleModes::BreakMode);
    RefreshGauges();
    // IncreaseStack caps the load: with 100 units aboard and room for 250, this gives 250, not
    // 275. The gauges were refreshed just above, so they show it from the next frame.
    if (wy::Input::KeyDown(wy::Key::Q)) IncreaseStack(175);
    RefreshModeButtons();
    // A building that falls withdraws its volume without a leave: the arms let go of it here.
    if (armsReaching_ && (!armsBuilding_ || armsBuilding_->IsBuildingCollapsed ||
                          !armsBuilding_->gameObject()->activeInHierarchy()))
        PullBackRobotArms();
}

void VehicleModeChanger::RefreshGauges() {
    const int cap = capacity();
    // With 30 units and a capacity of 120 the slider stands at 0.25 and the text reads 30/120. A
    // capacity of 0 gives an empty slider instead of a division by zero.
    if (fillSlider) fillSlider->SetFillAmount(cap > 0 ? float(_stackCounter) / float(cap) : 0.f);
    if (StackText) StackText->text = std::to_string(_stackCounter) + "/" + std::to_string(cap);
}

// Looks for an unfinished building or bridge near the vehicle. A reach of 0 or less turns the
// distance test off and counts as in reach. It searches the scene for two types, which is why
// RefreshModeButtons limits how often it runs.
bool VehicleModeChanger::TargetInReach() const {
    if (modeButtonsReach <= 0.f) return true;
    const wy::Vec3 at = transform()->position();
    const float reach2 = modeButtonsReach * modeButtonsReach;
    // Height is ignored and squares are compared, which saves the root: with a reach of 10, a
    // target 6 away in x and 8 in z gives 36 + 64 = 100 and is just in reach.
    auto near = [&](const wy::Transform* t) {
        const wy::Vec3 d = t->position() - at;
        return d.x * d.x + d.z * d.z <= reach2;
    };
    for (auto* b : scene()->FindObjectsOfType<TargetBuildingParted>())
        if (!b->IsCompleted && near(b->transform())) return true;
    for (auto* b : scene()->FindObjectsOfType<BridgeHandler>())
        if (!b->IsCompleted && near(b->transform())) return true;
    return false;
}

void VehicleModeChanger::RefreshModeButtons() {
    // Checked a few times a second: the buttons are a hint, not a per-frame gauge.
    if (buttonsCheckIn_ > 0.f) {
        buttonsCheckIn_ -= wy::Time::deltaTime();
        return;
    }
    buttonsCheckIn_ = 0.25f;
    // The remote settings arrive after the first frame, once the ad mediation is up.
    if (GameController::instance && SwitchEnabled() != switchEnabled_) {
        SetMode();
        // SetMode zeroes the wait when the switch is enabled, so the quarter second is set again
        // here.
        buttonsCheckIn_ = 0.25f;
        // With the buttons gone the player could not leave build mode by them, so the vehicle is
        // put back into break mode.
        if (!switchEnabled_ && currentMode == VehicleModes::BuildMode) ChangeMode(VehicleModes::BreakMode);
    }
    if (!switchEnabled_) return;
    // Back in break mode away from every target, the buttons go until the next one is near.
    const bool shown = TargetInReach() || currentMode == VehicleModes::BuildMode;
    // The objects are touched just when the visibility changes, not on each check.
    if (shown == modeButtonsShown_) return;
    modeButtonsShown_ = shown;
    ShowObject(BuildButton.get(), shown);
    ShowObject(BreakButton.get(), shown);
}

// Swaps the mode object, its wagon mesh, the button sprites and the state of the arms; asking for
// the current mode does nothing. The old object is hidden before the new one shows, so a pour
// running on it ends through VehicleFunctions::OnDisable.
void VehicleModeChanger::ChangeMode(VehicleModes Mode) {
    if (Mode == currentMode) return;
    if (CurrentModeObject) CurrentModeObject->SetActive(false);
    if (ChangeModeEffect) {
        if (ParticlePlace) ChangeModeEffect->transform()->SetPosition(ParticlePlace->position());
        ChangeModeEffect->Play();
    }
    // Fixes the layout of VehicleModeObjects and UpgradeVagonMeshes: entry 0 is for breaking,
    // entry 1 for building.
    const size_t index = Mode == VehicleModes::BuildMode ? 1 : 0;
    if (index < VehicleModeObjects.size() && VehicleModeObjects[index]) {
        CurrentModeObject = VehicleModeObjects[index];
        if (!CurrentModeObject->activeSelf()) {
            CurrentModeObject->SetActive(true);
            if (UpgradedVagon && UpgradedVagon->activeInHierarchy() && UpgradeVagonMesh &&
                index < UpgradeVagonMeshes.size())
                UpgradeVagonMesh->mesh = UpgradeVagonMeshes[index];
        }
    }
    currentMode = Mode;
    SwitchButtonSprites(Mode);
    if (Mode == VehicleModes::BuildMode) {
        // The rubble shake is started by touching a building in break mode, so it must not carry
        // on into build mode.
        ShakeMoloz.Pause();
        DeactivateRobotArms();
    } else {
        RestoreRobotArms();
    }
}

// The button of the current mode gets its pressed sprite and the other its released one. A missing
// button or image is skipped.
void VehicleModeChanger::SwitchButtonSprites(VehicleModes mode) {
    auto look = [](wy::Button* button, const wy::AssetName& sprite) {
        if (!button) return;
        if (auto* image = button->GetComponent<wy::UIImage>()) image->sprite = sprite;
    };
    const bool build = mode == VehicleModes::BuildMode;
    look(BuildButton.get(), build ? buildButtonPressedSprite : buildButtonReleaseSprite);
    look(BreakButton.get(), build ? breakButtonReleaseSprite : breakButtonPressedSprite);
}

// Runs at start and again when the remote setting changes. It applies the setting, binds the
// buttons and records their visibility. The enabled branch sets up the break look: object 0 and
// the break sprites.
void VehicleModeChanger::SetMode() {
    switchEnabled_ = SwitchEnabled();
    if (switchEnabled_) {
        if (!VehicleModeObjects.empty()) CurrentModeObject = VehicleModeObjects[0];
        SwitchButtonSprites(VehicleModes::BreakMode);
        if (BuildButton) {
            // Clearing first keeps handlers from piling up when SetMode runs again. It also drops
            // listeners added elsewhere.
            BuildButton->RemoveAllListeners();
            BuildButton->AddListener([this] { ChangeMode(VehicleModes::BuildMode); });
        }
        if (BreakButton) {
            BreakButton->RemoveAllListeners();
            BreakButton->AddListener([this] { ChangeMode(VehicleModes::BreakMode); });
        }
        modeButtonsShown_ = TargetInReach();
        // No wait, so the next RefreshModeButtons checks the targets straight away.
        buttonsCheckIn_ = 0.f;
    } else {
        modeButtonsShown_ = false;
    }
    ShowObject(BuildButton.get(), modeButtonsShown_);
    ShowObject(BreakButton.get(), modeButtonsShown_);
}

// With 40 units, 50 added and a capacity of 80, the count becomes 80 and slots 40 to 79 light up.
// A negative amount counts as 0. StackMesh must hold at least capacity() entries.
void VehicleModeChanger::IncreaseStack(int molozCount) {
    const int newCount = std::min(_stackCounter + std::max(molozCount, 0), capacity());
    for (int i = std::max(_stackCounter, 0); i < newCount; ++i)
        if (StackMesh[size_t(i)]) StackMesh[size_t(i)]->SetEnabled(true);
    SetStackCounter(newCount);
}

// Rebuilds the visible slots from the stored count by hiding all and then showing the lowest ones.
// Unlike the overload that takes a value, it neither changes the count nor checks for a full
// wagon.
void VehicleModeChanger::SetStackCounter() {
    for (auto& slot : StackMesh)
        if (slot) slot->SetEnabled(false);
    const int shown = std::clamp(_stackCounter, 0, capacity());
    for (int i = 0; i < shown; ++i)
        if (StackMesh[size_t(i)]) StackMesh[size_t(i)]->SetEnabled(true);
}

void VehicleModeChanger::PlayCoinSequence() {
    CoinTextSequence.Restart();
}

// Runs when the punch completes and eases the text back with a separate tween, so CoinTextSequence
// itself holds just the enlarging step.
void VehicleModeChanger::CoinTextGoInitialScale() {
    if (CoinTextObject) wy::tween::Scale(CoinTextObject.get(), coinInitialScale_, 0.1f).LinkTo(this);
}

// The flag keeps further count changes at a full wagon from restarting a warning already on
// screen. It drops when the sequence completes, after which the next count set at or above
// capacity shows the warning again.
void VehicleModeChanger::CheckFullTextShow() {
    if (_stackCounter >= capacity() && !fullWarningShown) {
        fullWarningShown = true;
        fullWarningSequence.Restart();
    }
}

// Shows the warning whatever the count, and restarts one that is already running.
void VehicleModeChanger::ShowFullText() {
    fullWarningShown = true;
    fullWarningSequence.Restart();
}

void VehicleModeChanger::FullWarningSequecenCompleted() {
    fullWarningShown = false;
}

// Switches the arms off until RestoreRobotArms: ReachRobotArms passes over deactivated ones. It
// also lets go of the building and puts the vehicle's turning speed back to rotSpeedFirst. Without
// activated arms it does nothing.
void VehicleModeChanger::DeactivateRobotArms() {
    if (!RobotArmsActivated) return;
    wy::Log::Debug("Deatcivate Arms");
    for (auto& arm : RobotArms)
        if (auto* script = arm ? arm->GetComponent<RobotArmScript>() : nullptr) {
            script->IsDeactivated = true;
            script->hitState = false;
        }
    armsBuilding_.reset();
    armsReaching_ = false;
    if (VehicleMovement) VehicleMovement->rotSpeed = VehicleMovement->rotSpeedFirst;
}

// With robotArmsPowerLevel 3, a counter of 2 hides the arms and 3 shows them. An empty arm list
// keeps them off at any power.
void VehicleModeChanger::FitRobotArms(int powerCounter) {
    RobotArmsActivated = !RobotArms.empty() && powerCounter >= robotArmsPowerLevel;
    ShowRobotArms();
}

void VehicleModeChanger::ShowRobotArms() {
    for (auto& arm : RobotArms)
        if (arm && arm->activeSelf() != RobotArmsActivated) arm->SetActive(RobotArmsActivated);
}

// Gives the arms two points on the building to reach for and remembers the building, so that
// Update can release them if it falls. Does nothing without activated arms or on a collapsed
// building.
void VehicleModeChanger::ReachRobotArms(BuildingPartedCollision& building) {
    if (!RobotArmsActivated || building.IsBuildingCollapsed) return;
    wy::Transform* wall = building.transform();
    // Two points on the building's volume where the vehicle's nose meets it, one each side of it.
    wy::Transform* self = transform();
    wy::Vec3 nose = self->position() + self->forward() * 3.f + wy::Vec3(0.f, 1.5f, 0.f);
    // In the building's own space its box is aligned with the axes even when the building is
    // turned, so a clamp per axis finds the point: with centre 0 and size 4, an x of 5 becomes 2.
    // Without a box the nose position is used unchanged.
    wy::Vec3 local = wall->InverseTransformPoint(nose);
    if (auto* box = building.gameObject()->GetComponent<wy::BoxCollider>())
        local = glm::clamp(local, box->center.get() - box->size.get() * 0.5f,
                           box->center.get() + box->size.get() * 0.5f);
    const wy::Vec3 meet = wall->TransformPoint(local);
    auto point = [&](const char* name, float side) {
        // The points are children of the building found by name, so another contact moves the
        // existing pair instead of creating more.
        wy::Transform* p = wall->Find(name);
        if (!p) p = scene()->CreateObject(name, wall)->transform();
        p->SetPosition(meet + self->right() * side);
        return p;
    };
    // The offsets run along the vehicle's right, not the building's, which sets the points 2.4
    // units apart across its path.
    wy::Transform* left = point("ArmPointL", -1.2f);
    wy::Transform* right = point("ArmPointR", 1.2f);
    armsBuilding_ = &building;
    armsReaching_ = true;
    for (auto& arm : RobotArms)
        if (auto* script = arm ? arm->GetComponent<RobotArmScript>() : nullptr)
            if (!script->IsDeactivated && arm->activeInHierarchy()) script->Activate(left, right);
}

// Ends the current reach but leaves IsDeactivated alone, so the arms can reach for the next
// building without RestoreRobotArms.
void VehicleModeChanger::PullBackRobotArms() {
    armsBuilding_.reset();
    armsReaching_ = false;
    for (auto& arm : RobotArms)
        if (auto* script = arm ? arm->GetComponent<RobotArmScript>() : nullptr) script->hitState = false;
}

// Makes the arms usable again without resuming a reach; that takes a new ReachRobotArms call on
// contact with a building.
void VehicleModeChanger::RestoreRobotArms() {
    for (auto& arm : RobotArms)
        if (auto* script = arm ? arm->GetComponent<RobotArmScript>() : nullptr) script->IsDeactivated = false;
}

}  // namespace game
