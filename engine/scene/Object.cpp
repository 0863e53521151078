/*
 * Hands out and takes back the table slots that give each Object its id, and picks the slot a
 * copied object gets. Construction registers the object and destruction releases its slot with a
 * raised generation. For cloning, a slot is reserved first and bound when the copy is constructed,
 * so its id can be used before the object exists.
 */
#include "engine/scene/Object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

void ObjectTable::AddChunk() {
    if (s_chunkCount == s_chunkRoom) {
        // Only the list of chunks grows (a pointer per 4096 slots); the slots stay where they are.
        const std::uint32_t room = s_chunkRoom ? s_chunkRoom * 2 : 16;
        auto** chunks = new Slot*[room];
        if (s_chunkCount) std::memcpy(chunks, s_chunks, sizeof(Slot*) * s_chunkCount);
        delete[] s_chunks;
        s_chunks = chunks;
        s_chunkRoom = room;
    }
    s_chunks[s_chunkCount++] = new Slot[std::size_t(1) << kChunkBits];
}

ObjectId ObjectTable::Reserve() {
    std::uint32_t index;
    if (s_freeHead) {
        index = s_freeHead;
        // The cast drops the generation in the high half and the shift drops the two flag bits,
        // leaving the next free index.
        s_freeHead = std::uint32_t(At(index)) >> kNextShift;
        --s_freeCount;
    } else {
        if (s_size == 0) {
            AddChunk();
            At(0) = kNotObject; // generation 0: matches no id
            s_size = 1;
        }
        if (s_size == kMaxSlots) {
            std::fputs("Object table full\n", stderr);
            std::abort();
        }
        index = s_size++;
        // Index 4096 is the first of the second chunk; indices 1 to 4095 use the chunk added with
        // slot 0.
        if ((index & kChunkMask) == 0) AddChunk();
        At(index) = (Slot(1) << 32) | kNotObject; // a fresh slot starts at generation 1
    }
    Slot& slot = At(index);
    const auto generation = std::uint32_t(slot >> 32);
    slot = (Slot(generation) << 32) | kReserved | kNotObject;
    return {index, generation};
}

ObjectId ObjectTable::Register(Object* object) {
    const ObjectId id = Reserve();
    At(id.index) = reinterpret_cast<Slot>(object);
    return id;
}

void ObjectTable::Bind(ObjectId reserved, Object* object) {
    Slot& slot = At(reserved.index);
    assert(slot == ((Slot(reserved.generation) << 32) | kReserved | kNotObject) && object->m_id == reserved);
    assert((reinterpret_cast<Slot>(object) & (kNotObject | kReserved)) == 0);
    slot = reinterpret_cast<Slot>(object);
}

void ObjectTable::Release(ObjectId id) {
    if (id.index == 0 || id.index >= s_size) return;
    Slot& slot = At(id.index);
    if (slot & kNotObject) {
        // Only a reserved slot of this generation; a free one is free already.
        if (!(slot & kReserved) || std::uint32_t(slot >> 32) != id.generation) return;
    } else if (reinterpret_cast<const Object*>(slot)->m_id.generation != id.generation) {
        return;
    }
    std::uint32_t generation = id.generation + 1;
    // Generation 0 means "no object", so a wrapped count skips to 1.
    if (generation == 0) generation = 1;
    // Releasing index 5, generation 1, while 3 heads the free list stores generation 2 above (3 <<
    // 2) | 1 = 13.
    slot = (Slot(generation) << 32) | (Slot(s_freeHead) << kNextShift) | kNotObject;
    s_freeHead = id.index;
    ++s_freeCount;
}

// Leaves out slot 0; reserved slots count as live.
std::size_t ObjectTable::LiveCount() { return s_size ? s_size - 1 - s_freeCount : 0; }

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
    // An unmapped source looks up to its own id, and a second copy of the same source finds the
    // reserved slot already bound; both take a new slot.
    if (reserved && reserved != other.m_id && ObjectTable::Resolve(reserved) == nullptr) {
        m_id = reserved;
        ObjectTable::Bind(m_id, this);
    } else {
        m_id = ObjectTable::Register(this);
    }
}

// m_id is still readable here, and Release compares its generation through the slot's address.
Object::~Object() { ObjectTable::Release(m_id); }

} // namespace eng
