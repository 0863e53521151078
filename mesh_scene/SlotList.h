#pragma once
// An unordered list of components in which every member keeps its own place
// in the list (its field `Slot`), so that joining and leaving cost the same
// however long the list: a member leaving is replaced by the last one.
// Members are held by handle; one destroyed without leaving reads as empty
// until Prune drops it.
#include "engine/scene/Object.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace Vorn::MeshScene {

// `Slot` is a member pointer to an unsigned field of T, std::uint32_t or wider.
template <class T, auto Slot>
class SlotList {
public:
    void Add(T& member) {
        member.*Slot = static_cast<std::remove_reference_t<decltype(member.*Slot)>>(m_members.size());
        m_members.emplace_back(member);
    }
    // Does nothing for a component that is not a member.
    void Remove(T& member) {
        const std::size_t slot = member.*Slot;
        if (slot >= m_members.size() || m_members[slot] != &member) return;
        m_members[slot] = m_members.back();
        if (T* moved = m_members[slot].get())
            moved->*Slot = static_cast<std::remove_reference_t<decltype(member.*Slot)>>(slot);
        m_members.pop_back();
    }
    // Drops the members that are gone; the others keep their order.
    void Prune() {
        std::erase_if(m_members, [](const eng::Ref<T>& m) { return !m; });
        for (std::size_t i = 0; i < m_members.size(); ++i)
            m_members[i].get()->*Slot = static_cast<std::remove_reference_t<decltype(m_members[i].get()->*Slot)>>(i);
    }
    const std::vector<eng::Ref<T>>& Members() const { return m_members; }

private:
    std::vector<eng::Ref<T>> m_members;
};

} // namespace Vorn::MeshScene
