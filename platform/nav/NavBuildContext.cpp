/*
 * Forwards Recast's build warnings and errors to the game log, both at error level, and drops
 * progress messages.
 */
#include "platform/nav/NavBuildContext.h"

#include "platform/core/Log.h"

namespace wy {

void NavBuildContext::doLog(const rcLogCategory category, const char* msg, const int len) {
    if (category == RC_LOG_PROGRESS) return;
    std::string text =
        owner_ + (category == RC_LOG_ERROR ? ": navigation build error: " : ": navigation build warning: ");
    // A negative length counts as empty text.
    text.append(msg, size_t(len > 0 ? len : 0));
    Log::Error(text);
}

}  // namespace wy
