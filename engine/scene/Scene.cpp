#include "engine/scene/Scene.h"

#include "engine/scene/World.h"

#include <algorithm>

namespace eng {

std::uint32_t SceneTable::Add(Scene& scene) {
    for (std::uint32_t i = 0; i < s_count; ++i)
        if (!s_scenes[i]) {
            s_scenes[i] = &scene;
            return i;
        }
    if (s_count == s_room) {
        const std::uint32_t room = s_room ? s_room * 2 : 8;
        auto** scenes = new Scene*[room];
        std::copy(s_scenes, s_scenes + s_count, scenes);
        delete[] s_scenes;
        s_scenes = scenes;
        s_room = room;
    }
    s_scenes[s_count] = &scene;
    return s_count++;
}

void SceneTable::Remove(std::uint32_t index) {
    s_scenes[index] = nullptr;
    while (s_count && !s_scenes[s_count - 1]) --s_count;
}

Scene::Scene(World& world, std::string name)
    : m_world(world), m_name(std::move(name)), m_index(SceneTable::Add(*this)) {}

Scene::~Scene() {
    // The objects go while their scene can still be reached from them.
    m_roots.clear();
    m_templates.clear();
    SceneTable::Remove(m_index);
}

GameObject& Scene::CreateObject(std::string name) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *object;
    m_roots.push_back(std::move(object));
    return ref;
}

GameObject& Scene::CreateTemplate(std::string name) {
    auto object = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *object;
    ref.m_template = true;
    m_templates.push_back(std::move(object));
    return ref;
}

GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& root : m_roots)
        if (root->Name() == name && !root->IsDestroyPending()) return root.get();
    return nullptr;
}

} // namespace eng
