#pragma once
// The running game: scenes, their objects and components, and the services
// they share (clock, random numbers, physics, routines, tweens, XR input).
//
// One frame (Step):
//   1. scene loads and unloads requested since the last frame take effect;
//   2. the clock advances; the XR backend is polled;
//   3. zero or more fixed physics steps: OnPhysicsStep, transforms of moved
//      volumes reach the physics world, trigger enter/leave notifications,
//      then routines waiting for a physics step;
//   4. OnStart for components that have not started yet;
//   5. OnUpdate; 6. tweens; 7. routines; 8. OnLateUpdate;
//   9. end of frame: destroyed components and objects get OnDisable and
//      OnDestroy and are deleted; references to them then test empty.
// Components added or cloned during a frame get OnCreate/OnEnable at once and
// their first OnUpdate the next frame. Everything runs on the calling thread.
//
// Across scene loads: a single load first unloads every loaded scene. Its
// components get OnDisable, then OnDestroy (every OnDisable of the scene
// before its first OnDestroy); their routines end, their tweens end quietly,
// and references into the scene test empty. Then the new scene's set-up
// function runs, every component it built gets OnCreate/OnEnable, the
// scene-loaded handlers run, and OnStart comes at the next start step (step 4
// of the same frame for LoadScene). Objects passed to KeepAcrossLoads, with
// their routines and tweens, carry on untouched, as do the clock, the random
// numbers and the physics settings. An additive load leaves loaded scenes be.
//
// With more than one scene loaded (the loading scene under the menu while
// the menu loads on top of it), objects of every loaded scene are live,
// found by type and drawn, and what there is one of is decided so:
//   - the player's view is the first enabled main camera in load order (the
//     older scene's: see FindMainCamera in engine/render/CameraView.h);
//   - the sky is the first SkyMaterial in load order (the older scene's);
//   - the audio listener heard is the one enabled last (the newer scene's:
//     see engine/audio/AudioListener.h).
// So the hand-over looks like the older scene until it is unloaded, while
// the newer scene is already heard.
#include "engine/base/Random.h"
#include "engine/scene/Clock.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SparseList.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class PhysicsWorld;
class TweenManager;
class XrInput;
class XrBackend;
class Collider;

enum class LoadMode { Single, Additive };

