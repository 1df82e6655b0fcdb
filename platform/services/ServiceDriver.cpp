/*
 * Passes each frame's delta time on to the service tick.
 */
#include "platform/services/ServiceDriver.h"

#include "platform/core/Time.h"
#include "platform/services/Services.h"

namespace wy {

void ServiceDriver::Update() {
    Services::Tick(Time::deltaTime());
}

}  // namespace wy
