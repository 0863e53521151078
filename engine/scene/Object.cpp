/*
 * Hands out table ids to objects and turns ids back into pointers, through a slot vector and a
 * free list that all the static functions share. An object normally takes its slot by Register; a
 * copy made inside a CloneScope may instead fill, by Bind, a slot that Reserve set aside earlier.
 * Destruction releases the slot for reuse under a new generation.
 */
#include "engine/scene/Object.h"

namespace eng {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static std::vector<Slot> slots(1); // slot 0 is never used, so index 0 reads as null too
    return slots;
}

std::vector<std::uint32_t>& ObjectTable::FreeList() {
    static std::vector<std::uint32_t> free;
    return free;
}

Object* ObjectTable::Resolve(ObjectId id) {
    if (!id) return nullptr;
    const auto& slots = Slots();
    if (id.index >= slots.size()) return nullptr;
    // If slot 3 is released at generation 1 it moves to 2, so the id {3, 1} stays stale even after
    // another object takes the slot.
    const Slot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

void ObjectTable::Prefetch(ObjectId id) {
    const auto& slots = Slots();
    if (id.index < slots.size()) __builtin_prefetch(&slots[id.index]);
}

ObjectId ObjectTable::Reserve() {
    auto& slots = Slots();
    auto& free = FreeList();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.used = true;
    slot.object = nullptr;
    return {index, slot.generation};
}

ObjectId ObjectTable::Register(Object* object) {
    const ObjectId id = Reserve();
    Slots()[id.index].object = object;
    return id;
}

void ObjectTable::Bind(ObjectId reserved, Object* object) {
    Slot& slot = Slots()[reserved.index];
    assert(slot.used && slot.generation == reserved.generation && !slot.object);
    slot.object = object;
}

void ObjectTable::Release(ObjectId id) {
    auto& slots = Slots();
    if (!id || id.index >= slots.size()) return;
    Slot& slot = slots[id.index];
    if (slot.generation != id.generation) return;
    slot.object = nullptr;
    slot.used = false;
    // Generation 0 means no object, so a counter that wraps past 4294967295 continues at 1.
    if (++slot.generation == 0) slot.generation = 1;
    FreeList().push_back(id.index);
}

// Slot 0 is left out, and reserved slots count even before Bind: 6 slots with 2 free give 3.
std::size_t ObjectTable::LiveCount() { return Slots().size() - 1 - FreeList().size(); }

CloneScope::CloneScope() : m_previous(s_active) { s_active = this; }
CloneScope::~CloneScope() { s_active = m_previous; }

ObjectId CloneScope::Lookup(ObjectId from) const {
    auto it = m_map.find(from.Packed());
    return it == m_map.end() ? from : it->second;
}

Object::Object() : m_id(ObjectTable::Register(this)) {}

Object::Object(const Object& other) {
    CloneScope* scope = CloneScope::Active();
    const ObjectId reserved = scope ? scope->Lookup(other.m_id) : ObjectId{};
    // Lookup returns the source id itself when it is not mapped. The Resolve test lets one living
    // copy hold the reserved slot; another copy of the same source registers a slot of its own.
    if (reserved && reserved != other.m_id && ObjectTable::Resolve(reserved) == nullptr) {
        m_id = reserved;
        ObjectTable::Bind(m_id, this);
    } else {
        m_id = ObjectTable::Register(this);
    }
}

Object::~Object() { ObjectTable::Release(m_id); }

} // namespace eng
