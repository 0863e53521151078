// The portal sequence in the real "Main" scene, started as the scene's flow
// starts it (the startPortalSequence event), on a fixed frame time.
#include "blackboard/GameEventListener.h"
#include "blackboard/ValueVariables.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Tween.h"
#include "engine/storage/KeyValueStore.h"
#include "mesh_scene/Mesh_ControllerGrabber.h"
#include "mesh_scene/Mesh_PortalCollisionShaderEffect.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/PuzzleScene.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vorn::MeshScene::Mesh_PortalCollisionShaderEffect;
using namespace testing_support;

constexpr double kHalfFrame = kFrame * 0.5;

eng::GameObject* FindIn(eng::GameObject& o, std::string_view name) {
    if (o.Name() == name) return &o;
    for (const auto& child : o.Children())
        if (eng::GameObject* found = FindIn(*child, name)) return found;
    return nullptr;
}

struct PortalScene {
    eng::MemoryKeyValueStore store;
    PuzzleScene s{eng::MakeCube()};
    eng::World& world = s.t.world;
    eng::Scene& scene = *world.FindLoadedScene("Main");
    GameEvent* start = scenes::Find(s.assets, scenes::asset::StartPortalSequence);
    BoolVariable* grabbed = scenes::Find(s.assets, scenes::asset::MeshIsBeingGrabbed);
    struct Raised {
        std::string event;
        double time;
    };
    std::vector<Raised> raised;
    double startedAt = 0;

    PortalScene() {
        eng::SetPersistentStore(&store);
        scenes::Find(s.assets, scenes::asset::SceneStarter)->SceneObject->GrabableModelScale = 1.5f;
        for (const auto& [assetRef, nameRef] : {std::pair{scenes::asset::StartClosingPortal, "startClosingPortal"},
                                                std::pair{scenes::asset::ReturnToMainMenu, "returnToMainMenu"}}) {
            const auto asset = assetRef;
            const char* name = nameRef;
            scene.CreateObject(name).Add<GameEventListener>([&, name](GameEventListener& l) {
                l.Event = scenes::Find(s.assets, asset);
                l.Response = {[this, name] { raised.push_back({name, world.GetClock().Time() - startedAt}); }};
            });
        }
        s.t.Seconds(1.0); // the scene settles: the model takes its start place
    }
    ~PortalScene() { eng::SetPersistentStore(nullptr); }

    eng::GameObject& Get(std::string_view name) {
        for (const auto& root : scene.Roots())
            if (eng::GameObject* found = FindIn(*root, name)) return *found;
        throw std::runtime_error("no object " + std::string(name));
    }
    void Start() {
        startedAt = world.GetClock().Time();
        start->Raise();
    }
    // Frames until `seconds` after the start (plus half a frame, so a step
    // due at that time has happened).
    void Until(double seconds) {
        while (world.GetClock().Time() - startedAt < seconds + kHalfFrame) s.t.Frame();
    }
    float Fresnel() { return Get("Portal surface").Get<eng::MeshRenderer>()->material->GetFloat("_Fresnel"); }
};

