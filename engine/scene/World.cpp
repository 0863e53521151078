/*
 * Runs the game world: it builds and tears down scenes, moves components through create, enable,
 * start, disable and destroy, and drives each frame through Step. Step fixes the order: scene
 * requests, clock and input, physics, starts, updates, tweens, routines, late updates, then
 * EndOfFrame, which deletes what was queued for destruction. RefreshComponent decides whether a
 * component should be live, and attaching, scene starts, activation and cloning all lead to it.
 * Work put off until later is held mostly as object ids, resolved again on use, because game
 * callbacks may destroy things in between. The raw pointers in the start and hook lists must
 * therefore be dropped before their components are deleted.
 */
#include "engine/scene/World.h"

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Tween.h"
#include "engine/xr/XrInput.h"

#include <algorithm>
#include <optional>

namespace eng {
namespace {
// Head of a chain: each World remembers in m_previousCurrent the one it displaced and puts it back
// when it is destroyed.
World* g_current = nullptr;
// More passes than this at the end of one frame means OnDestroy keeps
// destroying new things: stop rather than hang.
constexpr int kMaxDestroyPasses = 64;
// Steps beyond this are dropped, not postponed. With a step of 0.02 s and a frame of 0.5 s, about
// 25 steps fall due, 8 run, and the time of the rest is still taken off the accumulator.
constexpr int kMaxPhysicsStepsPerFrame = 8;
} // namespace

World::World()
    : m_physics(std::make_unique<PhysicsWorld>()), m_tweens(std::make_unique<TweenManager>()),
      m_input(std::make_unique<XrInput>(nullptr)), m_previousCurrent(g_current) {
    g_current = this;
}

World::~World() {
    // Scenes go first, with their components' disable and destroy steps,
    // while every service still exists.
    while (!m_scenes.empty()) {
        // The scene is still in m_scenes while its callbacks run, and is deleted only by the pop
        // that follows. The newest scene goes first.
        UnloadNow(*m_scenes.back());
        m_scenes.pop_back();
    }
    // Kept objects outlive every loaded scene, so a scene's OnDestroy can still reach them here.
    if (m_persistent) UnloadNow(*m_persistent);
    m_persistent.reset();
    // If a newer World has taken over as current, it stays current.
    if (g_current == this) g_current = m_previousCurrent;
}

World& World::Current() {
    // Precondition: a World exists. Code that may run without one asks CurrentOrNull instead.
    assert(g_current && "no World exists");
    return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

namespace {
World::LateUpdateSink g_lateUpdateSink = nullptr;
} // namespace

void World::SetLateUpdateSink(LateUpdateSink sink) { g_lateUpdateSink = sink; }

void World::SetInputBackend(std::unique_ptr<XrBackend> backend) {
    // The whole XrInput is replaced, so a reference obtained earlier from Input() is no longer
    // valid after this.
    m_input = std::make_unique<XrInput>(std::move(backend));
}

// Scenes

void World::RegisterScene(std::string name, SceneSetup setup) { m_sceneSetups[std::move(name)] = std::move(setup); }

bool World::HasScene(std::string_view name) const { return m_sceneSetups.contains(std::string(name)); }

void World::LoadScene(std::string_view name, LoadMode mode) {
    // Checked when the request is made, because BuildScene looks the name up with at(), which
    // throws for an unknown one. Names are never unregistered, so the answer still holds when the
    // request is applied.
    if (!HasScene(name)) {
        Log::Error("Scene not found: " + std::string(name));
        return;
    }
    m_sceneRequests.push_back({std::string(name), mode, false});
}

void World::UnloadScene(std::string_view name) {
    // The mode is ignored for an unload. The name is not checked yet, since a load requested
    // earlier in the same frame may still bring the scene in.
    m_sceneRequests.push_back({std::string(name), LoadMode::Single, true});
}

Scene& World::LoadSceneNow(std::string_view name, LoadMode mode) {
    if (!HasScene(name)) {
        Log::Error("Scene not found: " + std::string(name));
        // The caller needs a valid reference, so an unknown name yields an empty running scene.
        // The mode is not applied on this path: loaded scenes stay, even for Single.
        return CreateScene(std::string(name));
    }
    return BuildScene(std::string(name), mode);
}

Scene& World::CreateScene(std::string name) {
    m_scenes.push_back(std::make_unique<Scene>(*this, std::move(name)));
    Scene& scene = *m_scenes.back();
    StartScene(scene);
    return scene;
}

// Names need not be unique: the oldest loaded scene with the name wins. The scene of kept objects
// is not searched.
Scene* World::FindLoadedScene(std::string_view name) const {
    for (const auto& s : m_scenes)
        if (s->Name() == name) return s.get();
    return nullptr;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : m_scenes) out.push_back(s.get());
    return out;
}

void World::KeepAcrossLoads(GameObject& root) {
    if (root.Parent() || root.IsTemplate()) {
        Log::Error("Only a root object can be kept across loads: " + root.Name());
        return;
    }
    if (!m_persistent) {
        // This scene is never put into m_scenes, which is why a single load, which empties that
        // list, does not reach it. It has no roots yet, so setting m_running is all the starting
        // it needs.
        m_persistent = std::make_unique<Scene>(*this, "KeptAcrossLoads");
        m_persistent->m_running = true;
    }
    Scene& from = root.GetScene();
    if (&from == m_persistent.get()) return;
    auto it = std::find_if(from.m_roots.begin(), from.m_roots.end(), [&](const auto& p) { return p.get() == &root; });
    if (it == from.m_roots.end()) return;
    // Ownership is taken out before the erase; erasing the entry while it still owned the object
    // would delete the whole tree.
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.m_roots.erase(it);
    // Each object stores its own scene index, so the whole subtree has to be rewritten. No
    // lifecycle callback runs: live components stay live and routines go on.
    auto setScene = [](auto& self, GameObject& o, std::uint32_t s) -> void {
        o.m_scene = s;
        for (auto& c : o.m_children) self(self, *c, s);
    };
    setScene(setScene, *owned, m_persistent->m_index);
    m_persistent->m_roots.push_back(std::move(owned));
}

std::uint64_t World::SubscribeSceneLoaded(SceneLoadedHandler handler) {
    const std::uint64_t token = m_nextToken++;
    m_sceneLoaded.emplace_back(token, std::move(handler));
    return token;
}

void World::UnsubscribeSceneLoaded(std::uint64_t token) {
    std::erase_if(m_sceneLoaded, [&](const auto& p) { return p.first == token; });
}

void World::ApplySceneRequests() {
    // Set-up functions may request more loads; those wait for the next frame.
    std::vector<SceneRequest> requests = std::move(m_sceneRequests);
    // A moved-from vector is only guaranteed to be valid, not empty, so it is cleared explicitly.
    m_sceneRequests.clear();
    for (const SceneRequest& r : requests) {
        if (r.unload) {
            auto it =
                std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& s) { return s->Name() == r.name; });
            if (it == m_scenes.end()) {
                Log::Warning("UnloadScene: scene not loaded: " + r.name);
                continue;
            }
            // The scene leaves the list before its callbacks run, so FindLoadedScene and
            // LoadedScenes no longer show it to OnDisable or OnDestroy. It is deleted when this
            // local goes out of scope.
            std::unique_ptr<Scene> scene = std::move(*it);
            m_scenes.erase(it);
            UnloadNow(*scene);
            continue;
        }
        BuildScene(r.name, r.mode);
    }
}

