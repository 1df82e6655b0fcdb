#pragma once

namespace wy::app {

class GameSession;

// Lets the page's script reach the running game in a browser (the browser tests' hooks answer
// console commands); nothing natively.
void ExposeToPage(GameSession& session);

}  // namespace wy::app