// With the defaults: the model joins the rig and springs to its display size
// in 1 s, and may be held from half-way through; the portal opens from the floor in 3 s; 2 s after the start the
// model flies for 1 s into the portal, bursting particles where it crosses;
// its arrival raises startClosingPortal and removes it; the portal closes in
// 3 s, then raises returnToMainMenu and hides.
TEST(Portal, TheSequenceRunsOnItsTimelineWithTheDefaults) {
    PortalScene p;
    eng::GameObject& body = p.Get("Portal body");
    eng::GameObject& rig = p.Get("XR Origin");
    eng::Ref<eng::GameObject> model = p.Get("Model");
    eng::GameObject& particles = p.Get("Portal particles");
    eng::GameObject& target = p.Get("Portal target");
    EXPECT_FALSE(body.ActiveSelf());
    EXPECT_FALSE(particles.ActiveSelf());

    p.Start();
    EXPECT_EQ(model->Parent(), &rig);
    EXPECT_TRUE(body.ActiveSelf());
    EXPECT_EQ(body.LocalScale().y, 0.0f);
    const glm::vec3 rest = model->Position();
    auto grabbers = [&] {
        int enabled = 0;
        for (auto* g : p.world.FindObjectsOfType<Vorn::MeshScene::Mesh_ControllerGrabber>()) enabled += g->Enabled();
        return enabled;
    };
    p.Until(0.5 - 2 * kFrame);
    EXPECT_EQ(grabbers(), 0);
    p.Until(0.5);
    EXPECT_EQ(grabbers(), 2) << "the model may be held half-way through its spring";
    p.Until(1.0);
    EXPECT_NEAR(model->LossyScale().x, 1.5f, 1e-5f);
    p.Until(2.0 - kFrame);
    EXPECT_EQ(model->Position(), rest) << "the flight waits 2 s";
    p.Until(2.0 + 2 * kFrame);
    EXPECT_NE(model->Position(), rest);

    std::vector<glm::vec3> path;
    while (p.raised.empty()) {
        path.push_back(model->Position());
        p.s.t.Frame();
    }
    EXPECT_EQ(p.raised[0].event, "startClosingPortal");
    EXPECT_NEAR(p.raised[0].time, 3.0, 2 * kFrame);
    EXPECT_NEAR(body.LocalScale().y, 1.0f, 1e-3f) << "open at 3 s";
    EXPECT_NEAR(glm::distance(path.back(), target.Position()), 0.0f, 0.1f);
    p.s.t.Frame();
    EXPECT_FALSE(model) << "removed on arrival";

    // The burst stays where the model was when it entered the portal's volume.
    EXPECT_TRUE(particles.ActiveSelf());
    EXPECT_EQ(particles.Parent(), nullptr);
    const auto crossing = std::min_element(path.begin(), path.end(), [&](glm::vec3 a, glm::vec3 b) {
        return glm::distance(a, particles.Position()) < glm::distance(b, particles.Position());
    });
    EXPECT_LT(glm::distance(*crossing, particles.Position()), 1e-4f) << "at a place the model passed";
    EXPECT_LT(crossing - path.begin() + 1, std::ptrdiff_t(path.size())) << "before it arrived";

    while (p.raised.size() < 2) p.s.t.Frame();
    EXPECT_EQ(p.raised[1].event, "returnToMainMenu");
    EXPECT_NEAR(p.raised[1].time - p.raised[0].time, 3.0, 2 * kFrame);
    EXPECT_FALSE(body.ActiveSelf()) << "hidden once closed";
}

// The rig is reset before the portal is placed: a player who shrank to 0.3,
// turned and moved away still gets the portal on the floor ahead of the
// eyes at natural size, as a child of the rig.
TEST(Portal, ThePlayerIsBroughtBackBeforeThePortalIsPlaced) {
    PortalScene p;
    eng::GameObject& rig = p.Get("XR Origin");
    eng::GameObject& head = p.Get("Main Camera");
    eng::GameObject& portal = p.Get("Portal");
    rig.SetPosition({3, 0.4f, -2});
    rig.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    rig.SetLocalScale(glm::vec3(0.3f));
    scenes::Find(p.s.assets, scenes::asset::PlayerScale)->RuntimeValue = 0.3f;
    p.s.t.Frame();

    p.Start();
    EXPECT_EQ(rig.Position(), glm::vec3(0));
    EXPECT_EQ(rig.LocalScale(), glm::vec3(1));
    EXPECT_EQ(scenes::Find(p.s.assets, scenes::asset::PlayerScale)->RuntimeValue, 1.0f);
    glm::vec3 ahead = head.Forward();
    ahead.y = 0;
    const glm::vec3 expected = head.Position() + 2.5f * glm::normalize(ahead);
    EXPECT_NEAR(glm::distance(portal.Position(), glm::vec3(expected.x, 0, expected.z)), 0.0f, 1e-4f);
    EXPECT_EQ(portal.Parent(), &rig);
    EXPECT_NEAR(glm::distance(portal.LossyScale(), glm::vec3(1)), 0.0f, 1e-5f);
    EXPECT_GT(glm::dot(portal.Forward(), glm::normalize(ahead)), 0.999f) << "facing away from the player";
}