Scene& World::BuildScene(const std::string& name, LoadMode mode) {
    if (mode == LoadMode::Single) {
        while (!m_scenes.empty()) {
            std::unique_ptr<Scene> scene = std::move(m_scenes.back());
            m_scenes.pop_back();
            UnloadNow(*scene);
        }
    }
    m_scenes.push_back(std::make_unique<Scene>(*this, name));
    Scene& scene = *m_scenes.back();
    // m_running is still false here, so RefreshComponent brings nothing to life while the set-up
    // function builds. Every OnCreate waits for StartScene and can see the finished scene.
    m_sceneSetups.at(name)(scene);
    StartScene(scene);
    // A copy is walked, so a handler may subscribe or unsubscribe. One removed during this loop is
    // still called this time, and one added is first called for the next scene.
    const auto handlers = m_sceneLoaded;
    for (const auto& [token, handler] : handlers) handler(scene, mode);
    return scene;
}

void World::StartScene(Scene& scene) {
    // Must come before the walk: RefreshComponent treats objects of a scene that is not running as
    // not live.
    scene.m_running = true;
    // A root may leave the list while components are created (one that moves
    // itself under another object) or join it: the roots as they stood are
    // visited first, so none is skipped, then the list as it stands (roots
    // that joined were created live already and are skipped).
    std::vector<GameObject*> roots;
    roots.reserve(scene.m_roots.size());
    for (const auto& root : scene.m_roots) roots.push_back(root.get());
    for (GameObject* root : roots) CreateTree(*root);
    for (std::size_t i = 0; i < scene.m_roots.size(); ++i) CreateTree(*scene.m_roots[i]);
}

