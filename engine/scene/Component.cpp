#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

namespace eng {

// A model holds tens of thousands of components: keep the base at 32 bytes,
// 30 of them used (see the fields).
static_assert(sizeof(void*) != 8 || sizeof(Component) == 32);

Component::Component(const Component& other) : Object(other), m_hooks(other.m_hooks), m_enabled(other.m_enabled) {}

namespace {
using AnyCloner = std::unique_ptr<Component> (*)(const Component&);
// Types are few and live for the whole run (past static destructors, for
// components that outlive them).
std::unordered_map<std::type_index, AnyCloner>& Cloners() {
    static auto* cloners = new std::unordered_map<std::type_index, AnyCloner>();
    return *cloners;
}
} // namespace

void Component::RegisterCloner(const std::type_info& type, Cloner cloner) { Cloners().emplace(type, cloner); }

Component::Cloner Component::ClonerOf(const std::type_info& type) {
    const auto& cloners = Cloners();
    const auto it = cloners.find(type);
    return it == cloners.end() ? nullptr : it->second;
}

// The Extra records of every component, in chunks that never move (a record
// stays put while others are made, inside a routine's first run too), given
// back ones taken again first. Lives for the whole run, past static
// destructors, like the cloners.
class ComponentExtras {
public:
    using Extra = Component::Extra;
    static ComponentExtras& Get() {
        static auto* extras = new ComponentExtras();
        return *extras;
    }
    Extra& At(std::uint32_t index) { return m_chunks[index >> kChunkBits][index & kChunkMask]; }
    std::uint32_t Make() {
        if (!m_free.empty()) {
            const std::uint32_t index = m_free.back();
            m_free.pop_back();
            return index;
        }
        if ((m_size & kChunkMask) == 0) m_chunks.push_back(std::make_unique<Extra[]>(std::size_t(1) << kChunkBits));
        return m_size++;
    }
    void Release(std::uint32_t index) {
        At(index) = Extra{};
        m_free.push_back(index);
    }

private:
    static constexpr unsigned kChunkBits = 8; // 256 records, 10 KB a chunk
    static constexpr std::uint32_t kChunkMask = (1u << kChunkBits) - 1;
    std::vector<std::unique_ptr<Extra[]>> m_chunks;
    std::vector<std::uint32_t> m_free;
    std::uint32_t m_size = 0;
};

Component::~Component() {
    if (m_extra != kNoExtra) ComponentExtras::Get().Release(m_extra);
}

Component::Extra* Component::FindExtra() const {
    return m_extra == kNoExtra ? nullptr : &ComponentExtras::Get().At(m_extra);
}

Component::Extra& Component::MakeExtra() {
    ComponentExtras& extras = ComponentExtras::Get();
    if (m_extra == kNoExtra) m_extra = extras.Make();
    return extras.At(m_extra);
}

World& Component::GetWorld() const { return Owner().GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (m_owner && !m_owner->IsTemplate()) GetWorld().RefreshComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    RoutineScheduler& scheduler = GetWorld().Routines();
    std::erase_if(MakeExtra().routines, [&](RoutineHandle h) { return !scheduler.IsRunning(h); });
    const RoutineHandle h = scheduler.Start(std::move(routine), Id());
    if (h) FindExtra()->routines.push_back(h);
    return h;
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (!handle || !m_owner) return;
    GetWorld().Routines().Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() {
    Extra* extra = FindExtra();
    if (!extra || extra->routines.empty() || !m_owner) return;
    RoutineScheduler& scheduler = GetWorld().Routines();
    const std::vector<RoutineHandle> routines = std::move(extra->routines);
    extra->routines.clear();
    for (RoutineHandle h : routines) scheduler.Stop(h);
}

} // namespace eng
