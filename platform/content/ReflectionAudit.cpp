/*
 * Creates a component while a census records the address of each reference it is told about, then
 * checks that the ones inside the object fall within a registered field or a named runtime member.
 * The same object then serves to compare the bases the type names with what dynamic_cast reports.
 * Findings are returned as text, so an empty result means no mismatch was found.
 */
#include "platform/content/ReflectionAudit.h"

#include <cstdint>
#include <memory>

namespace wy::content {
namespace {

class ReferenceCollector final : public detail::RefCensus {
public:
    // Collectors nest like a stack: each restores the one it replaced, so they must be destroyed
    // in reverse order of creation.
    ReferenceCollector() : previous_(detail::refCensus) { detail::refCensus = this; }
    ~ReferenceCollector() { detail::refCensus = previous_; }
    void Note(const void* reference) override { addresses_.push_back(reference); }
    const std::vector<const void*>& addresses() const { return addresses_; }

private:
    detail::RefCensus* previous_;
    std::vector<const void*> addresses_;
};

// The range is half-open: begin 1000 with size 8 accepts 1000 to 1007. A size of 0 accepts
// nothing, so the "enabled" field never accounts for a reference.
bool Inside(const void* address, const void* begin, size_t size) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    const auto b = reinterpret_cast<uintptr_t>(begin);
    return a >= b && a < b + size;
}

}  // namespace

std::vector<std::string> AuditRegistration(const TypeInfo& type) {
    std::vector<std::string> problems;
    std::unique_ptr<Component> component;
    std::vector<const void*> references;
    {
        // The scope limits the census to this one creation, and the addresses are copied out
        // before the collector goes.
        ReferenceCollector collector;
        component = type.Create();
        references = collector.addresses();
    }
    const auto* begin = reinterpret_cast<const unsigned char*>(component.get());
    size_t unregistered = 0;
    for (const void* reference : references) {
        // Only the component's own members: references its constructor makes elsewhere are not fields.
        if (!Inside(reference, begin, type.size())) continue;
        bool registered = false;
        for (const FieldInfo& field : type.fields())
            registered = registered || Inside(reference, field.Address(*component), field.size());
        for (const TypeInfo::Member& member : type.runtimeMembers())
            registered = registered || Inside(reference, member.address(*component), member.size);
        if (!registered) ++unregistered;
    }
    if (unregistered)
        problems.push_back(type.name() + ": " + std::to_string(unregistered) +
                           " reference member(s) are neither registered fields nor named as runtime state");

    // `isInstance` is the language's answer and IsA the declared one. A type deriving from a base
    // it doesn't name gives true against false, reported as "no such base".
    auto checkBase = [&](std::type_index base, bool isInstance, const std::string& baseName) {
        if (type.IsA(base) != isInstance)
            problems.push_back(type.name() + ": " + (isInstance ? "derives from " : "does not derive from ") +
                               baseName + " but names " + (isInstance ? "no such base" : "it as a base") +
                               " (WY_COMPONENT_BASE)");
    };
    for (const TypeInfo* other : TypeRegistry::All())
        checkBase(other->type(), other->IsInstance(*component), other->name());
    // Registered targets were compared in the loop above, so skipping them avoids reporting the
    // same mismatch twice.
    for (const TypeRegistry::ReferenceTarget& target : TypeRegistry::ReferenceTargets())
        if (!TypeRegistry::Find(target.type))
            checkBase(target.type, target.isInstance(*component), target.name);
    return problems;
}

std::vector<std::string> AuditAllRegistrations() {
    std::vector<std::string> problems;
    for (const TypeInfo* type : TypeRegistry::All()) {
        auto found = AuditRegistration(*type);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

}  // namespace wy::content
