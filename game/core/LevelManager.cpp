/*
 * Moves the game from one level to the next and drives the next-level button. LoadNextLevel
 * dismisses the current level, advances and saves the index, closes the gate and starts
 * LoadLevelAsync, which instantiates the template, initialises its Level and schedules the gate to
 * open. Update works out from the player's position whether the vehicle is in the base, picks the
 * button's target from that and _levelCompleted, then eases the button towards it. A click loads
 * the next level only when the level is complete and the player is inside the base.
 */
#include "game/core/LevelManager.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/GateController.h"
#include "game/core/Level.h"
#include "game/core/SavedValues.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "game/vehicle/CameraFollow.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"

namespace game {

WY_COMPONENT_FIELDS(LevelManager, levelPath, navmeshHolder, playerTransform, movementReference,
                    levelTemplateNameList, levelLoadPosition, levelCenterPosition, levelLeavePosition,
                    gateController, currentLevel, currentLevelIndex, loadedLevel, nextLevelButton,
                    _closedPosition, _openedPosition, _halfOpenedPosition, goToYourBaseText, buttonAnchors,
                    targetButtonAnchors, _canLoadNextLevel, _levelCompleted, _firstTimeOpened, _insideBase,
                    insideBaseReferenceObject, navmeshBaker)

namespace {
const std::string kCurrentLevelIndexKey = "CurrentLevelIndex";
// Equal to kEnterSeconds in Level.cpp, so the gate opens and the navmesh is baked as the level
// comes to rest; change the two together.
constexpr float kGateOpenDelay = 2.f;
constexpr float kFirstTimeOpenSeconds = 3.f;
constexpr float kButtonFollowRate = 10.f;

wy::RectTransform* RectOf(wy::Button* button) {
    return button ? button->gameObject()->GetComponent<wy::RectTransform>() : nullptr;
}
}  // namespace

void LevelManager::Start() {
    Initialize();
}

void LevelManager::Initialize() {
    // The gate must record its closed pose first, because LoadNextLevel calls CloseGate.
    if (gateController) gateController->InitializeGate();
    LoadNextLevel();
    if (nextLevelButton) nextLevelButton->AddListener([this] { NextLevelButtonClicked(); });
    if (auto* rect = RectOf(nextLevelButton.get())) buttonAnchors = rect->anchoredPosition;
    if (goToYourBaseText) {
        wy::Transform* text = goToYourBaseText->transform();
        // Built once and left paused; a click outside the base replays it, so it must outlive its
        // first run. One play takes 0.2 + 2 + 0.2 = 2.4 seconds.
        goToBaseWarningSequence = wy::tween::Sequence()
                                      .Append(wy::tween::Scale(text, wy::Vec3(1.f), 0.2f))
                                      .AppendInterval(2.f)
                                      .Append(wy::tween::Scale(text, wy::Vec3(0.f), 0.2f))
                                      .SetAutoKill(false)
                                      .Pause();
    }
    // Stays on until the first gate opening; LateCallGateOpen turns it off and nothing in this
    // class turns it on again.
    SetNavmeshHolderEnabled(true);
}

void LevelManager::OnDestroy() {
    // The listener captures this, so it must not outlive the manager.
    if (nextLevelButton) nextLevelButton->RemoveAllListeners();
}

Level* LevelManager::playedLevel() const {
    return loadedLevel ? loadedLevel->GetComponent<Level>() : nullptr;
}

void LevelManager::LoadNextLevel() {
    _firstTimeOpened = false;
    // The completed level's pending half-show would otherwise leave the button half open on the next.
    CancelInvoke(&LevelManager::HalfShowNextLevelButton);
    CancelInvoke(&LevelManager::DisableFirstTimeBool);
    // Leaving a level (its sites and parcels forgotten) and moving the index on are one change: a
    // kill part-way leaves the old level with its progress, or the new one.
    wy::Prefs::Batch change;
    if (loadedLevel) {
        if (Level* level = playedLevel()) level->LeaveScene();
        // Carried on in memory, not read back: a store refusing the write must not replay the level.
        ++currentLevelIndex;
        // Stored before wrapping: after index 4 of a five-level list, 5 is saved, and the wrap
        // below makes it 0 both now and on the next start.
        wy::Prefs::SetInt(kCurrentLevelIndexKey, currentLevelIndex);
    } else if (wy::Prefs::HasKey(kCurrentLevelIndexKey)) {
        // Any whole number names a level: past the end (or below 0) it wraps round the list.
        currentLevelIndex = saved::ReadInt(kCurrentLevelIndexKey, saved::kMinInt, saved::kMaxInt);
    } else {
        currentLevelIndex = 0;
        wy::Prefs::SetInt(kCurrentLevelIndexKey, 0);
    }
    int count = int(levelTemplateNameList.size());
    if (count == 0) {
        change.Commit();
        wy::Log::ErrorOnce(
            "LevelManager.levelTemplateNameList",
            "LevelManager \"" + gameObject()->transform()->Path() + "\": levelTemplateNameList is empty");
        return;
    }
    // Adding count before the second modulo handles negatives: with 5 levels, -1 gives (-1 + 5) %
    // 5 = 4, and 7 gives (2 + 5) % 5 = 2.
    currentLevelIndex = ((currentLevelIndex % count) + count) % count;
    std::string attemptKey = std::to_string(currentLevelIndex) + "_attempt";
    // The value read is capped at kMaxInt - 1 so that adding one cannot overflow.
    wy::Prefs::SetInt(attemptKey, saved::ReadInt(attemptKey, 0, saved::kMaxInt - 1) + 1);
    // Committed before the load starts, since that can span many frames and the batch should cover
    // only the level change.
    change.Commit();
    if (gateController) gateController->CloseGate();
    StartRoutine(LoadLevelAsync(currentLevelIndex));
    HideNextLevelButton();
    if (GameManager::instance) GameManager::instance->OnLevelPassed();
}

wy::Routine LevelManager::LoadLevelAsync(int index) {
    // Cleared before the level is initialised, because completing the last build area sets both
    // again; clearing them afterwards could lose that.
    _levelCompleted = false;
    _firstTimeOpened = false;
    std::string path = levelPath + levelTemplateNameList[size_t(index)];
    request = wy::Assets::LoadAsync(path);
    while (!request->isDone()) co_await wy::NextFrame{};
    auto asset = request->asset();
    // Without a template the gate stays closed, as its opening is scheduled only further down.
    if (!asset) {
        wy::Log::Error("LevelManager: level template \"" + path + "\" did not load");
        co_return;
    }
    wy::Vec3 at = levelLoadPosition ? levelLoadPosition->position() : wy::Vec3(0.f);
    wy::GameObject* level = scene()->Instantiate(*asset, at, wy::Quat(1.f, 0.f, 0.f, 0.f));
    loadedLevel = level;
    if (auto* component = level ? level->GetComponent<Level>() : nullptr) {
        component->InitializeLevel(levelCenterPosition.get(), levelLeavePosition.get());
    } else {
        wy::Log::Error("LevelManager: level template \"" + path + "\" has no Level component on its root");
    }
    Invoke(&LevelManager::LateCallGateOpen, kGateOpenDelay);
    HideNextLevelButton();
}

void LevelManager::LateCallGateOpen() {
    // The old level has been gone a second by now.
    wy::memory::ReleaseFree();
    if (gateController) gateController->OpenGate();
    SetNavmeshHolderEnabled(false);
    StartRoutine(BakeOnceStanding());
}

wy::Routine LevelManager::BakeOnceStanding() {
    // The slide's last step comes after this frame's invokes: baked before it, the way would lie a few
    // millimetres off the ground it was made for.
    co_await wy::EndOfFrame{};
    if (navmeshBaker) navmeshBaker->BuildNavMesh();
}

void LevelManager::SetNavmeshHolderEnabled(bool enabled) {
    if (!navmeshHolder) return;
    if (auto* surface = navmeshHolder->GetComponent<wy::NavMeshSurface>()) surface->SetEnabled(enabled);
}

void LevelManager::Update() {
    if (wy::Input::KeyDown(wy::Key::L)) LoadNextLevel();
    ControlInsideBase();
    ControlNextLevelButton();
    MoveNextLevelButton();
}

void LevelManager::ControlInsideBase() {
    if (!insideBaseReferenceObject || !playerTransform) return;
    float zr = insideBaseReferenceObject->position().z;
    float zp = playerTransform->position().z;
    CameraFollow* camera = GameManager::instance ? GameManager::instance->cameraFollow.get() : nullptr;
    // Inside means a smaller z than the reference: with the reference at 10, a player at 9.5 is
    // in. Equal values match neither branch, so the state holds, and the camera is told only on a
    // crossing.
    if (zr > zp && !_insideBase) {
        _insideBase = true;
        if (camera) camera->ZoomOut();
    } else if (zr < zp && _insideBase) {
        _insideBase = false;
        if (camera) camera->ZoomIn();
    }
}

void LevelManager::ControlNextLevelButton() {
    if (!_levelCompleted) return;
    bool hasSpeed = movementReference && movementReference->HasSpeed;
    // In the base the button is fully open while the vehicle stands still and half open while it
    // moves. Outside it is half open, except that the first full showing is left alone for its
    // three seconds.
    if (_insideBase) {
        if (hasSpeed)
            HalfShowNextLevelButton();
        else
            ShowNextLevelButton(false);
    } else if (!_firstTimeOpened) {
        HalfShowNextLevelButton();
    }
}

void LevelManager::MoveNextLevelButton() {
    auto* rect = RectOf(nextLevelButton.get());
    if (!rect) return;
    // A 0.02 s frame covers 0.2 of the remaining distance. Capping at 1 makes a frame longer than
    // 0.1 s land on the target instead of overshooting it.
    float t = std::min(1.f, std::max(0.f, wy::Time::deltaTime() * kButtonFollowRate));
    wy::Vec2 target(targetButtonAnchors.x, targetButtonAnchors.y);
    rect->anchoredPosition += (target - rect->anchoredPosition) * t;
}

// Each button state sets where the button slides to: its own x, the button's current y.
void LevelManager::SetButtonTarget(float x) {
    auto* rect = RectOf(nextLevelButton.get());
    targetButtonAnchors = wy::Vec3(x, rect ? rect->anchoredPosition.y : targetButtonAnchors.y, 0.f);
}

void LevelManager::HideNextLevelButton() {
    SetButtonTarget(_closedPosition.x);
}

void LevelManager::HalfShowNextLevelButton() {
    SetButtonTarget(_halfOpenedPosition.x);
}

void LevelManager::ShowNextLevelButton(bool firstTimeForLevel) {
    SetButtonTarget(_openedPosition.x);
    if (firstTimeForLevel) {
        _firstTimeOpened = true;
        // The half-show and the flag's reset fall due together, and LoadNextLevel has to cancel
        // both.
        Invoke(&LevelManager::HalfShowNextLevelButton, kFirstTimeOpenSeconds);
        Invoke(&LevelManager::DisableFirstTimeBool, kFirstTimeOpenSeconds);
    }
}

void LevelManager::DisableFirstTimeBool() {
    _firstTimeOpened = false;
}

void LevelManager::LevelCompletedOperations() {
    _levelCompleted = true;
    _firstTimeOpened = true;
    ShowNextLevelButton(true);
}

void LevelManager::NextLevelButtonClicked() {
    // Sent ahead of the checks, so clicks that load nothing are counted too.
    Analytics::SendDesignEvent("LetsGoButtonClicked");
    if (!_levelCompleted) return;
    if (!_insideBase) {
        goToBaseWarningSequence.Restart();
        return;
    }
    if (AdManager::instance) AdManager::instance->ShowInterstitialAd();
    LoadNextLevel();
}

}  // namespace game
