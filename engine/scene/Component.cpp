#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

namespace eng {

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

Component::~Component() = default;

World& Component::GetWorld() const { return Owner().GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (m_owner && !m_owner->IsTemplate()) GetWorld().RefreshComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    RoutineScheduler& scheduler = GetWorld().Routines();
    if (!m_routines) m_routines = std::make_unique<std::vector<RoutineHandle>>();
    std::erase_if(*m_routines, [&](RoutineHandle h) { return !scheduler.IsRunning(h); });
    const RoutineHandle h = scheduler.Start(std::move(routine), Id());
    if (h) m_routines->push_back(h);
    return h;
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (!handle || !m_owner) return;
    GetWorld().Routines().Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() {
    if (!m_routines || m_routines->empty() || !m_owner) return;
    RoutineScheduler& scheduler = GetWorld().Routines();
    const std::vector<RoutineHandle> routines = std::move(*m_routines);
    m_routines->clear();
    for (RoutineHandle h : routines) scheduler.Stop(h);
}

} // namespace eng