void World::CreateTree(GameObject& o) {
    // An inactive object stops the descent, so its components get no OnCreate until it is first
    // activated and OnObjectActiveChanged calls this again.
    if (!o.m_activeInHierarchy || o.m_destroyPending) return;
    // Sizes are read again on every turn because OnCreate or OnEnable may add components or
    // children. An object's own components come before those of its children.
    for (std::size_t i = 0; i < o.m_components.size(); ++i) RefreshComponent(*o.m_components[i]);
    for (std::size_t i = 0; i < o.m_children.size(); ++i) CreateTree(*o.m_children[i]);
}

void World::UnloadNow(Scene& scene) {
    // From here on RefreshComponent counts the scene's objects as not live, so a component added
    // by a teardown callback is not created or enabled.
    scene.m_unloading = true;
    for (auto& root : scene.m_roots) DisableTree(*root);
    for (auto& root : scene.m_roots) DestroyTreeComponents(*root);
    // m_pendingStarts holds raw pointers, so the destroyed components must leave it before the
    // roots are cleared and their memory goes.
    CompactLists();
    scene.m_roots.clear();
    scene.m_templates.clear();
}

// Lifecycle

void World::AddHooks(Component& c) {
    if (!c.m_hooks) return;
    // The order matches the indices of m_hooks that RunHook is given: 0 update, 1 late update, 2
    // physics step. A component with update and physics hooks gets places in lists 0 and 2. The
    // kNoPlace test keeps it from being listed twice.
    const std::uint8_t bits[3] = {Component::kUpdate, Component::kLateUpdate, Component::kPhysicsStep};
    Component::Extra& extra = c.MakeExtra();
    for (int k = 0; k < 3; ++k)
        if ((c.m_hooks & bits[k]) && extra.hookSlot[k] == SparseList<Component>::kNoPlace)
            extra.hookSlot[k] = m_hooks[k].Add(&c);
}

void World::RemoveHooks(Component& c) {
    Component::Extra* extra = c.FindExtra();
    if (!extra) return;
    for (int k = 0; k < 3; ++k) {
        m_hooks[k].Remove(extra->hookSlot[k], &c);
        extra->hookSlot[k] = SparseList<Component>::kNoPlace;
    }
}

void World::SweepHooks() {
    // Each component's stored place is rewritten as the sweep reports it, because RemoveHooks
    // finds the entry by that place. FindExtra needs no null check: only AddHooks fills these
    // lists, after MakeExtra.
    for (int k = 0; k < 3; ++k)
        m_hooks[k].Sweep([k](Component& c, std::uint32_t place) { c.FindExtra()->hookSlot[k] = place; });
}

void World::RunHook(int list, void (Component::*hook)()) {
    // Components added during the walk land past `count`; they have not
    // started, so they would be skipped anyway.
    const SparseList<Component>& components = m_hooks[list];
    const std::size_t count = components.Size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        if (c && c->m_live && c->m_started) (c->*hook)();
    }
}

void World::OnComponentAttached(Component& c) {
    AddHooks(c);
    RefreshComponent(c);
}

