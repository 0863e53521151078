/*
 * Implements the scene tree's node: ownership, cached world transforms, active state, tags and the
 * attaching of components. A parent owns its children, and the scene owns roots and templates in
 * two separate lists. Changing a local pose only marks the subtree dirty; the world matrix is
 * rebuilt when next read. Objects whose transform is watched are queued with the World when they
 * move or change layer, and the World is also told when an object's effective active state flips.
 * Templates go through the same code but stay silent about moves, activity and new components.
 */
#include "engine/scene/GameObject.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace eng {

// A model holds tens of thousands of objects: 152 bytes is one of the
// allocator's sizes (see the fields).
static_assert(sizeof(void*) != 8 || sizeof(GameObject) == 152);

GameObject::GameObject(Scene& scene, std::string name) : m_scene(scene.m_index), m_name(name) {}

namespace {
// Node-based, so a tag's address never changes; tags are few and live for
// the whole run (past static destructors, for objects that outlive them).
struct TagTable {
    struct Hash {
        using is_transparent = void;
        // With is_transparent, this lets InternTag look up a string_view without building a
        // std::string.
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::uint16_t, Hash, std::equal_to<>> index;
    std::vector<const std::string*> names;
    // "Untagged" takes index 0, the value InternTag falls back to when the table is full.
    TagTable() { names.push_back(&index.emplace("Untagged", std::uint16_t(0)).first->first); }
};
TagTable& Tags() {
    static auto* tags = new TagTable();
    return *tags;
}
} // namespace

std::uint16_t GameObject::InternTag(std::string_view tag) {
    TagTable& tags = Tags();
    auto it = tags.index.find(tag);
    if (it != tags.index.end()) return it->second;
    // Indexes are 16 bits wide: the 65536th name gets 65535, and a further new one is refused.
    if (tags.names.size() > 0xffff) {
        Log::Error("Too many different tags; \"" + std::string(tag) + "\" is taken as \"Untagged\"");
        return 0;
    }
    const auto tagIndex = std::uint16_t(tags.names.size());
    it = tags.index.emplace(std::string(tag), tagIndex).first;
    tags.names.push_back(&it->first);
    return tagIndex;
}

// Expects an index that InternTag returned; the range is not checked.
const std::string& GameObject::TagName(std::uint16_t tag) { return *Tags().names[tag]; }

GameObject::~GameObject() {
    // Children first, then components: a component's destructor may still
    // look at its owner.
    m_children.clear();
    m_components.clear();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("Layer out of range on " + m_name.String());
        return;
    }
    if (m_layer == layer) return;
    m_layer = std::uint8_t(layer);
    // A layer change uses the queue for moves because Collider::SyncToPhysics sends pose and layer
    // together.
    if (m_transformWatched) GetWorld().QueueMoved(*this);
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    const bool was = m_activeInHierarchy;
    m_activeSelf = active;
    RefreshActiveInHierarchy(m_parent ? m_parent->m_activeInHierarchy : true);
    // Under an inactive parent, toggling the object's own flag leaves its effective state at
    // false, so the World hears nothing.
    if (was != m_activeInHierarchy && !m_template) GetWorld().OnObjectActiveChanged(*this, was);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    m_activeInHierarchy = parentActive && m_activeSelf;
    for (auto& child : m_children) child->RefreshActiveInHierarchy(m_activeInHierarchy);
}

// Looks at direct children only; among equal names the one earliest in the list wins.
GameObject* GameObject::FindChild(std::string_view name) const {
    for (const auto& child : m_children)
        if (child->m_name == name) return child.get();
    return nullptr;
}

GameObject& GameObject::AddChild(std::string name) {
    auto child = std::unique_ptr<GameObject>(new GameObject(GetScene(), std::move(name)));
    GameObject& ref = *child;
    ref.m_parent = this;
    ref.m_template = m_template;
    ref.m_activeInHierarchy = m_activeInHierarchy;
    m_children.push_back(std::move(child));
    return ref;
}

// An object does not count as its own descendant, so SetParent tests for that case separately.
bool GameObject::IsDescendantOf(const GameObject& other) const {
    for (const GameObject* p = m_parent; p; p = p->m_parent)
        if (p == &other) return true;
    return false;
}

const GameObject* GameObject::Root() const {
    const GameObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return o;
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == m_parent) return;
    if (parent && (parent == this || parent->IsDescendantOf(*this))) {
        Log::Error("SetParent would make " + m_name.String() + " its own ancestor");
        return;
    }
    if (parent && parent->m_template != m_template) {
        Log::Error("SetParent cannot move " + m_name.String() + " between a template and a live scene");
        return;
    }
    // Read the world pose before m_parent changes: these getters walk the parent chain, and
    // afterwards they would give the pose under the new parent.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();

    Scene& scene = GetScene();
    auto& from = m_parent ? m_parent->m_children : (m_template ? scene.m_templates : scene.m_roots);
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    assert(it != from.end());
    // Take ownership out of the list before erasing the entry, or the erase would destroy this
    // object.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    if (parent) {
        m_scene = parent->m_scene;
        parent->m_children.push_back(std::move(self));
    } else {
        (m_template ? scene.m_templates : scene.m_roots).push_back(std::move(self));
    }
    m_parent = parent;
    // Children follow the new scene too.
    auto setScene = [](auto& self, GameObject& o, std::uint32_t s) -> void {
        o.m_scene = s;
        for (auto& c : o.m_children) self(self, *c, s);
    };
    setScene(setScene, *this, m_scene);

    // Under a parent squashed flat on some axis (a scale of 0: a portal
    // before it opens) no local pose gives the world one back: the local
    // pose is kept rather than filled with infinities.
    if (keepWorld && parent && !(std::abs(glm::determinant(parent->LocalToWorld())) > 1e-12f)) {
        Log::Warning("SetParent: " + parent->m_name.String() + " is scaled flat; " + m_name.String() +
                     " keeps its local pose");
        keepWorld = false;
    }
    if (keepWorld) {
        const glm::mat4 parentInv = parent ? glm::inverse(parent->LocalToWorld()) : glm::mat4(1);
        m_localPosition = glm::vec3(parentInv * glm::vec4(worldPos, 1));
        m_localRotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * worldRot) : worldRot;
        // Undoes LossyScale axis by axis: a world scale of 2 under a parent scale of 4 becomes 0.5
        // locally. Shear from a rotated, unevenly scaled parent cannot be expressed this way, so
        // the exact shape may differ there.
        const glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1);
        m_localScale = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                                 ps.z != 0 ? worldScale.z / ps.z : 0);
    }
    m_worldDirty = false; // force the walk below
    InvalidateWorld();

    // Comes last, so the World is told once owner, scene and pose are final.
    const bool was = m_activeInHierarchy;
    RefreshActiveInHierarchy(parent ? parent->m_activeInHierarchy : true);
    if (was != m_activeInHierarchy && !m_template) GetWorld().OnObjectActiveChanged(*this, was);
}

