/*
 * Checks how colliders report touching and leaving, and what raycasts and layers let through. Each
 * test places objects, runs a frame so that the physics step sees them, and compares the journal
 * that the Toucher components write. Moving an object reports nothing until the next step, while
 * deactivating one reports the leave at once.
 */
#include "engine/scene/Collider.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Journal;
using testing_support::TestWorld;

// The journal must be set before the first contact, since both hooks write to it. The entry is
// written before onEnter runs, so whatever that callback sets off appears after it.
struct Toucher : eng::Component {
    Journal* journal = nullptr;
    std::function<void(eng::Collider&)> onEnter;
    void OnTriggerEnter(eng::Collider& other) override {
        journal->Add(Owner().Name() + " enter " + other.Owner().Name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerLeave(eng::Collider& other) override {
        journal->Add(Owner().Name() + " leave " + other.Owner().Name());
    }
};

struct Fixture {
    Journal j; // outlives the world, whose teardown still reports
    TestWorld t;
    eng::Scene& s = t.NewScene();
    // The sphere has radius 0.1 and is a trigger by default, so two balls touch when their centres
    // are less than 0.2 apart. The tests' distances are chosen around that limit.
    eng::GameObject& Ball(std::string name, glm::vec3 at) {
        eng::GameObject& o = s.CreateObject(std::move(name));
        o.SetPosition(at);
        eng::Collider::AddSphere(o, 0.1f);
        o.Add<Toucher>().journal = &j;
        return o;
    }
};

using Entries = std::vector<std::string>;

TEST(Trigger, EnterAndLeaveReachBothSidesOnThePhysicsStep) {
    Fixture f;
    eng::GameObject& hand = f.Ball("hand", {0, 0, 0});
    f.Ball("vertex", {1, 0, 0});
    f.t.Frame();
    EXPECT_TRUE(f.j.entries.empty());
    // The centres are now 0.15 apart, under the 0.2 at which two balls touch.
    hand.SetPosition({0.85f, 0, 0});
    EXPECT_TRUE(f.j.entries.empty()) << "moving notifies nothing by itself";
    f.t.Frame();
    EXPECT_EQ(f.j.entries, (Entries{"hand enter vertex", "vertex enter hand"}));
    f.j.Clear();
    f.t.Frame(3);
    EXPECT_TRUE(f.j.entries.empty()) << "staying inside is no news";
    hand.SetPosition({0, 0, 0});
    f.t.Frame();
    EXPECT_EQ(f.j.entries, (Entries{"hand leave vertex", "vertex leave hand"}));
}

TEST(Trigger, AVolumeThatAppearsInsideAnotherGetsAnEnter) {
    Fixture f;
    f.Ball("hand", {0, 0, 0});
    f.t.Frame();
    f.Ball("vertex", {0.05f, 0, 0});
    f.t.Frame();
    EXPECT_EQ(f.j.entries.size(), 2u);
}

TEST(Trigger, AVolumeIsTestedWhereItStandsAtTheNextPhysicsStep) {
    Fixture f;
    f.Ball("hand", {0, 0, 0});
    f.t.Frame();
    eng::GameObject& v = f.Ball("vertex", {0, 0, 0}); // made at the hand ...
    v.SetPosition({2, 0, 0});                         // ... and placed in the same frame
    f.t.Frame();
    EXPECT_TRUE(f.j.entries.empty());
    // The ray starts at z = -1 and the ball's near side is at z = -0.1, so it has 0.9 to go: a
    // length of 0.5 falls short, 2.0 reaches. The hit also proves that the volume was moved to the
    // new place and not lost.
    EXPECT_FALSE(f.t.world.Physics().Raycast({2, 0, -1}, {0, 0, 1}, 0.5f, ~0u)) << "the ray stops short";
    EXPECT_TRUE(f.t.world.Physics().Raycast({2, 0, -1}, {0, 0, 1}, 2.0f, ~0u));
}

TEST(Trigger, TheRemainingSideGetsALeaveWhenTheOtherIsDeactivatedOrDestroyed) {
    Fixture f;
    f.Ball("hand", {0, 0, 0});
    // Each ball is 0.12 from the hand but 0.24 from the other, so the hand has two separate
    // contacts and a and b have none with each other.
    eng::GameObject& a = f.Ball("a", {0.12f, 0, 0}); // touches the hand, not b
    eng::GameObject& b = f.Ball("b", {-0.12f, 0, 0});
    f.t.Frame();
    f.j.Clear();
    // Only the hand is told: the side being switched off gets no leave. Destroying b below gives
    // the same one-sided result, but during the next frame.
    a.SetActive(false);
    EXPECT_EQ(f.j.entries, (Entries{"hand leave a"})) << "at once, while a is still readable";
    f.j.Clear();
    eng::Destroy(b);
    f.t.Frame();
    EXPECT_EQ(f.j.entries, (Entries{"hand leave b"}));
    f.j.Clear();
    f.t.Frame(2);
    EXPECT_TRUE(f.j.entries.empty()) << "no second leave from the physics world";
    a.SetActive(true);
    f.t.Frame();
    EXPECT_EQ(f.j.entries, (Entries{"hand enter a", "a enter hand"}));
}

TEST(Trigger, DestroyingAnObjectInsideItsOwnEnterIsSafe) {
    Fixture f;
    eng::GameObject& hand = f.Ball("hand", {0, 0, 0});
    eng::GameObject& v = f.Ball("v", {1, 0, 0});
    hand.Get<Toucher>()->onEnter = [](eng::Collider& other) { eng::Destroy(other.Owner()); };
    eng::Ref<eng::GameObject> ref(v);
    f.t.Frame();
    hand.SetPosition({1, 0, 0});
    f.t.Frame();
    EXPECT_FALSE(ref);
    // Destroy called from the hand's enter does not cut the step short: v still gets its own
    // enter, then the hand gets the leave within the same frame.
    EXPECT_EQ(f.j.entries, (Entries{"hand enter v", "v enter hand", "hand leave v"}));
}

TEST(Trigger, LayersThatDoNotCollideNeverTouchAndRaycastsUseLayerMasks) {
    Fixture f;
    eng::GameObject& hand = f.Ball("hand", {0, 0, 0});
    eng::GameObject& ui = f.Ball("ui", {0.05f, 0, 0});
    // Set before the first step, because the balls are only 0.05 apart and would otherwise report
    // a contact there.
    f.t.world.Physics().SetLayerCollision(0, 5, false);
    ui.SetLayer(5);
    f.t.Frame(2);
    EXPECT_TRUE(f.j.entries.empty());

    eng::GameObject& wall = f.s.CreateObject("wall");
    wall.SetPosition({0, 0, 5});
    wall.SetLayer(3);
    eng::Collider::AddBox(wall, {1, 1, 0.1f}, false);
    f.t.Frame();
    // The ray starts at z = 0.5, outside the hand's own sphere. The wall is centred at z = 5 with
    // a half depth of 0.1, so its front is at 4.9 and the distance is 4.4. The mask has one bit
    // per layer, here bit 3 for the wall.
    auto hit = f.t.world.Physics().Raycast(hand.Position() + glm::vec3(0, 0, 0.5f), {0, 0, 1}, 100, 1u << 3);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.4f, 1e-3f);
    EXPECT_FALSE(f.t.world.Physics().Raycast({0, 0, 0.5f}, {0, 0, 1}, 100, 1u << 4));
}

// A hull built from a mesh at run time wraps the object as it stands in the
// world: under a rig shrunk to 0.3 and turned a quarter, a probe inside the
// unscaled model but outside the shrunk one stays out; one at the shrunk,
// turned model's far corner is in; and when the rig grows back the volume
// grows with it.
TEST(Trigger, AConvexHullFromAMeshFollowsTheObjectsWorldScaleAndPose) {
    Fixture f;
    eng::GameObject& rig = f.s.CreateObject("rig");
    rig.SetLocalScale(glm::vec3(0.3f));
    rig.SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    eng::GameObject& model = rig.AddChild("model");
    model.SetLocalPosition({0, 0, 0});
    // A long box 2 x 0.2 x 0.2 along the model's x, plus inner vertices.
    const std::vector<glm::vec3> mesh = {{-1, -0.1f, -0.1f}, {1, -0.1f, -0.1f}, {-1, 0.1f, -0.1f}, {1, 0.1f, -0.1f},
                                         {-1, -0.1f, 0.1f},  {1, -0.1f, 0.1f},  {-1, 0.1f, 0.1f},  {1, 0.1f, 0.1f},
                                         {0, 0, 0},          {0.5f, 0, 0}};
    eng::Collider::AddConvexHull(model, mesh);
    // Only the model carries a Toucher, so the journal shows its side alone. The probes are solid
    // rather than triggers and are still reported.
    model.Add<Toucher>().journal = &f.j;
    // Model x is world -z under the quarter turn; its far end at 0.3 m.
    auto probe = [&](std::string name, glm::vec3 at) -> eng::GameObject& {
        eng::GameObject& o = f.s.CreateObject(std::move(name));
        o.SetPosition(at);
        eng::Collider::AddSphere(o, 0.01f, false);
        return o;
    };
    // At scale 0.3 the hull reaches 0.3 along z and only 0.03 along x. The probe at z = -0.28 is
    // therefore in, while those at z = -0.9 and x = 0.28 are out.
    probe("unscaled end", {0, 0, -0.9f});
    probe("turned end", {0, 0, -0.28f});
    probe("unturned end", {0.28f, 0, 0});
    f.t.Frame();
    EXPECT_EQ(f.j.entries, (Entries{"model enter turned end"}));
    f.j.Clear();
    rig.SetLocalScale(glm::vec3(1));
    f.t.Frame();
    // At scale 1 the hull reaches z = -1, so the probe at -0.9 enters. The one at -0.28 was inside
    // already and gives no second enter, and x = 0.28 is still beyond the half width of 0.1.
    EXPECT_EQ(f.j.entries, (Entries{"model enter unscaled end"}));
}

} // namespace
