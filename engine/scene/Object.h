#pragma once
// Identity of everything that lives in a scene (objects and components) and
// the references that may outlive it.
//
// Every Object takes a slot in one process-wide table when it is constructed
// and gives it back when it is deleted; the slot's generation is raised then,
// so an ObjectId or Ref held anywhere resolves to nullptr from that moment on.
// Scene objects are deleted only at the end of a frame (see World), so a Ref
// stays valid for the rest of the frame in which Destroy was called.
//
// Cloning: while World::Clone copies components, copying a Ref (constructing
// or assigning it) re-targets it to the clone of its object when that object
// is part of what is being cloned, so a cloned template's internal references
// point into the clone, whether a component's copy constructor is the
// compiler's or hand-written. Outside that copy a Ref copies as is.
#include <cassert>
#include <cstdint>
#include <type_traits>
#include <unordered_map>

namespace eng {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 is "no object"

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(ObjectId a, ObjectId b) = default;
    std::uint64_t Packed() const { return (std::uint64_t(generation) << 32) | index; }
    static ObjectId Unpack(std::uint64_t v) { return {std::uint32_t(v), std::uint32_t(v >> 32)}; }
};

class Object;

// The slot table. Main thread only.
//
// A slot is one 8-byte word. A live slot holds its object's address, and the
// generation is then the object's own id's; a free or reserved slot holds its
// generation in the high half, with the low bit set to tell it from an
// address (objects are at least 8-aligned). Free slots also hold the index of
// the next free one, so the free ones make a stack and take no other memory.
// Slots are kept in chunks of a fixed size that never move: a growing table
// copies nothing and never holds twice the room it needs.
class ObjectTable {
public:
    static Object* Resolve(ObjectId id); // nullptr for an empty, stale or reserved id
    // Asks the cache for the slot of `id`, so a Resolve a little later does
    // not wait for memory (walks over many scattered objects).
    static void Prefetch(ObjectId id);
    // Asks the cache for the first bytes of the object in the slot of `id`
    // (call Prefetch some time before): the slot is read, the object is not.
    static void PrefetchObject(ObjectId id);
    static std::size_t LiveCount();

private:
    friend class Object;
    friend class World;
    static ObjectId Register(Object* object);
    static ObjectId Reserve(); // a slot with no object yet (cloning)
    static void Bind(ObjectId reserved, Object* object);
    static void Release(ObjectId id);

    using Slot = std::uint64_t;
    static constexpr Slot kNotObject = 1; // free or reserved
    static constexpr Slot kReserved = 2;
    static constexpr unsigned kNextShift = 2; // a free slot's next free index, bits 2..31
    static constexpr std::uint32_t kMaxSlots = 1u << 30;
    static constexpr unsigned kChunkBits = 12; // 4096 slots, 32 KB a chunk
    static constexpr std::uint32_t kChunkMask = (1u << kChunkBits) - 1;
    static Slot& At(std::uint32_t index) { return s_chunks[index >> kChunkBits][index & kChunkMask]; }
    static void AddChunk();

    // Plain pointers and counts, never destroyed: objects may outlive static
    // destructors. Slot 0 is never used, so index 0 reads as null too.
    static inline Slot** s_chunks = nullptr;
    static inline std::uint32_t s_chunkCount = 0;
    static inline std::uint32_t s_chunkRoom = 0;
    static inline std::uint32_t s_size = 0;     // slots handed out so far, slot 0 included
    static inline std::uint32_t s_freeHead = 0; // 0: no free slot
    static inline std::uint32_t s_freeCount = 0;
};

// Maps the ids of a template's objects and components to the ids of their
// clones while World::Clone copies them. At most one is active at a time;
// only World::Clone fills one in.
class CloneScope {
public:
    CloneScope();
    ~CloneScope();
    CloneScope(const CloneScope&) = delete;
    CloneScope& operator=(const CloneScope&) = delete;

private:
    friend class World;
    friend class Object;
    template <class T>
    friend class Ref;

    void Map(ObjectId from, ObjectId to) { m_map[from.Packed()] = to; }
    ObjectId Lookup(ObjectId from) const; // `from` itself when not mapped
    static CloneScope* Active() { return s_active; }

    std::unordered_map<std::uint64_t, ObjectId> m_map;
    CloneScope* m_previous;
    static inline CloneScope* s_active = nullptr;
};

class Object {
public:
    virtual ~Object();
    ObjectId Id() const { return m_id; }

protected:
    Object();
    // A copy is a new object. Inside a CloneScope it takes the slot reserved
    // for it, so references copied alongside can already point at it.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;

private:
    friend class ObjectTable;
    ObjectId m_id;
};

inline Object* ObjectTable::Resolve(ObjectId id) {
    if (id.index >= s_size) return nullptr;
    const Slot slot = At(id.index);
    if (slot & kNotObject) return nullptr;
    Object* object = reinterpret_cast<Object*>(slot);
    return object->m_id.generation == id.generation ? object : nullptr;
}

inline void ObjectTable::Prefetch(ObjectId id) {
    if (id.index < s_size) __builtin_prefetch(&At(id.index));
}

inline void ObjectTable::PrefetchObject(ObjectId id) {
    if (id.index >= s_size) return;
    const Slot slot = At(id.index);
    if (slot & kNotObject) return;
    __builtin_prefetch(reinterpret_cast<const void*>(slot));
    __builtin_prefetch(reinterpret_cast<const char*>(slot) + 64);
}

// A reference to an Object that tests empty once the object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_id(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
    Ref(T& object) : m_id(static_cast<const Object&>(object).Id()) {}
    Ref(const Ref& other) : m_id(Remap(other.m_id)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_id(Remap(other.Id())) {}
    Ref& operator=(const Ref& other) {
        m_id = Remap(other.m_id);
        return *this;
    }

    // nullptr once the object has been destroyed (at the end of its frame).
    T* get() const { return static_cast<T*>(ObjectTable::Resolve(m_id)); }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId Id() const { return m_id; }
    void Reset() { m_id = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.m_id == b.m_id; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    static ObjectId Remap(ObjectId id) {
        if (CloneScope* scope = CloneScope::Active()) return scope->Lookup(id);
        return id;
    }
    ObjectId m_id;
};

} // namespace eng
