#pragma once
// A loaded scene: the root objects built by its set-up function, plus the
// templates it keeps for cloning. Scenes are made and destroyed by the World.
#include "engine/scene/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scene {
public:
    Scene(World& world, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_name; }
    World& GetWorld() const { return m_world; }
    // True once the set-up function has returned and the components have been
    // created; objects added to a running scene come alive at once.
    bool IsRunning() const { return m_running; }

    GameObject& CreateObject(std::string name);
    // A template: an inert object tree that is never created, updated, touched
    // by physics or found by type; World::Clone makes live copies of it. It
    // lives as long as the scene.
    GameObject& CreateTemplate(std::string name);

    const OwnedList<GameObject>& Roots() const { return m_roots; }
    GameObject* FindRoot(std::string_view name) const;

private:
    friend class World;
    friend class GameObject;

    World& m_world;
    std::string m_name;
    std::uint32_t m_index; // in SceneTable
    bool m_running = false;
    bool m_unloading = false;
    OwnedList<GameObject> m_roots;
    OwnedList<GameObject> m_templates;
};

} // namespace eng
