#pragma once
// Behaviour attached to a GameObject. The World calls the hooks below, on
// the main thread, one at a time (empty by default). A component is live
// when it is enabled and created on an active object of a running scene;
// templates and scenes still being built are never live. Frame steps are
// numbered as in World.h.
//
// - OnCreate: once, the first time its object is active in a running scene,
//   even if the component is disabled. For a scene's set-up function: after
//   it returns, every OnCreate of the scene before any OnStart. For Add or
//   Clone on a running scene: within the call (after Add's configure step;
//   every component of a clone exists before its first OnCreate). Otherwise
//   when its object is first activated. Find siblings here.
// - OnEnable: right after OnCreate if enabled; then each time it becomes live
//   again (SetEnabled(true), its object activated).
// - OnStart: once, before its first OnUpdate: at step 4 of the first frame
//   that reaches step 4 with it live.
// - OnPhysicsStep: at each fixed physics step (none or several a frame, step
//   3) on live, started components, before that step's trigger notifications.
// - OnTriggerEnter / OnTriggerLeave(other): to every live component of an
//   object whose volume began or ended an overlap, during a physics step; a
//   leave also comes at once when the other volume goes (see Collider.h).
// - OnUpdate: once a frame (step 5) on live, started components, in the order
//   they were added. OnLateUpdate: likewise at step 8, after every OnUpdate,
//   tween and routine of the frame.
// - OnDisable: each time it stops being live: disabled, its object
//   deactivated, or before OnDestroy when it, its object or its scene goes.
// - OnDestroy: once, if OnCreate ran: right after that OnDisable at the end of
//   the frame it (or its object) was destroyed in, or when its scene is
//   unloaded or the World goes. An object's whole tree gets OnDisable first.
// A disabled component gets no updates and no trigger notifications, but keeps
// its routines; deactivating the object or destroying the component ends them.
// Constructors only set defaults: they run before the component has an owner.
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace eng {

class GameObject;
class World;
class Collider;
class ComponentExtras;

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
    friend class ComponentExtras;

    enum Hook : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kPhysicsStep = 4 };
    using Cloner = std::unique_ptr<Component> (*)(const Component&);
    // How to copy a component of a type, one entry per copyable type that
    // was ever added (kept by type, not in every component).
    static void RegisterCloner(const std::type_info& type, Cloner cloner);
    static Cloner ClonerOf(const std::type_info& type); // nullptr: not copyable

    // What only some components need: their places in the World's update,
    // late and physics lists (one with a per-frame hook) and the routines
    // they started. Made on the first need, kept until the component goes;
    // most components of a model never have one.
    struct Extra {
        std::uint32_t hookSlot[3] = {~0u, ~0u, ~0u};
        std::vector<RoutineHandle> routines; // may hold finished ones, pruned on start
    };
    static constexpr std::uint32_t kNoExtra = ~0u;
    Extra* FindExtra() const; // nullptr: none made
    Extra& MakeExtra();

    // 30 bytes with the base's, in 32: a derived component's first small
    // fields fill the last two, and a model's many components stay in
    // smaller blocks.
    GameObject* m_owner = nullptr;
    std::uint32_t m_extra = kNoExtra; // index of the Extra record
    std::uint8_t m_hooks = 0;
    bool m_enabled : 1 = true;
    bool m_created : 1 = false;
    bool m_started : 1 = false;
    bool m_live : 1 = false; // OnEnable delivered, OnDisable not yet
    bool m_destroyPending : 1 = false;
    bool m_destroyed : 1 = false;   // OnDestroy delivered
    bool m_configuring : 1 = false; // inside Add's configure step: no hooks yet
};

} // namespace eng
