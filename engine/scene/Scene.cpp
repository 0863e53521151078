/*
 * Adds root objects and templates to the scene's two owning lists and finds roots by name;
 * references handed out stay valid while the lists grow, because each object is allocated on its
 * own.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/World.h"

namespace eng {

Scene::~Scene() {
    m_roots.clear();
    m_templates.clear();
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

// Gives the first match in list order, passing over roots already queued for destruction.
GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& root : m_roots)
        if (root->Name() == name && !root->IsDestroyPending()) return root.get();
    return nullptr;
}

} // namespace eng