// Compares what the flags ask for with m_live and runs only the callbacks for the difference, so
// calling it again without a change does nothing. OnCreate happens at most once; OnEnable and
// OnDisable alternate.
void World::RefreshComponent(Component& c) {
    GameObject& o = c.Owner();
    const Scene& scene = o.GetScene();
    const bool objectLive = scene.m_running && !scene.m_unloading && !o.m_template && o.m_activeInHierarchy;
    // A component queued for destruction may still go from live to disabled, but once it is not
    // live it can never be created or enabled again.
    if (c.m_configuring || c.m_destroyed || (c.m_destroyPending && !c.m_live)) return;
    if (objectLive && !c.m_created) {
        // Each flag is set before its callback, so a nested refresh from inside OnCreate or
        // OnEnable does not run the same callback twice.
        c.m_created = true;
        c.OnCreate();
    }
    const bool shouldBeLive = objectLive && c.m_enabled && !c.m_destroyPending && c.m_created;
    // OnCreate may have changed things (disabled itself, deactivated its
    // object); read them again.
    const bool stillLive = shouldBeLive && c.m_enabled && o.m_activeInHierarchy;
    if (stillLive && !c.m_live) {
        c.m_live = true;
        // A component switched off and on again before its start is listed twice; Step skips the
        // second entry because m_started is set by then.
        if (!c.m_started) m_pendingStarts.push_back(&c);
        c.OnEnable();
    } else if (!stillLive && c.m_live) {
        c.m_live = false;
        c.OnDisable();
    }
}

// The objects' active flags have already changed when this runs. CreateTree serves both a first
// activation, which includes OnCreate, and a later one, which only enables again.
void World::OnObjectActiveChanged(GameObject& root, bool wasActive) {
    if (wasActive) {
        DisableTree(root);
    } else {
        CreateTree(root);
    }
}

void World::DisableComponent(Component& c) {
    // Deactivation ends a component's routines; disabling alone does not.
    c.StopAllRoutines();
    if (c.m_live) {
        c.m_live = false;
        c.OnDisable();
    }
}

void World::DestroyComponent(Component& c) {
    c.StopAllRoutines();
    // A component that was never created gets no OnDestroy, but it is still marked destroyed below
    // so that the lists and containers let it go.
    if (c.m_created && !c.m_destroyed) {
        c.m_destroyed = true;
        c.OnDestroy();
    }
    c.m_destroyed = true;
    RemoveHooks(c);
}

void World::DisableTree(GameObject& o) {
    for (std::size_t i = 0; i < o.m_components.size(); ++i) DisableComponent(*o.m_components[i]);
    for (std::size_t i = 0; i < o.m_children.size(); ++i) DisableTree(*o.m_children[i]);
}

void World::DestroyTreeComponents(GameObject& o) {
    for (std::size_t i = 0; i < o.m_components.size(); ++i) DestroyComponent(*o.m_components[i]);
    for (std::size_t i = 0; i < o.m_children.size(); ++i) DestroyTreeComponents(*o.m_children[i]);
}

// Objects

