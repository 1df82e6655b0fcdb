#pragma once
#include <functional>
#include <string>

#include "app/BotEconomy.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace game {
class BankControl;
class BankUpgradeUI;
class GameController;
}  // namespace game
namespace wy {
class Button;
class Scene;
}  // namespace wy

namespace wy::app {

// The bot's dealings with the bank: it collects the money when the pick-up shows and it is in the base
// (or the store is full), answers the bonus pop-up one way and then the other, and buys bank upgrades,
// with money while they are cheap and now and then for a video. Through the buttons and the joystick
// only, like the rest of the bot.
class BotBank {
public:
    using Say = std::function<void(const std::string&)>;
    BotBank(Scene& scene, Say say);

    // Answers an open pop-up; true while one is open (the thumb stays off the screen).
    bool AnswerPopUp(double time);
    // Where to stand for the bank now, if anywhere.
    BotEconomy::Plan Errand(bool insideBase, bool levelDone, double time);
    // Standing on the upgrade pad: presses the upgrade chosen.
    void OnPad(double time);

    int moneyUpgrades() const { return moneyUpgrades_; }
    int videoUpgrades() const { return videoUpgrades_; }

private:
    game::GameController* Controller();
    game::BankControl* Bank();
    game::BankUpgradeUI* Panel();
    bool Press(Button* button);
    bool VideoReady(double time);
    // The button to press on the panel for the next upgrade, or null.
    Button* Choice(bool pressNow);

    Scene& scene_;
    Say say_;
    Ref<game::BankControl> bank_;
    Ref<game::BankUpgradeUI> panel_;
    bool answering_ = false;
    bool watchNext_ = true;
    std::string lastAnswer_;
    double nextAnswerTry_ = 0.0;
    double answerStarted_ = 0.0;
    int moneyUpgrades_ = 0;
    int videoUpgrades_ = 0;
    double nextPadPress_ = 0.0;
    // A pick-up the vehicle cannot reach is given up for a while instead of being driven at for ever.
    double collectSince_ = -1.0;
    double collectPausedUntil_ = 0.0;
    double videoCheckedAt_ = -100.0;
    bool videoReady_ = false;
};

}  // namespace wy::app
