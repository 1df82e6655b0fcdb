/*
 * Counts the units delivered to a bridge, saves the count after each one and opens the deck once
 * the threshold is reached. Start restores a saved count through LoadBridge, while BuildBridge
 * advances it during play and calls OpenBridge on the last unit. Both routes to an open deck end
 * in a delayed navigation mesh rebuild.
 */
#include "game/modes/BridgeHandler.h"

#include <algorithm>
#include <string>

#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/core/SavedValues.h"
#include "game/money/GameController.h"
#include "platform/prefs/Prefs.h"

namespace game {

WY_COMPONENT_FIELDS(BridgeHandler, BridgeId, BridgeBuildCounter, bridgeBuildTreshold, BridgeCollider,
                    BridgeBuildTrigger, GameController, IsCompleted, BuildCounterText, bridgeContent,
                    brickTargetTransform, navMeshSurface)

namespace {
constexpr float kDeckGrowSeconds = 0.3f;
}

void BridgeHandler::Start() {
    if (BuildCounterText) BuildCounterText->text = std::to_string(bridgeBuildTreshold);
    // A bridge keeps what was poured into it across restarts: its level's rubble may all be spent.
    auto* level = gameObject()->GetComponentInParent<Level>();
    // Without a parent Level the key stays empty, so SaveCount writes nothing and progress lasts
    // only for this run.
    if (!level) return;
    saveKey_ = level->levelName + "_bridge_" + std::to_string(BridgeId);
    level->KeepKeyWhileHere(saveKey_);
    const int saved = saved::ReadInt(saveKey_, 0, std::max(bridgeBuildTreshold, 0));
    if (saved > 0) LoadBridge(saved);
}

void BridgeHandler::BuildBridge() {
    // With a threshold of 3, the third unit shows 0, saves 3 and opens the deck; a fourth is
    // ignored here.
    if (BridgeBuildCounter >= bridgeBuildTreshold) return;
    ++BridgeBuildCounter;
    if (BuildCounterText) BuildCounterText->text = std::to_string(bridgeBuildTreshold - BridgeBuildCounter);
    SaveCount();
    if (BridgeBuildCounter >= bridgeBuildTreshold && !IsCompleted) {
        OpenBridge();
        if (BuildCounterText) BuildCounterText->gameObject()->SetActive(false);
        IsCompleted = true;
    }
}

void BridgeHandler::OpenBridge() {
    IsCompleted = true;
    if (bridgeContent) bridgeContent->SetActive(true);
    if (BuildCounterText) BuildCounterText->gameObject()->SetActive(false);
    const wy::Vec3 at = transform()->position();
    transform()->SetPosition(wy::Vec3(at.x, -1000.f, at.z));
    Invoke(&BridgeHandler::RebuildNavMesh, kDeckGrowSeconds);
}

void BridgeHandler::LoadBridge(int BuildCount) {
    BridgeBuildCounter = BuildCount;
    if (BuildCounterText) BuildCounterText->text = std::to_string(bridgeBuildTreshold - BuildCount);
    // A partial count stops here: 4 saved of 10 shows 6 left and leaves the collider and trigger
    // as they were.
    if (BuildCount < bridgeBuildTreshold) return;
    if (bridgeContent) bridgeContent->SetActive(true);
    if (BridgeCollider) BridgeCollider->SetEnabled(false);
    if (BuildCounterText) BuildCounterText->gameObject()->SetActive(false);
    if (BridgeBuildTrigger) BridgeBuildTrigger->SetEnabled(false);
    // Open as if built in this run, so the pipe and the guide treat it as done.
    IsCompleted = true;
    Invoke(&BridgeHandler::RebuildNavMesh, kDeckGrowSeconds);
}

void BridgeHandler::SaveCount() {
    if (!saveKey_.empty()) wy::Prefs::SetInt(saveKey_, BridgeBuildCounter);
}

void BridgeHandler::RebuildNavMesh() {
    // The bridge's own surface comes first, then the level manager's; with neither, nothing is
    // rebuilt.
    wy::NavMeshSurface* surface = navMeshSurface.get();
    if (!surface && GameManager::instance && GameManager::instance->levelManager)
        surface = GameManager::instance->levelManager->navmeshBaker.get();
    if (surface) surface->BuildNavMesh();
}

}  // namespace game