// The rim: 10 at once, linearly to 0.7 in half the opening time; a crossing
// shines it down to -0.5 in 0.25 s and back to 0.7 in 0.25 s, then up to 10
// over the opening time. (The model is held, so it does not cross by itself.)
TEST(Portal, TheRimOpensShinesAndCloses) {
    PortalScene p;
    p.grabbed->RuntimeValue = true;
    p.Start();
    EXPECT_NEAR(p.Fresnel(), 10.0f, 0.1f) << "10, and the first step of the change made at once";
    p.Until(0.75);
    EXPECT_NEAR(p.Fresnel(), 5.35f, 0.12f);
    p.Until(1.5 + kFrame);
    EXPECT_EQ(p.Fresnel(), 0.7f);

    auto* rim = p.world.FindObjectOfType<Mesh_PortalCollisionShaderEffect>();
    ASSERT_NE(rim, nullptr);
    rim->OnPortalMeshCollision();
    const double shine = p.world.GetClock().Time() - p.startedAt;
    // Each step ends on its value in the frame before the next one begins.
    p.Until(shine + 0.25 - kFrame);
    EXPECT_EQ(p.Fresnel(), -0.5f);
    p.Until(shine + 0.5 - kFrame);
    EXPECT_EQ(p.Fresnel(), 0.7f);
    p.Until(shine + 0.5 + 1.5);
    EXPECT_NEAR(p.Fresnel(), 5.35f, 0.2f);
    p.Until(shine + 0.5 + 3 + 3 * kFrame);
    EXPECT_EQ(p.Fresnel(), 10.0f);
}

// Held before the flight, the model waits; let go, it waits a fresh 2 s.
// Caught in flight, it stops where it is; thrown, it drifts until its next
// flight starts, which ends the drift and goes straight to the portal.
TEST(Portal, AHeldModelStopsAndAThrownOneFliesStraightWhenLetGo) {
    PortalScene p;
    eng::GameObject& model = p.Get("Model");
    eng::GameObject& target = p.Get("Portal target");
    p.Start();
    const glm::vec3 rest = model.Position();
    p.Until(1.0);
    p.grabbed->RuntimeValue = true;
    p.Until(3.0);
    EXPECT_EQ(model.Position(), rest) << "held: no flight";
    p.grabbed->RuntimeValue = false;
    p.Until(5.0 - kFrame);
    EXPECT_EQ(model.Position(), rest) << "a fresh 2 s wait after letting go";
    p.Until(5.5);
    EXPECT_NE(model.Position(), rest);
    p.grabbed->RuntimeValue = true; // seen by the flight at the next frame
    p.s.t.Frame();
    const glm::vec3 caught = model.Position();
    p.Until(5.6);
    EXPECT_EQ(model.Position(), caught) << "caught in flight, it stops";

    // Let go with a throw, as the hand does: a drift of half the hand's
    // velocity over 3 s, easing out.
    p.grabbed->RuntimeValue = false;
    eng::TweenHandle drift =
        eng::TweenPosition(model, model.Position() + glm::vec3(1.5f, 0.5f, 0), 3.0f).SetEase(eng::Ease::OutExpo);
    p.Until(7.6 - kFrame);
    EXPECT_TRUE(drift.IsActive());
    p.Until(7.6 + kFrame);
    EXPECT_FALSE(drift.IsActive()) << "the flight ends the drift";
    const glm::vec3 from = model.Position();
    const glm::vec3 to = target.Position();
    const glm::vec3 line = glm::normalize(to - from);
    while (p.raised.empty()) {
        const glm::vec3 off = model.Position() - from;
        EXPECT_LT(glm::length(off - glm::dot(off, line) * line), 1e-4f) << "off the straight line";
        p.s.t.Frame();
    }
    EXPECT_NEAR(p.raised[0].time, 8.6, 3 * kFrame);
}

} // namespace
