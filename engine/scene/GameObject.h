#pragma once
// A scene object: a named node with a transform, a tag, a layer, an active
// flag and a list of components. Objects belong to their scene (roots) or to
// their parent (children) and are created through Scene, World::Clone or
// AddChild, never directly.
//
// Transform: local position, rotation and scale relative to the parent; world
// values are derived (and cached). Rotations are unit quaternions; angles in
// degrees where an angle is taken.
#include "engine/scene/Component.h"
#include "engine/scene/ObjectName.h"
#include "engine/scene/OwnedList.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x3.hpp>

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

class Scene;

// The scenes that exist, by a small index, so that an object names its scene
// in 4 bytes and still reaches its scene or world in as many steps as through
// a pointer. A scene takes an index when it is made and gives it back when it
// goes (the lowest free one is taken first). Main thread only.
class SceneTable {
public:
    static Scene& At(std::uint32_t index) { return *s_scenes[index]; }
    static World& WorldOf(std::uint32_t index) { return *s_worlds[index]; }

private:
    friend class Scene;
    static std::uint32_t Add(Scene& scene, World& world);
    static void Remove(std::uint32_t index);
    // Fixed arrays, never destroyed (objects may outlive static destructors);
    // untouched pages cost no memory, and the indices in use stay low.
    static constexpr std::uint32_t kMaxScenes = 1u << 16;
    static inline Scene* s_scenes[kMaxScenes] = {};
    static inline World* s_worlds[kMaxScenes] = {};
    static inline std::uint32_t s_count = 0; // indices in use are below
};

class GameObject final : public Object {
public:
    ~GameObject() override;

    // A copy: names are kept compact (see ObjectName).
    std::string Name() const { return m_name.String(); }
    void SetName(std::string_view name) { m_name = ObjectName(name); }
    const std::string& Tag() const { return TagName(m_tag); }
    void SetTag(std::string_view tag) { m_tag = InternTag(tag); }
    bool CompareTag(std::string_view tag) const { return TagName(m_tag) == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer);

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    // Activation and deactivation deliver OnEnable/OnDisable (and first-time
    // OnCreate) to the components of this object and its children at once.
    void SetActive(bool active);

    Scene& GetScene() const { return SceneTable::At(m_scene); }
    World& GetWorld() const { return SceneTable::WorldOf(m_scene); }
    // A template (see Scene::CreateTemplate) or a child of one: never created,
    // updated or found; only cloned.
    bool IsTemplate() const { return m_template; }
    bool IsDestroyPending() const { return m_destroyPending; }

    // Hierarchy
    GameObject* Parent() const { return m_parent; }
    const OwnedList<GameObject>& Children() const { return m_children; }
    std::size_t ChildCount() const { return m_children.size(); }
    GameObject& Child(std::size_t i) const { return *m_children[i]; }
    GameObject* FindChild(std::string_view name) const; // direct children only
    GameObject& AddChild(std::string name);
    // Moves this object under `parent` (nullptr: a root of its scene). With
    // `keepWorld` the world pose stays and the local one is recomputed.
    void SetParent(GameObject* parent, bool keepWorld = true);
    bool IsDescendantOf(const GameObject& other) const;

    // Transform, local
    glm::vec3 LocalPosition() const { return m_localPosition; }
    glm::quat LocalRotation() const { return m_localRotation; }
    glm::vec3 LocalScale() const { return m_localScale; }
    void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat r);
    void SetLocalScale(glm::vec3 s);
    // Transform, world
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat r);
    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    // Turns the object so that its forward (+Z) axis points at `target`.
    void LookAt(glm::vec3 target, glm::vec3 worldUp = {0, 1, 0});
    // Turns the object by `degrees` about the world axis through `point`.
    void RotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    glm::vec3 TransformPoint(glm::vec3 local) const { return glm::vec3(LocalToWorld() * glm::vec4(local, 1)); }
    glm::vec3 InverseTransformPoint(glm::vec3 world) const { return glm::vec3(WorldToLocal() * glm::vec4(world, 1)); }
    glm::vec3 TransformDirection(glm::vec3 local) const { return Rotation() * local; }

    // Components
    // Adds a T made from `args`. On an active object of a running scene it
    // comes alive within this call: OnCreate, then OnEnable (OnStart and the
    // first OnUpdate come with the next frame). During a scene's set-up
    // function it waits until the whole scene is built; on an inactive
    // object until the object is activated; on a template it never does (its
    // clones do).
    template <class T, class... Args>
    T& Add(Args&&... args);
    // Adds a default-made T and hands it to `configure` before it can come
    // alive, so OnCreate and OnEnable see what the step set:
    //     auto& l = o.Add<GameEventListener>([&](GameEventListener& l) { l.Event = e; });
    // During the step the component is on its object already (Owner() works,
    // Get<T> finds it) but gets no hook. When the step returns it comes alive
    // as above, as the step left it: disabled, it gets OnCreate only; on an
    // object the step deactivated, it waits for activation; destroyed, it
    // gets no hook at all and goes at the end of the frame.
    template <class T, std::invocable<T&> Configure>
    T& Add(Configure&& configure);
    template <class T>
    T* Get() const;
    template <class T>
    T* GetInChildren(bool includeInactive = false) const; // this object first, then depth first
    template <class T>
    std::vector<T*> GetAllInChildren(bool includeInactive = false) const;
    const OwnedList<Component>& Components() const { return m_components; }

