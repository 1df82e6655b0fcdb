/*
 * Decides what the bot does about the bank, and reports its steps through a callback. Errand names
 * a place to stand, the money pick-up before the upgrade pad, and OnPad presses a button once the
 * bot is there. Both ask Choice, so the trip and the press follow the same rules, though money and
 * levels are read afresh each time. A pop-up is answered over several calls of AnswerPopUp, with
 * the state kept in members between them. The times passed in are seconds on one clock that must
 * run forwards, since the waits are measured from stored times.
 */
#include "app/BotBank.h"

#include "game/money/BankControl.h"
#include "game/money/BankUpgradeArea.h"
#include "game/money/BankUpgradeUI.h"
#include "game/money/GameController.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/services/AdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIEventSystem.h"

namespace wy::app {

namespace {
// A player reads the pop-up before answering, and tries the other button when a video is not ready.
constexpr double kReadSeconds = 0.8;
// Counted from the moment the pop-up is first seen open, not from the first press.
constexpr double kGiveUpOnVideo = 6.0;
// The video ready query is journaled, so it is asked now and then, not every frame.
constexpr double kVideoCheckSeconds = 2.0;
// Bank levels worth buying with money before the money goes elsewhere.
constexpr int kMoneyLevels = 3;
// Holds for the lifetime of one BotBank, as videoUpgrades_ only goes up.
constexpr int kVideoUpgrades = 2;
// A pick-up still showing after this long is left alone for kCollectPauseSeconds, and the upgrades
// get their turn meanwhile.
constexpr double kCollectGiveUpSeconds = 25.0;
constexpr double kCollectPauseSeconds = 60.0;
}  // namespace

BotBank::BotBank(Scene& scene, Say say) : scene_(scene), say_(std::move(say)) {}

game::GameController* BotBank::Controller() {
    return game::GameController::instance.get();
}

game::BankControl* BotBank::Bank() {
    if (!bank_) bank_ = scene_.FindObjectOfType<game::BankControl>();
    return bank_.get();
}

// The true argument takes in inactive objects: the panel is hidden away from the pad, yet its
// costs are needed to decide on the trip there.
game::BankUpgradeUI* BotBank::Panel() {
    if (!panel_) panel_ = scene_.FindObjectOfType<game::BankUpgradeUI>(true);
    return panel_.get();
}

// False for a null button or a press the event system did not take; callers note an answer or
// count an upgrade only on true.
bool BotBank::Press(Button* button) {
    if (!button) return false;
    std::string why;
    return scene_.Service<UIEventSystem>().PressButton(*button, &why);
}

// Between two queries the last answer is returned. videoCheckedAt_ starts at -100, so a first call
// at time 0 already asks.
bool BotBank::VideoReady(double time) {
    if (time - videoCheckedAt_ >= kVideoCheckSeconds) {
        videoCheckedAt_ = time;
        videoReady_ = AdService::IsRewardedReady();
    }
    return videoReady_;
}

// Meant to be called again and again while the pop-up is open. With watchNext_ set, no ad showing
// and a pop-up opened at 10.0, the video button is tried at 10.8 and each second up to 15.8; at
// 16.8 the 6 seconds are over and the bot declines.
bool BotBank::AnswerPopUp(double time) {
    game::GameController* controller = Controller();
    bool open = controller && controller->PopUpPanel && controller->PopUpPanel->activeInHierarchy();
    if (!open) {
        // The answer is settled on closing, not on the press: a video tried and then declined
        // counts as declined, so the video is tried again next time.
        if (answering_) {
            say_("bonus pop-up: " + lastAnswer_);
            // The other answer next time.
            watchNext_ = lastAnswer_ == "declined";
        }
        answering_ = false;
        return false;
    }
    if (!answering_) {
        answering_ = true;
        answerStarted_ = time;
        nextAnswerTry_ = time + kReadSeconds;
        lastAnswer_ = "declined";
    }
    if (time < nextAnswerTry_ || AdService::Showing()) return true;
    nextAnswerTry_ = time + 1.0;
    // A video that will not come (none loaded, or closed before its end) is declined in the end.
    if (watchNext_ && time - answerStarted_ < kGiveUpOnVideo) {
        if (Press(controller->RewardedButton.get())) lastAnswer_ = "watched a video for double";
    } else if (Press(controller->NoThanksButton.get())) {
        lastAnswer_ = "declined";
    }
    return true;
}

Button* BotBank::Choice(bool pressNow) {
    game::BankUpgradeUI* panel = Panel();
    game::GameController* controller = Controller();
    if (!panel || !controller || !panel->bankControl) return nullptr;
    const game::BankControl& bank = *panel->bankControl;
    const int money = controller->InGameCurrency;
    // The cost grows in a straight line with the level: an initial 100 and an increase of 50 give
    // 200 at level 2.
    const int capacityCost = panel->_initialCapacityCost + panel->_capacityCostIncrease * bank.capacityLevel;
    const int rateCost =
        panel->_initialIncomeRateCost + panel->_incomeRateCostIncrease * bank.incomeRateLevel;
    // The cheaper of the two first, with money while the levels are low.
    bool capacityFirst = capacityCost <= rateCost;
    Button* first = capacityFirst ? panel->upgradeCapacityWithCurrencyButton.get()
                                  : panel->upgradeIncomeRateWithCurrencyButton.get();
    Button* second = capacityFirst ? panel->upgradeIncomeRateWithCurrencyButton.get()
                                   : panel->upgradeCapacityWithCurrencyButton.get();
    const int firstCost = capacityFirst ? capacityCost : rateCost;
    const int secondCost = capacityFirst ? rateCost : capacityCost;
    const int firstLevel = capacityFirst ? bank.capacityLevel : bank.incomeRateLevel;
    const int secondLevel = capacityFirst ? bank.incomeRateLevel : bank.capacityLevel;
    if (money >= firstCost && firstLevel < kMoneyLevels) return first;
    if (money >= secondCost && secondLevel < kMoneyLevels) return second;
    // The first video needs no purchase before it, the second needs at least one made with money.
    // It goes to the lower level, and to the income rate when both are equal.
    if (videoUpgrades_ < kVideoUpgrades && videoUpgrades_ <= moneyUpgrades_) {
        Button* video = bank.incomeRateLevel <= bank.capacityLevel
                            ? panel->upgradeIncomeRateWithRewardButton.get()
                            : panel->upgradeCapacityWithRewardButton.get();
        // Away from the pad the panel is hidden; whether a video is ready decides the trip.
        if (!pressNow || (video && video->IsInteractable())) return video;
    }
    return nullptr;
}

BotEconomy::Plan BotBank::Errand(bool insideBase, bool levelDone, double time) {
    BotEconomy::Plan plan;
    game::BankControl* bank = Bank();
    if (!bank || !bank->targetBuilding || !bank->targetBuilding->IsCompleted) return plan;
    if (!insideBase && !levelDone) return plan;
    GameObject* pickup = bank->_moneyCollectObject.get();
    auto* volume = pickup ? pickup->GetComponent<Collider>() : nullptr;
    const bool waiting = pickup && pickup->activeInHierarchy() && volume && volume->enabled();
    // The give-up clock starts anew whenever the pick-up is gone, so only an unbroken wait counts
    // towards the limit.
    if (!waiting) collectSince_ = -1.0;
    if (waiting && time >= collectPausedUntil_) {
        if (collectSince_ < 0.0) collectSince_ = time;
        if (time - collectSince_ > kCollectGiveUpSeconds) {
            say_("bank: its money out of reach for now");
            collectPausedUntil_ = time + kCollectPauseSeconds;
            collectSince_ = -1.0;
            return plan;
        }
        plan.any = true;
        plan.position = pickup->transform()->position();
        plan.what = "bank: collect its money";
        return plan;
    }
    game::BankUpgradeUI* panel = Panel();
    auto* pad = scene_.FindObjectOfType<game::BankUpgradeArea>();
    if (!panel || !pad) return plan;
    Button* choice = Choice(false);
    // Only a video upgrade depends on an ad being ready; a money upgrade was already checked
    // against the currency in Choice.
    bool video = choice && (choice == panel->upgradeCapacityWithRewardButton.get() ||
                            choice == panel->upgradeIncomeRateWithRewardButton.get());
    if (!choice || (video && !VideoReady(time))) return plan;
    plan.any = true;
    plan.position = pad->transform()->position();
    plan.what = video ? "bank: an upgrade for a video" : "bank: an upgrade for money";
    return plan;
}

void BotBank::OnPad(double time) {
    if (time < nextPadPress_ || AdService::Showing()) return;
    game::BankUpgradeUI* panel = Panel();
    if (!panel || !panel->gameObject()->activeInHierarchy()) return;
    // Set before the choice is made, so an attempt that finds nothing to press also waits a
    // second.
    nextPadPress_ = time + 1.0;
    Button* choice = Choice(true);
    if (!choice || !choice->IsInteractable()) return;
    bool video = choice == panel->upgradeCapacityWithRewardButton.get() ||
                 choice == panel->upgradeIncomeRateWithRewardButton.get();
    if (!Press(choice)) return;
    if (video) {
        ++videoUpgrades_;
        // The ready answer was for the video just used; the next trip for one waits for a new
        // query.
        videoReady_ = false;
        say_(
            "bank upgrade: a video for the " +
            std::string(choice == panel->upgradeCapacityWithRewardButton.get() ? "capacity" : "income rate"));
    } else {
        ++moneyUpgrades_;
        say_("bank upgrade: " +
             std::string(choice == panel->upgradeCapacityWithCurrencyButton.get() ? "capacity"
                                                                                  : "income rate") +
             " for money");
    }
}

}  // namespace wy::app