void GameObject::SetLocalPosition(glm::vec3 p) {
    m_localPosition = p;
    InvalidateWorld();
}

void GameObject::SetLocalRotation(glm::quat r) {
    // mat4_cast expects a unit quaternion; another length would distort the matrix.
    m_localRotation = glm::normalize(r);
    InvalidateWorld();
}

void GameObject::SetLocalScale(glm::vec3 s) {
    m_localScale = s;
    InvalidateWorld();
}

void GameObject::InvalidateWorld() {
    // A dirty object's whole subtree is dirty already, and every watched
    // object in it has been queued: nothing to do.
    if (m_worldDirty) return;
    m_worldDirty = true;
    if (m_transformWatched && !m_template) GetWorld().QueueMoved(*this);
    for (auto& child : m_children) child->InvalidateWorld();
}

// Asking the parent for its matrix cleans the ancestors first, so a clean object never has a dirty
// ancestor. InvalidateWorld depends on this when it stops at an object that is already dirty.
void GameObject::UpdateWorld() const {
    if (!m_worldDirty) return;
    const glm::mat4 local = glm::translate(glm::mat4(1), m_localPosition) * glm::mat4_cast(m_localRotation) *
                            glm::scale(glm::mat4(1), m_localScale);
    // Only three rows are stored; the fourth is 0 0 0 1 for these transforms, and LocalToWorld
    // puts it back.
    m_localToWorld = glm::mat4x3(m_parent ? m_parent->LocalToWorld() * local : local);
    m_worldDirty = false;
}

glm::mat4 GameObject::LocalToWorld() const {
    UpdateWorld();
    const glm::mat4x3& m = m_localToWorld;
    return {glm::vec4(m[0], 0), glm::vec4(m[1], 0), glm::vec4(m[2], 0), glm::vec4(m[3], 1)};
}

glm::vec3 GameObject::Position() const {
    UpdateWorld();
    return m_localToWorld[3];
}

// Not cached: the parents' few rotations are cheap to compose, and an object
// is smaller without a copy of the result.
glm::quat GameObject::Rotation() const {
    return m_parent ? glm::normalize(m_parent->Rotation() * m_localRotation) : m_localRotation;
}

// Multiplies scales per axis and ignores rotation. With a parent scaled (2, 1, 1) and an unscaled
// child turned 90 degrees about Z, this returns (2, 1, 1) although the child's own Y axis is the
// one stretched.
glm::vec3 GameObject::LossyScale() const {
    glm::vec3 s = m_localScale;
    for (const GameObject* p = m_parent; p; p = p->m_parent) s *= p->m_localScale;
    return s;
}

void GameObject::SetPosition(glm::vec3 p) {
    if (m_parent) {
        SetLocalPosition(glm::vec3(glm::inverse(m_parent->LocalToWorld()) * glm::vec4(p, 1)));
    } else {
        SetLocalPosition(p);
    }
}

void GameObject::SetRotation(glm::quat r) { SetLocalRotation(m_parent ? glm::inverse(m_parent->Rotation()) * r : r); }

void GameObject::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    const glm::vec3 dir = target - Position();
    // A target within a millionth of a unit gives no usable direction, so the rotation stays as it
    // is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // When the view direction is within about 0.8 degrees of the up axis, either way, the two no
    // longer fix a roll. Y replaces it unless the direction is itself near vertical, then X:
    // looking straight up with up = Y uses X.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f)
        up = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    // quatLookAtLH: +Z forward, as the object's forward axis.
    SetRotation(glm::quatLookAtLH(f, up));
}

void GameObject::RotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    if (glm::dot(axis, axis) < 1e-12f) return;
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Turns the offset from the point, then the object by the same rotation, so it keeps the same
    // side towards the point. Around the origin, 90 degrees about +Y takes (1, 0, 0) to (0, 0,
    // -1).
    SetPosition(point + q * (Position() - point));
    SetRotation(glm::normalize(q * Rotation()));
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, std::uint8_t hooks) {
    Component& c = *component;
    c.m_owner = this;
    c.m_hooks = hooks;
    // Holds back the component's hooks while the caller configures it, until BringToLife clears
    // the flag.
    c.m_configuring = true;
    m_components.push_back(std::move(component));
}

void GameObject::BringToLife(Component& c) {
    c.m_configuring = false;
    // On a template the component is attached but not announced to the World.
    if (!m_template) GetWorld().OnComponentAttached(c);
}

} // namespace eng