GameObject& World::Clone(const GameObject& source, GameObject* parent, Scene* scene) {
    // A parent overrides the scene argument, so a child cannot end up in a different scene from
    // its parent.
    Scene* target = parent ? &parent->GetScene() : scene;
    if (!target) {
        if (m_scenes.empty()) CreateScene("Untitled");
        target = m_scenes.front().get();
    }

    // Pass 1: the object tree, with every id mapped before any component is
    // copied, so that copied references can be re-targeted.
    std::optional<CloneScope> scope(std::in_place);
    struct Pair {
        const GameObject* from;
        GameObject* to;
    };
    // Holds parents before children, so the later passes copy and attach components in tree order.
    std::vector<Pair> pairs;
    auto copyTree = [&](auto& self, const GameObject& from, GameObject& to) -> void {
        to.m_tag = from.m_tag;
        to.m_layer = from.m_layer;
        to.m_activeSelf = from.m_activeSelf;
        to.m_localPosition = from.m_localPosition;
        to.m_localRotation = from.m_localRotation;
        to.m_localScale = from.m_localScale;
        scope->Map(from.Id(), to.Id());
        for (const auto& c : from.m_components)
            if (!c->m_destroyPending) scope->Map(c->Id(), ObjectTable::Reserve());
        pairs.push_back({&from, &to});
        for (const auto& child : from.m_children) {
            if (child->m_destroyPending) continue;
            GameObject& copy = to.AddChild(child->m_name.String());
            copy.m_template = false;
            self(self, *child, copy);
        }
    };
    GameObject* root;
    if (parent) {
        root = &parent->AddChild(source.m_name.String());
    } else {
        root = &target->CreateObject(source.m_name.String());
    }
    root->m_template = false;
    copyTree(copyTree, source, *root);

    // Pass 2: components, each copied into its reserved slot.
    std::vector<std::pair<GameObject*, std::unique_ptr<Component>>> copies;
    for (const Pair& p : pairs) {
        std::size_t made = 0;
        for (const auto& c : p.from->m_components) {
            if (c->m_destroyPending) continue;
            const Component& original = *c;
            // typeid on a reference gives the component's actual class, so the cloner for the
            // derived type is found, not one for Component.
            const Component::Cloner cloner = Component::ClonerOf(typeid(original));
            if (!cloner) {
                Log::Error("Component on " + p.from->m_name.String() + " cannot be cloned (not copyable)");
                ObjectTable::Release(scope->Lookup(c->Id()));
                continue;
            }
            copies.emplace_back(p.to, cloner(original));
            ++made;
        }
        // Exactly as many as the copy holds: a clone's list never grows by doubling.
        p.to->m_components.reserve(p.to->m_components.size() + made);
    }
    // Any slot left reserved (a copy that took a fresh one) is given back.
    for (const Pair& p : pairs)
        for (const auto& c : p.from->m_components) {
            const ObjectId reserved = scope->Lookup(c->Id());
            if (reserved != c->Id() && ObjectTable::Resolve(reserved) == nullptr) ObjectTable::Release(reserved);
        }

    // Every copy is made: from here on (OnCreate of the clone included) a
    // copied reference keeps its target, even one into `source`.
    scope.reset();

    // Pass 3: attach without bringing anything to life, then bring the whole
    // tree to life, so every OnCreate of the clone sees its siblings.
    root->RefreshActiveInHierarchy(parent ? parent->m_activeInHierarchy : true);
    for (auto& [owner, component] : copies) {
        Component& c = *component;
        c.m_owner = owner;
        owner->m_components.push_back(std::move(component));
        // Hooks are registered directly instead of through OnComponentAttached, which would run
        // this component's OnCreate before its siblings are attached.
        AddHooks(c);
    }
    // When cloning inside a set-up function the scene is not running yet, and StartScene creates
    // these components later.
    if (root->GetScene().m_running) CreateTree(*root);
    return *root;
}

void World::Destroy(GameObject& object) {
    if (object.m_template) {
        Log::Error("Templates are destroyed with their scene: " + object.m_name.String());
        return;
    }
    // The flag keeps an object from being queued twice. The object stays active until EndOfFrame;
    // ids are queued because it may be deleted earlier, along with its scene.
    if (object.m_destroyPending) return;
    object.m_destroyPending = true;
    m_destroyQueue.push_back(object.Id());
}

void World::Destroy(Component& component) {
    if (component.m_destroyPending || component.m_destroyed) return;
    component.m_destroyPending = true;
    m_destroyQueue.push_back(component.Id());
}

// Only the top of the tree is marked dead. Its descendants are recognised by climbing the parents,
// as underDead does in EndOfFrame.
void World::DestroyNow(GameObject& o) {
    DisableTree(o);
    DestroyTreeComponents(o);
    o.m_dead = true;
}

void World::CompactLists() {
    std::erase_if(m_pendingStarts, [](Component* c) { return c->m_destroyed; });
}

