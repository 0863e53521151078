#pragma once
// The owning list of an object's children and components, and of a scene's
// roots and templates: unique pointers in order, as a vector holds them, in 8
// bytes instead of 24 (a model has tens of thousands of objects, each with two
// lists, most of them short or empty). The one pointer leads to a single heap
// block that holds the count, the room and the entries; an empty list holds
// no block at all. A short list grows two entries at a time, a longer one by
// half, and reserve() gives room for the count asked for and no more, but
// room always comes in even counts: with the 8-byte head a block then fills
// one of the allocator's sizes (24, 40, 56, ... bytes), so the odd entry's
// room costs nothing.
//
// Indexing stays valid while entries are appended during a walk by index
// (pointers and iterators do not).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace eng {

template <class T>
class OwnedList {
public:
    using Entry = std::unique_ptr<T>;
    using iterator = Entry*;
    using const_iterator = const Entry*;

    OwnedList() = default;
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() {
        clear();
        ::operator delete(m_block);
    }

    std::size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    Entry& operator[](std::size_t i) { return m_block->Items()[i]; }
    const Entry& operator[](std::size_t i) const { return m_block->Items()[i]; }
    const Entry& front() const { return m_block->Items()[0]; }
    const Entry& back() const { return m_block->Items()[m_block->size - 1]; }
    iterator begin() { return m_block ? m_block->Items() : nullptr; }
    iterator end() { return m_block ? m_block->Items() + m_block->size : nullptr; }
    const_iterator begin() const { return m_block ? m_block->Items() : nullptr; }
    const_iterator end() const { return m_block ? m_block->Items() + m_block->size : nullptr; }

    void push_back(Entry entry) {
        const std::uint32_t room = m_block ? m_block->room : 0;
        if (size() == room) Grow(room < 4 ? room + 1 : room + room / 2);
        new (m_block->Items() + m_block->size) Entry(std::move(entry));
        ++m_block->size;
    }
    void reserve(std::size_t n) {
        if (n > (m_block ? m_block->room : 0)) Grow(std::uint32_t(n));
    }
    // Deletes the entries in order, each reading as null from the moment it goes.
    void clear() {
        if (!m_block) return;
        Entry* items = m_block->Items();
        for (std::uint32_t i = 0; i < m_block->size; ++i) items[i].reset();
        for (std::uint32_t i = 0; i < m_block->size; ++i) items[i].~Entry();
        m_block->size = 0;
    }
    // Removes the entry (deleting what it still owns) and closes the gap.
    void erase(iterator it) {
        std::move(it + 1, end(), it);
        --m_block->size;
        m_block->Items()[m_block->size].~Entry();
    }
    // Removes (and deletes) every entry `pred` holds for, keeping the order of the rest.
    template <class Pred>
    void EraseIf(Pred pred) {
        if (!m_block) return;
        Entry* items = m_block->Items();
        iterator kept = std::remove_if(begin(), end(), pred);
        const std::uint32_t n = std::uint32_t(kept - items);
        for (std::uint32_t i = n; i < m_block->size; ++i) items[i].reset();
        for (std::uint32_t i = n; i < m_block->size; ++i) items[i].~Entry();
        m_block->size = n;
    }

private:
    // The head; the entries follow it in the same block.
    struct Block {
        std::uint32_t size;
        std::uint32_t room;
        Entry* Items() { return reinterpret_cast<Entry*>(this + 1); }
    };
    static_assert(sizeof(Block) == 8 && alignof(Entry) <= 8);

    void Grow(std::uint32_t room) {
        room = (room + 1) & ~1u;
        auto* block = static_cast<Block*>(::operator new(sizeof(Block) + sizeof(Entry) * room));
        block->size = 0;
        block->room = room;
        if (m_block) {
            Entry* from = m_block->Items();
            Entry* to = block->Items();
            for (std::uint32_t i = 0; i < m_block->size; ++i) {
                new (to + i) Entry(std::move(from[i]));
                from[i].~Entry();
            }
            block->size = m_block->size;
            ::operator delete(m_block);
        }
        m_block = block;
    }

    Block* m_block = nullptr;
};

} // namespace eng