private:
    friend class Scene;
    friend class World;
    friend class Component;

    GameObject(Scene& scene, std::string name);
    template <class T, class Configure>
    T& Attach(std::unique_ptr<T> component, Configure& configure);
    // Puts the component on this object, inert until BringToLife.
    void AttachComponent(std::unique_ptr<Component> component, std::uint8_t hooks);
    void BringToLife(Component& c);
    // A watched object tells the World when its transform or layer changes.
    void SetTransformWatched(bool watched) { m_transformWatched = watched; }
    void InvalidateWorld();
    void RefreshActiveInHierarchy(bool parentActive);
    const GameObject* Root() const;

    // Laid out for the per-frame transform writes (tweens, hands): what
    // SetLocal* and InvalidateWorld touch comes first, then the cached world
    // pose, then the flags, tag, scene, links and name. Kept small (152
    // bytes, which fill one of the allocator's sizes): a model of many
    // thousand vertices and lines holds tens of thousands of objects.
    glm::vec3 m_localPosition{0};
    glm::quat m_localRotation{1, 0, 0, 0};
    glm::vec3 m_localScale{1};
    mutable glm::mat4x3 m_localToWorld{1}; // an affine transform: the bottom row is always 0 0 0 1
    bool m_activeSelf : 1 = true;
    bool m_activeInHierarchy : 1 = true;
    bool m_template : 1 = false;
    bool m_destroyPending : 1 = false;
    bool m_dead : 1 = false; // callbacks delivered; deleted in this frame's sweep
    bool m_transformWatched : 1 = false;
    bool m_inMovedList : 1 = false;
    mutable bool m_worldDirty : 1 = true;
    std::uint8_t m_layer = 0; // 0..31
    std::uint16_t m_tag = 0;  // interned (see InternTag): objects share one copy of each tag; 0 is "Untagged"
    std::uint32_t m_scene;    // see SceneTable
    OwnedList<GameObject> m_children;
    GameObject* m_parent = nullptr;
    OwnedList<Component> m_components;
    ObjectName m_name;
    static std::uint16_t InternTag(std::string_view tag);
    static const std::string& TagName(std::uint16_t tag);
    void UpdateWorld() const;
};

template <class T, class... Args>
T& GameObject::Add(Args&&... args) {
    auto nothing = [](T&) {};
    return Attach(std::make_unique<T>(std::forward<Args>(args)...), nothing);
}

template <class T, std::invocable<T&> Configure>
T& GameObject::Add(Configure&& configure) {
    return Attach(std::make_unique<T>(), configure);
}

template <class T, class Configure>
T& GameObject::Attach(std::unique_ptr<T> component, Configure& configure) {
    static_assert(std::is_base_of_v<Component, T>, "Add<T> takes a component type");
    T& ref = *component;
    std::uint8_t hooks = 0;
    // Only components that override a per-frame hook join its list.
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), decltype(&Component::OnUpdate)>) hooks |= Component::kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), decltype(&Component::OnLateUpdate)>)
        hooks |= Component::kLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), decltype(&Component::OnPhysicsStep)>)
        hooks |= Component::kPhysicsStep;
    if constexpr (std::is_copy_constructible_v<T>) {
        static const bool registered =
            (Component::RegisterCloner(typeid(T),
                                       [](const Component& c) -> std::unique_ptr<Component> {
                                           return std::make_unique<T>(static_cast<const T&>(c));
                                       }),
             true);
        (void)registered;
    }
    AttachComponent(std::move(component), hooks);
    configure(ref);
    BringToLife(ref);
    return ref;
}

template <class T>
T* GameObject::Get() const {
    for (const auto& c : m_components)
        if (!c->m_destroyPending)
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* t = Get<T>()) return t;
    for (const auto& child : m_children)
        if (T* t = child->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    auto visit = [&](auto& self, const GameObject& o) -> void {
        if (!includeInactive && !o.m_activeInHierarchy) return;
        for (const auto& c : o.m_components)
            if (!c->m_destroyPending)
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : o.m_children) self(self, *child);
    };
    visit(visit, *this);
    return out;
}

} // namespace eng
