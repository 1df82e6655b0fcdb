/*
 * Lays out the ad hit areas in canvas units and decides whether a pointer event goes to the ad
 * side or on to the game. AdInputFilter settles a finger at its press: one landing on the overlay
 * or banner is kept until release, while the game's fingers are recorded with their last position.
 * Once an ad shows, LiftGameFingers turns that record into releases.
 */
#include "platform/render/AdOverlay.h"

#include "platform/services/AdService.h"
#include "platform/ui/Canvas.h"

namespace wy::render {

UIRect AdCloseButtonRect() {
    Vec2 size = Canvas::Size();
    const float side = 140.f, margin = 48.f;
    return {Vec2(size.x - margin - side, size.y - margin - side), Vec2(side)};
}

UIRect AdCardRect() {
    Vec2 size = Canvas::Size();
    // On a canvas 800 wide the card narrows to 720, leaving 40 at each side.
    Vec2 card(std::min(880.f, size.x - 80.f), 1000.f);
    return {(size - card) * 0.5f, card};
}

UIRect AdClickButtonRect() {
    UIRect card = AdCardRect();
    Vec2 size(std::min(480.f, card.size.x - 80.f), 100.f);
    return {Vec2(card.center().x - size.x * 0.5f, card.min.y + 180.f), size};
}

UIRect BannerRect() {
    return {Vec2(0.f), Vec2(Canvas::Size().x, 150.f)};
}

bool PressAdOverlay(Vec2 screenPoint) {
    if (!AdService::Showing()) return false;
    // The button is a little larger to the touch than it looks.
    UIRect close = AdCloseButtonRect();
    // Moving min by 24 and adding 48 to the size grows the button evenly, from 140 to 188 a side.
    close.min -= Vec2(24.f);
    close.size += Vec2(48.f);
    Vec2 at = Canvas::ScreenToCanvas(screenPoint);
    if (close.Contains(at))
        AdService::Close();
    else if (AdClickButtonRect().Contains(at))
        AdService::Click();
    return true;
}

bool BannerCovers(Vec2 screenPoint) {
    return AdService::BannerVisible() && BannerRect().Contains(Canvas::ScreenToCanvas(screenPoint));
}

bool AdInputFilter::Take(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    bool pointer = e.kind == Kind::PointerDown || e.kind == Kind::PointerMove || e.kind == Kind::PointerUp;
    if (!pointer) return false;
    // A finger already claimed stays claimed wherever it moves; its release is swallowed too and
    // frees the id for a later press.
    for (std::set<int>* owned : {&fingers_, &ignored_}) {
        if (!owned->count(e.fingerId)) continue;
        if (e.kind == Kind::PointerUp) owned->erase(e.fingerId);
        return true;
    }
    if (e.kind == Kind::PointerDown && (PressAdOverlay(e.position) || BannerCovers(e.position))) {
        fingers_.insert(e.fingerId);
        return true;
    }
    if (e.kind == Kind::PointerUp)
        gameFingers_.erase(e.fingerId);
    else
        gameFingers_[e.fingerId] = e.position;
    return false;
}

std::vector<InputEvent> AdInputFilter::LiftGameFingers() {
    std::vector<InputEvent> lifts;
    if (!AdService::Showing()) return lifts;
    for (const auto& [finger, position] : gameFingers_) {
        InputEvent up{InputEvent::Kind::PointerUp};
        up.fingerId = finger;
        up.position = position;
        lifts.push_back(up);
        // From here Take swallows the finger's remaining moves and its real release, so the game
        // doesn't get a second PointerUp.
        ignored_.insert(finger);
    }
    gameFingers_.clear();
    return lifts;
}

}  // namespace wy::render
