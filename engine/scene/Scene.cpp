/*
 * Builds and tears down scenes, gives each a slot in a static table that pairs it with its world,
 * and keeps live roots and templates in separate lists.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/World.h"

#include <cstdio>
#include <cstdlib>

namespace eng {

// Takes the lowest free index, so a hole left by Remove is reused before the table grows.
std::uint32_t SceneTable::Add(Scene& scene, World& world) {
    std::uint32_t index = 0;
    while (index < s_count && s_scenes[index]) ++index;
    if (index == kMaxScenes) {
        std::fputs("More scenes at once than the scene table holds\n", stderr);
        std::abort();
    }
    if (index == s_count) ++s_count;
    s_scenes[index] = &scene;
    s_worlds[index] = &world;
    return index;
}

// Trailing holes are trimmed: with 0, 1 and 2 in use, removing 1 leaves the count at 3, and
// removing 2 then drops it to 1.
void SceneTable::Remove(std::uint32_t index) {
    s_scenes[index] = nullptr;
    s_worlds[index] = nullptr;
    while (s_count && !s_scenes[s_count - 1]) --s_count;
}

Scene::Scene(World& world, std::string name)
    : m_world(world), m_name(std::move(name)), m_index(SceneTable::Add(*this, world)) {}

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

// Templates are not searched. A root waiting for destruction is passed over, so a replacement with
// the same name is found.
GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& root : m_roots)
        if (root->Name() == name && !root->IsDestroyPending()) return root.get();
    return nullptr;
}

} // namespace eng
