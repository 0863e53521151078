#pragma once
// Pointers in the order they were added, removed in constant time: a removed
// entry leaves a hole (nullptr) that walks skip, and holes are swept out once
// they are many, so removing one costs the same however many entries there
// are. The list owns nothing.
//
// An entry keeps the place Add gave it until Sweep, which tells it the new one.
// A walk indexes from 0 to Size() and skips nullptr; entries added during a
// walk land past the end, and nothing moves unless Sweep is called.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

template <class T>
class SparseList {
public:
    static constexpr std::uint32_t kNoPlace = ~0u;

    std::uint32_t Add(T* item) {
        m_items.push_back(item);
        return static_cast<std::uint32_t>(m_items.size() - 1);
    }
    // Leaves a hole at `place` if `item` is there; anything else is ignored.
    void Remove(std::uint32_t place, const T* item) {
        if (place >= m_items.size() || m_items[place] != item) return;
        m_items[place] = nullptr;
        ++m_holes;
    }
    std::size_t Size() const { return m_items.size(); }
    T* operator[](std::size_t i) const { return m_items[i]; }

    // Closes the holes once there are at least 64 and they make up half the
    // list; `moved(item, place)` hears every kept entry's new place.
    template <class Moved>
    void Sweep(Moved&& moved) {
        if (m_holes < 64 || m_holes * 2 < m_items.size()) return;
        std::size_t kept = 0;
        for (T* item : m_items)
            if (item) {
                moved(*item, static_cast<std::uint32_t>(kept));
                m_items[kept++] = item;
            }
        m_items.resize(kept);
        m_holes = 0;
    }

private:
    std::vector<T*> m_items;
    std::size_t m_holes = 0;
};

} // namespace eng
