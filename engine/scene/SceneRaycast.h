#pragma once
// Raycasts against the colliders of the loaded scenes, answered in scene
// terms: the Collider hit and the object it is on, and, for pointing, the
// first live component on that object that implements a given interface.
//
// What a ray sees: every enabled Collider on an active object (triggers and
// solid ones alike) whose object's layer bit is set in `layerMask` (bit i =
// layer i), where the volume stood at the last physics step or was last
// moved to (see Collider.h: a collider that appeared this frame is seen from
// the next physics step on). A ray that starts inside a convex volume does
// not hit it. `direction` need not be normalized; a zero or non-finite one is
// logged and hits nothing, as does a maxDistance <= 0 or an empty mask.
//
// The pointers in a hit are valid for the current call only (the object may
// be destroyed at the end of the frame); keep an eng::Ref to hold on to one.
#include "engine/scene/Collider.h"
#include "engine/scene/GameObject.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace eng {

class World;

struct SceneRaycastHit {
    Collider* collider = nullptr; // never null in a returned hit
    GameObject* object = nullptr; // the collider's object
    glm::vec3 point{0};           // origin + normalized direction * distance
    glm::vec3 normal{0};          // unit surface normal, facing the ray origin
    float distance = 0;           // along the normalized direction
};

// The closest collider hit; nothing when the ray hits none.
std::optional<SceneRaycastHit> Raycast(World& world, glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                       std::uint32_t layerMask = ~0u);

// The first component of `object` (in the order they were added) that
// implements interface I (any polymorphic class, not necessarily a
// Component) and is live (enabled, on an active object of a running scene);
// null when there is none. Only the object itself is searched, not its
// parents or children.
template <class I>
I* FindInterface(const GameObject& object) {
    for (const auto& c : object.Components())
        if (c->IsActiveAndEnabled())
            if (I* found = dynamic_cast<I*>(c.get())) return found;
    return nullptr;
}

// A raycast that also names what was hit by interface: `target` is the hit
// object's live I (null when the closest collider's object carries none: a
// blocker in front of a target hides it).
template <class I>
struct InterfaceHit {
    SceneRaycastHit hit;
    I* target = nullptr;
};

template <class I>
std::optional<InterfaceHit<I>> RaycastFor(World& world, glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                          std::uint32_t layerMask = ~0u) {
    const auto hit = Raycast(world, origin, direction, maxDistance, layerMask);
    if (!hit) return std::nullopt;
    return InterfaceHit<I>{*hit, FindInterface<I>(*hit->object)};
}

// The mask with the bit of each of `layers` set (0..31; others are ignored).
constexpr std::uint32_t LayerMask(std::initializer_list<int> layers) {
    std::uint32_t mask = 0;
    for (int l : layers)
        if (l >= 0 && l < 32) mask |= 1u << l;
    return mask;
}

} // namespace eng
