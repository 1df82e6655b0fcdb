#pragma once
#include <string>
#include <vector>

#include "platform/content/Reflection.h"

namespace wy::content {

// Checks that a component type's registration matches the type: every reference member it holds is
// a registered field (or inside one), and the bases it names are the ones the language sees for every
// registered type and every type a reference field names. Makes one component outside any scene;
// main thread only. Each problem is one line naming the type.
std::vector<std::string> AuditRegistration(const TypeInfo& type);

// The same for every registered type, sorted by type name.
std::vector<std::string> AuditAllRegistrations();

}  // namespace wy::content
