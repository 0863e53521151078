#pragma once
// A list in insertion order with constant-time membership, removal and
// append: the puzzle state's lists answer "is this triangle in it" and
// "remove this line" on every line drawn, and must not cost more on a large
// model than on a small one. Removal leaves a hole that iteration skips;
// holes are squeezed out once they outnumber the entries. Order is exactly
// that of a plain list with the same appends and removals.
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Vorn::MeshScene {

template <class T, class Key = T, class KeyOf = std::nullptr_t>
class IndexedList {
public:
    bool Contains(const T& v) const { return m_pos.contains(KeyFor(v)); }
    std::size_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Where `v` stands in the list's order (a larger number: later); nothing when absent.
    std::optional<std::size_t> Position(const T& v) const {
        auto it = m_pos.find(KeyFor(v));
        if (it == m_pos.end()) return std::nullopt;
        return it->second;
    }

    void Add(const T& v) {
        m_pos[KeyFor(v)] = m_slots.size();
        m_slots.emplace_back(v);
        ++m_count;
    }
    // Removes the first occurrence (the only one: entries are unique).
    bool Remove(const T& v) {
        auto it = m_pos.find(KeyFor(v));
        if (it == m_pos.end()) return false;
        m_slots[it->second].reset();
        m_pos.erase(it);
        --m_count;
        if (m_slots.size() > 32 && m_slots.size() > 2 * m_count) Squeeze();
        return true;
    }
    void Clear() {
        m_slots.clear();
        m_pos.clear();
        m_count = 0;
    }
    std::vector<T> ToVector() const {
        std::vector<T> out;
        out.reserve(m_count);
        for (const auto& s : m_slots)
            if (s) out.push_back(*s);
        return out;
    }
    template <class F>
    void ForEach(F&& f) const {
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i]) f(*m_slots[i]);
    }

private:
    static Key KeyFor(const T& v) {
        if constexpr (std::is_same_v<KeyOf, std::nullptr_t>)
            return v;
        else
            return KeyOf{}(v);
    }
    void Squeeze() {
        std::vector<std::optional<T>> kept;
        kept.reserve(m_count);
        for (auto& s : m_slots)
            if (s) {
                m_pos[KeyFor(*s)] = kept.size();
                kept.push_back(std::move(s));
            }
        m_slots = std::move(kept);
    }

    std::vector<std::optional<T>> m_slots;
    std::unordered_map<Key, std::size_t> m_pos;
    std::size_t m_count = 0;
};

} // namespace Vorn::MeshScene
