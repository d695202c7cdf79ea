/*
 * Stores the process-wide slots that turn an index and generation into a live pointer. Register
 * fills a recycled or new slot, Release empties it and advances its generation, and the detail
 * functions let the Ref template resolve targets without the full object and component classes.
 */
#include "platform/core/handle.h"

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sinkhole {

std::vector<HandleTable::Slot>& HandleTable::Slots() {
    static std::vector<Slot> slots(1); // slot 0 is the null handle
    return slots;
}

std::vector<uint32_t>& HandleTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

HandleId HandleTable::Register(void* target, Kind kind) {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    // Taken only after emplace_back, which may reallocate the vector and invalidate earlier
    // references into it.
    Slot& s = slots[index];
    s.target = target;
    s.kind = kind;
    return {index, s.generation};
}

void HandleTable::Release(HandleId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size()) return;
    Slot& s = slots[id.index];
    // A stale id stops here, so releasing twice cannot put one index on the free list twice.
    if (s.generation != id.generation) return;
    s.target = nullptr;
    s.kind = Kind::Free;
    // Slot 5 at generation 1 goes to 2, so an old {5, 1} no longer matches. A wrap from 4294967295
    // skips 0, the generation of a null id.
    if (++s.generation == 0) s.generation = 1;
    FreeList().push_back(id.index);
}

namespace detail {
void ThrowMissing(const std::type_info& type) {
    throw MissingReference("reference to an absent " + DemangledName(type) +
                           " (not set in the scene, or destroyed): set the field in the scene file "
                           "(`sinkhole check` lists required ones left empty), or test the reference "
                           "before using it");
}
GameObject* ObjectOf(HandleId id) {
    return static_cast<GameObject*>(HandleTable::Lookup(id, HandleTable::Kind::Object));
}
Transform* TransformOf(HandleId id) {
    GameObject* o = ObjectOf(id);
    return o ? &o->transform() : nullptr;
}
HandleId HandleOfObject(const GameObject* o) { return o->handle(); }
HandleId HandleOfComponent(const Component* c) { return c->handle(); }
} // namespace detail

} // namespace sinkhole
