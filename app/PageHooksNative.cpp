#include "app/PageHooks.h"

namespace wy::app {

void ExposeToPage(GameSession&) {}

}  // namespace wy::app
