/*
 * Keeps one process-wide table of objects behind HandleTable, translating between Handle and the
 * table's own Id. Object's constructor and destructor add and remove the entries.
 */
#include "platform/core/Object.h"

#include "platform/core/GenerationSlots.h"

namespace wy {
namespace {

GenerationSlots<Object>& Table() {
    // Built during the first Acquire, so it is destroyed after any static Object that registered
    // in it.
    static GenerationSlots<Object> table;
    return table;
}

GenerationSlots<Object>::Id IdOf(Handle handle) {
    return {handle.index, handle.generation};
}

}  // namespace

Handle HandleTable::Acquire(Object* object) {
    auto id = Table().Acquire(object);
    return {id.index, id.generation};
}

void HandleTable::Release(Handle handle) {
    Table().Release(IdOf(handle));
}

bool HandleTable::Alive(Handle handle) {
    return Table().Alive(IdOf(handle));
}

Object* HandleTable::Resolve(Handle handle) {
    return Table().Resolve(IdOf(handle));
}

uint32_t HandleTable::LiveCount() {
    return Table().LiveCount();
}

}  // namespace wy
