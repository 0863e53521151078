#pragma once
// Behaviour attached to a GameObject.
//
// Lifecycle, as driven by the World (all on the main thread, one at a time):
// - OnCreate: once, when the component first finds itself on an object that is
//   active in a loaded scene: right after the scene's set-up function for
//   objects built there (every creation step of a scene runs before any start
//   step), at once for components added or cloned into a running scene, or
//   when an inactive object is first activated. Find siblings here.
// - OnEnable: after OnCreate, and each time the component becomes enabled on an
//   active object again.
// - OnStart: once, before the component's first OnUpdate, and only once it is
//   enabled on an active object.
// - OnPhysicsStep: every fixed physics step, before trigger notifications.
// - OnTriggerEnter / OnTriggerLeave: from the physics step, when a trigger
//   volume of this object starts or stops overlapping another volume (see
//   Collider.h for what fires when).
// - OnUpdate: every frame; OnLateUpdate: every frame after every OnUpdate,
//   every tween and every routine of the frame.
// - OnDisable: when the component is disabled, its object deactivated, or
//   before OnDestroy when its object is destroyed or its scene unloaded.
// - OnDestroy: once, at the end of the frame in which it was destroyed, if
//   OnCreate had run.
// A disabled component gets no updates and no trigger notifications, but keeps
// its routines; deactivating the object or destroying the component ends them.
// Constructors only set defaults: they run before the component has an owner.
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

#include <memory>

namespace eng {

class GameObject;
class World;
class Collider;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& Owner() const {
        assert(m_owner);
        return *m_owner;
    }
    World& GetWorld() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, created and on an object that is active in a running scene.
    bool IsActiveAndEnabled() const { return m_live; }

    // Starts `routine` at once: it runs until its first wait before this
    // returns. The routine belongs to this component.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerLeave(Collider& /*other*/) {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    Component(const Component& other);

private:
    friend class GameObject;
    friend class World;

    enum Hook : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kPhysicsStep = 4 };
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    GameObject* m_owner = nullptr;
    Cloner m_cloner = nullptr;
    std::uint8_t m_hooks = 0;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_live = false; // OnEnable delivered, OnDisable not yet
    bool m_destroyPending = false;
    bool m_destroyed = false;                      // OnDestroy delivered
    std::vector<RoutineHandle> m_routines;         // may hold finished ones; pruned on start
    std::uint32_t m_hookSlot[3] = {~0u, ~0u, ~0u}; // place in the World's update, late and physics lists
};

} // namespace eng
