/*
 * Collects every registered type whose execution order differs from the default and compares the
 * result with one fixed table.
 */
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "game/core/ExecutionOrder.h"
#include "platform/content/Reflection.h"

// A type that runs off the default order is in the one table, at the order the table gives it.
TEST(ExecutionOrder, EveryTypeOffTheDefaultIsInTheTable) {
    // The orders are the named constants, so a type registered through its constant keeps passing
    // when that value is changed.
    const std::map<std::string, int> table = {{"ServiceDriver", game::order::kServiceDriver},
                                              {"VeskKitInitializer", game::order::kVeskKitInitializer},
                                              {"AdManager", game::order::kAdManager},
                                              {"GameManager", game::order::kGameManager},
                                              {"GameController", game::order::kGameController},
                                              {"WorldAnchor", game::order::kWorldAnchor},
                                              {"ParticleSystem", game::order::kParticleSystem}};
    std::map<std::string, int> registered;
    for (const wy::TypeInfo* type : wy::TypeRegistry::All())
        if (type->executionOrder() != game::order::kDefault)
            registered[type->name()] = type->executionOrder();
    // Comparing whole maps works both ways: an unlisted type with its own order fails, and so does
    // a listed type that is back on the default or no longer registered.
    EXPECT_EQ(registered, table);
}
