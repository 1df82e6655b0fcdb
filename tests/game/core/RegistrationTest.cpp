#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/ReflectionAudit.h"

// Every game and engine type's registration matches the type: no reference field left out of
// content, no derived type that content references to its base would refuse.
TEST(Registration, EveryTypeMatchesItsRegistration) {
    EXPECT_EQ(wy::content::AuditAllRegistrations(), std::vector<std::string>{});
}