using SceneSetup = std::function<void(Scene&)>;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world most recently constructed and still alive (game code reaches
    // the clock and random numbers through it).
    static World& Current();
    static World* CurrentOrNull();

    // Called in every world's frame right after the last OnLateUpdate (end
    // of step 8), for an engine output that sends what the frame changed
    // (the audio system's playing sources). One for the process; null: none.
    using LateUpdateSink = void (*)(World&);
    static void SetLateUpdateSink(LateUpdateSink sink);

    Clock& GetClock() { return m_clock; }
    const Clock& GetClock() const { return m_clock; }
    Random& GetRandom() { return m_random; }
    PhysicsWorld& Physics() { return *m_physics; }
    RoutineScheduler& Routines() { return m_routines; }
    TweenManager& Tweens() { return *m_tweens; }
    XrInput& Input() { return *m_input; }
    void SetInputBackend(std::unique_ptr<XrBackend> backend);

    // Scenes by name. Loads and unloads take effect at the start of the next
    // frame, in the order requested. A single load unloads every loaded scene
    // (objects kept across loads excepted) before building the new one.
    void RegisterScene(std::string name, SceneSetup setup);
    bool HasScene(std::string_view name) const;
    void LoadScene(std::string_view name, LoadMode mode = LoadMode::Single);
    void UnloadScene(std::string_view name);
    // Builds and starts a scene at once, outside the frame (tests, start-up).
    Scene& LoadSceneNow(std::string_view name, LoadMode mode = LoadMode::Single);
    // An empty running scene, made at once (tests and tools).
    Scene& CreateScene(std::string name);
    Scene* FindLoadedScene(std::string_view name) const;
    std::vector<Scene*> LoadedScenes() const;
    // Moves a root object to the scene that is never unloaded.
    void KeepAcrossLoads(GameObject& root);
    using SceneLoadedHandler = std::function<void(Scene&, LoadMode)>;
    // Called after a scene is built and its components created, before they start.
    std::uint64_t SubscribeSceneLoaded(SceneLoadedHandler handler);
    void UnsubscribeSceneLoaded(std::uint64_t token);

    void RequestQuit() { m_quitRequested = true; }
    bool QuitRequested() const { return m_quitRequested; }

    // Objects
    // A live copy of `source` (a template or a live object) and its children,
    // as a child of `parent`, or a root of `scene` (default: the scene of
    // `parent`, else the first loaded scene). References held by the copied
    // components that point into `source` point into the copy.
    GameObject& Clone(const GameObject& source, GameObject* parent, Scene* scene = nullptr);
    // Takes effect at the end of the frame; a second call is harmless.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    template <class T>
    T* FindObjectOfType() const; // active objects of the loaded scenes, in order
    template <class T>
    std::vector<T*> FindObjectsOfType() const;

    // One frame of `realDelta` seconds (ignored in fixed-frame-time mode).
    void Step(float realDelta);
    void StepFrames(int frames, float realDelta = 0);
    // Advances frames until `seconds` of clock time have passed.
    void StepSeconds(double seconds);

private:
    // What objects, components and volumes tell the World about themselves.
    friend class GameObject;
    friend class Component;
    friend class Collider;
    void OnComponentAttached(Component& c);
    // Brings a component to life, or out of it, as its flags and object now say.
    void RefreshComponent(Component& c);
    void OnObjectActiveChanged(GameObject& root, bool wasActive);
    void QueueMoved(GameObject& o);
    void OnColliderAdded(Collider& c);
    void OnColliderRemoved(Collider& c); // delivers the partners' leaves at once

    struct SceneRequest {
        std::string name;
        LoadMode mode;
        bool unload;
    };
    void ApplySceneRequests();
    Scene& BuildScene(const std::string& name, LoadMode mode);
    void StartScene(Scene& scene);
    void UnloadNow(Scene& scene);
    void CreateTree(GameObject& o);
    void DisableTree(GameObject& o);
    void DestroyTreeComponents(GameObject& o);
    void DestroyNow(GameObject& o);
    // One component's tear-down: its routines end, then OnDisable if it was
    // live; OnDestroy (once, if it was created) and it leaves the hook lists.
    void DisableComponent(Component& c);
    void DestroyComponent(Component& c);
    void EndOfFrame();
    void CompactLists();
    void PhysicsStep();
    void SyncMovedVolumes();
    template <class F>
    void ForEachLiveObject(F&& f) const;
    bool AddPartner(Collider& self, Collider& other);
    bool RemovePartner(Collider& self, Collider& other);
    void DeliverTrigger(Collider& self, Collider& other, bool enter);

    Clock m_clock;
    Random m_random;
    std::unique_ptr<PhysicsWorld> m_physics;
    std::unique_ptr<TweenManager> m_tweens;
    std::unique_ptr<XrInput> m_input;
    RoutineScheduler m_routines;

    std::unordered_map<std::string, SceneSetup> m_sceneSetups;
    std::vector<std::unique_ptr<Scene>> m_scenes; // loaded, in load order
    std::unique_ptr<Scene> m_persistent;          // objects kept across loads
    std::vector<SceneRequest> m_sceneRequests;
    std::vector<std::pair<std::uint64_t, SceneLoadedHandler>> m_sceneLoaded;
    std::uint64_t m_nextToken = 1;
    bool m_quitRequested = false;

    // Components with a per-frame hook, one list per hook (update, late
    // update, physics step), so destroying one costs the same however many
    // there are.
    void AddHooks(Component& c);
    void RemoveHooks(Component& c);
    void SweepHooks();
    void RunHook(int list, void (Component::*hook)());
    SparseList<Component> m_hooks[3];
    std::vector<Component*> m_pendingStarts;
    std::vector<ObjectId> m_destroyQueue;
    std::vector<ObjectId> m_moved;
    std::vector<ObjectId> m_pendingColliders; // enabled since the last physics step
    // Overlapping volumes as delivered to components: collider -> partners.
    std::unordered_map<std::uint64_t, std::vector<ObjectId>> m_partners;
    double m_physicsAccumulator = 0;
    World* m_previousCurrent;
};

template <class F>
void World::ForEachLiveObject(F&& f) const {
    auto visit = [&](auto& self, GameObject& o) -> bool {
        if (!o.ActiveInHierarchy()) return true;
        if (!f(o)) return false;
        for (const auto& child : o.Children())
            if (!self(self, *child)) return false;
        return true;
    };
    auto visitScene = [&](const Scene& s) {
        for (const auto& root : s.Roots())
            if (!visit(visit, *root)) return false;
        return true;
    };
    for (const auto& s : m_scenes)
        if (!visitScene(*s)) return;
    if (m_persistent) visitScene(*m_persistent);
}

template <class T>
T* World::FindObjectOfType() const {
    T* found = nullptr;
    ForEachLiveObject([&](GameObject& o) {
        found = o.Get<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType() const {
    std::vector<T*> out;
    ForEachLiveObject([&](GameObject& o) {
        for (const auto& c : o.Components())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return true;
    });
    return out;
}

// Shorthands for game code.
inline void Destroy(GameObject& object) { object.GetWorld().Destroy(object); }
inline void Destroy(Component& component) { component.GetWorld().Destroy(component); }

} // namespace eng