void World::EndOfFrame() {
    // A destructor does the sweep so that it also runs on the early return below, after callbacks
    // have finished walking the lists.
    struct Sweep {
        World& w;
        ~Sweep() { w.SweepHooks(); }
    } sweep{*this};
    for (int pass = 0; !m_destroyQueue.empty(); ++pass) {
        if (pass == kMaxDestroyPasses) {
            Log::Error("Objects keep destroying others at the end of the frame; the rest waits for the next frame");
            return;
        }
        // Every queued thing gets its callbacks first (which may queue more,
        // for the next pass); then the dead are deleted in one sweep per
        // container, so destroying n children of one parent costs O(n).
        std::vector<ObjectId> queue = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        std::vector<GameObject*> objects;
        std::vector<Component*> components;
        // This loop only runs callbacks and collects pointers; the deleting comes after it. A
        // component whose object was destroyed in the same pass is harmless here, as m_destroyed
        // prevents a second OnDestroy.
        for (ObjectId id : queue) {
            Object* object = ObjectTable::Resolve(id);
            if (!object) continue; // went with its parent or its scene
            if (auto* o = dynamic_cast<GameObject*>(object)) {
                if (o->m_dead) continue;
                DestroyNow(*o);
                objects.push_back(o);
            } else if (auto* c = dynamic_cast<Component*>(object)) {
                DisableComponent(*c);
                DestroyComponent(*c);
                components.push_back(c);
            }
        }
        CompactLists();
        auto underDead = [](const GameObject* o) {
            for (; o; o = o->m_parent)
                if (o->m_dead) return true;
            return false;
        };
        std::vector<GameObject*> owners;
        for (Component* c : components)
            if (!underDead(c->m_owner)) owners.push_back(c->m_owner);
        std::sort(owners.begin(), owners.end());
        owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
        for (GameObject* owner : owners)
            owner->m_components.EraseIf([](const auto& c) { return c->m_destroyed && c->m_destroyPending; });

        // All lists are collected before any is erased from. A list inside a dead tree is left
        // out, since it disappears with that tree. If roots P and Q and P's child C are all
        // destroyed, only the root list remains, once after unique, and a single sweep deletes all
        // three.
        std::vector<OwnedList<GameObject>*> containers;
        for (GameObject* o : objects)
            if (!underDead(o->m_parent))
                containers.push_back(o->m_parent ? &o->m_parent->m_children : &o->GetScene().m_roots);
        std::sort(containers.begin(), containers.end());
        containers.erase(std::unique(containers.begin(), containers.end()), containers.end());
        for (auto* container : containers)
            container->EraseIf([](const auto& o) { return o->m_dead; }); // deletes the trees
    }
}

// Physics

void World::QueueMoved(GameObject& o) {
    // However often an object moves between two physics steps, it is queued once; SyncMovedVolumes
    // resets the flag.
    if (o.m_inMovedList) return;
    o.m_inMovedList = true;
    m_moved.push_back(o.Id());
}

void World::OnColliderAdded(Collider& c) {
    c.Owner().SetTransformWatched(true);
    // The volume is not added to the physics world here but in SyncMovedVolumes, just before the
    // next physics step.
    m_pendingColliders.push_back(c.Id());
}

// The book has a direction: this records other under self only. The result is true only for a new
// pair, which is how PhysicsStep drops a repeated enter.
bool World::AddPartner(Collider& self, Collider& other) {
    auto& partners = m_partners[self.Id().Packed()];
    if (std::find(partners.begin(), partners.end(), other.Id()) != partners.end()) return false;
    partners.push_back(other.Id());
    return true;
}

bool World::RemovePartner(Collider& self, Collider& other) {
    auto it = m_partners.find(self.Id().Packed());
    if (it == m_partners.end()) return false;
    auto& partners = it->second;
    auto p = std::find(partners.begin(), partners.end(), other.Id());
    if (p == partners.end()) return false;
    partners.erase(p);
    // Empty entries are removed, so the map holds only colliders that overlap something.
    if (partners.empty()) m_partners.erase(it);
    return true;
}

void World::OnColliderRemoved(Collider& gone) {
    auto it = m_partners.find(gone.Id().Packed());
    if (it == m_partners.end()) return;
    // The list is moved out and the entry erased before any callback, because OnTriggerLeave may
    // change m_partners. Only partners whose own list still names this collider are told.
    const std::vector<ObjectId> partners = std::move(it->second);
    m_partners.erase(it);
    for (ObjectId id : partners) {
        auto* partner = static_cast<Collider*>(ObjectTable::Resolve(id));
        if (!partner || !RemovePartner(*partner, gone)) continue;
        DeliverTrigger(*partner, gone, false);
    }
}

void World::DeliverTrigger(Collider& self, Collider& other, bool enter) {
    GameObject& owner = self.Owner();
    // A component may destroy or deactivate things from inside a
    // notification: index iteration, and liveness checked per call.
    for (std::size_t i = 0; i < owner.m_components.size(); ++i) {
        Component& c = *owner.m_components[i];
        if (!c.m_live) continue;
        if (enter) {
            // An earlier component's reaction may have switched the other volume off, which ends
            // the enter for the remaining ones. A leave has no such test, since it may be about a
            // volume that is going away.
            if (!other.m_live) break;
            c.OnTriggerEnter(other);
        } else {
            c.OnTriggerLeave(other);
        }
    }
}

