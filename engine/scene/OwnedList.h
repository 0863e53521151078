#pragma once
// The owning list of an object's children and components, and of a scene's
// roots and templates: unique pointers in order, as a vector holds them, in 16
// bytes instead of 24 (a model has tens of thousands of objects, each with two
// lists, most of them short or empty). An empty list holds no heap block; a
// short one grows one entry at a time, a longer one by half, and reserve()
// gives the exact size.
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
        Release();
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Entry& operator[](std::size_t i) { return m_data[i]; }
    const Entry& operator[](std::size_t i) const { return m_data[i]; }
    const Entry& front() const { return m_data[0]; }
    const Entry& back() const { return m_data[m_size - 1]; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }

    void push_back(Entry entry) {
        if (m_size == m_capacity) Grow(m_capacity < 4 ? m_capacity + 1 : m_capacity + m_capacity / 2);
        new (m_data + m_size) Entry(std::move(entry));
        ++m_size;
    }
    void reserve(std::size_t n) {
        if (n > m_capacity) Grow(std::uint32_t(n));
    }
    // Deletes the entries in order, each reading as null from the moment it goes.
    void clear() {
        for (std::uint32_t i = 0; i < m_size; ++i) m_data[i].reset();
        for (std::uint32_t i = 0; i < m_size; ++i) m_data[i].~Entry();
        m_size = 0;
    }
    // Removes the entry (deleting what it still owns) and closes the gap.
    void erase(iterator it) {
        std::move(it + 1, end(), it);
        --m_size;
        m_data[m_size].~Entry();
    }
    // Removes (and deletes) every entry `pred` holds for, keeping the order of the rest.
    template <class Pred>
    void EraseIf(Pred pred) {
        iterator kept = std::remove_if(begin(), end(), pred);
        const std::uint32_t n = std::uint32_t(kept - begin());
        for (std::uint32_t i = n; i < m_size; ++i) m_data[i].reset();
        for (std::uint32_t i = n; i < m_size; ++i) m_data[i].~Entry();
        m_size = n;
    }

private:
    void Grow(std::uint32_t capacity) {
        Entry* data = static_cast<Entry*>(::operator new(sizeof(Entry) * capacity));
        for (std::uint32_t i = 0; i < m_size; ++i) {
            new (data + i) Entry(std::move(m_data[i]));
            m_data[i].~Entry();
        }
        Release();
        m_data = data;
        m_capacity = capacity;
    }
    void Release() {
        if (m_data) ::operator delete(m_data);
        m_data = nullptr;
        m_capacity = 0;
    }

    Entry* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};

} // namespace eng