void World::SyncMovedVolumes() {
    std::vector<ObjectId> pending = std::move(m_pendingColliders);
    m_pendingColliders.clear();
    for (ObjectId id : pending)
        if (auto* c = static_cast<Collider*>(ObjectTable::Resolve(id))) c->AddPendingVolume();
    std::vector<ObjectId> moved = std::move(m_moved);
    m_moved.clear();
    for (ObjectId id : moved) {
        auto* o = static_cast<GameObject*>(ObjectTable::Resolve(id));
        if (!o) continue;
        // Reset before syncing, so that a later move queues the object again.
        o->m_inMovedList = false;
        for (const auto& c : o->m_components)
            if (auto* collider = dynamic_cast<Collider*>(c.get())) collider->SyncToPhysics();
    }
}

void World::PhysicsStep() {
    // Runs before the sync, so movement made in OnPhysicsStep counts in this same step.
    RunHook(2, &Component::OnPhysicsStep);
    SyncMovedVolumes();
    std::vector<TriggerEvent> events;
    m_physics->Step(events);
    for (const TriggerEvent& e : events) {
        // Resolved for each event, because a callback for an earlier event may have deleted either
        // collider.
        auto* self = static_cast<Collider*>(ObjectTable::Resolve(ObjectId::Unpack(e.selfUser)));
        auto* other = static_cast<Collider*>(ObjectTable::Resolve(ObjectId::Unpack(e.otherUser)));
        if (!self || !other) continue;
        const bool enter = e.kind == TriggerEvent::Kind::Enter;
        // The pair book decides: a leave already delivered when a volume went
        // away is not delivered again.
        if (enter ? !AddPartner(*self, *other) : !RemovePartner(*self, *other)) continue;
        if (enter && (!self->m_live || !other->m_live)) continue;
        DeliverTrigger(*self, *other, enter);
    }
    m_routines.ResumePhysicsStep();
}

// Frame

void World::Step(float realDelta) {
    ApplySceneRequests();
    m_clock.BeginFrame(realDelta);
    m_routines.SetClock(m_clock.Time(), m_clock.FrameCount());
    m_input->Poll(m_clock.FrameCount());

    const float stepTime = m_clock.PhysicsStepTime();
    m_physicsAccumulator += m_clock.DeltaTime();
    int steps = 0;
    // With a step of 0.02 s and frames of 0.011 s, the first frame runs no step and the second
    // reaches 0.022, runs one and keeps 0.002. The small tolerance stops rounding from delaying a
    // step by a frame, and the test for a positive step time prevents an endless loop.
    while (m_physicsAccumulator + 1e-6 >= stepTime && stepTime > 0) {
        m_physicsAccumulator -= stepTime;
        if (steps++ < kMaxPhysicsStepsPerFrame) PhysicsStep();
    }

    // Components that became live during the starts themselves start too.
    for (std::size_t i = 0; i < m_pendingStarts.size(); ++i) {
        Component* c = m_pendingStarts[i];
        if (c->m_started || c->m_destroyed) continue;
        if (!c->m_live) continue; // waits until it is enabled again
        c->m_started = true;
        c->OnStart();
    }
    // Components that are disabled but not yet started stay listed, keeping their OnStart for the
    // frame in which they are live again.
    std::erase_if(m_pendingStarts, [](Component* c) { return c->m_started || c->m_destroyed; });

    RunHook(0, &Component::OnUpdate);
    m_tweens->Update(m_clock.DeltaTime());
    m_routines.ResumeFrame();
    RunHook(1, &Component::OnLateUpdate);
    if (g_lateUpdateSink) g_lateUpdateSink(*this);
    // Comes last, so things destroyed during the frame remain valid for all the phases before it.
    EndOfFrame();
}

void World::StepFrames(int frames, float realDelta) {
    for (int i = 0; i < frames; ++i) Step(realDelta);
}

void World::StepSeconds(double seconds) {
    // The tolerance keeps rounding in the summed time from causing one extra frame. Zero or
    // negative seconds run no frame at all; otherwise the loop relies on the clock advancing with
    // each Step.
    const double end = m_clock.Time() + seconds - 1e-6;
    while (m_clock.Time() < end) Step(m_clock.IsFixed() ? m_clock.FixedFrameTime() : 1.0f / 90.0f);
}

} // namespace eng
