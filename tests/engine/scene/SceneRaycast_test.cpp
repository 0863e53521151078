// Raycasts that name the collider and the pointable component they hit.
#include "engine/scene/SceneRaycast.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::TestWorld;

// An interface that is not a component, as game code declares them.
struct IPointable {
    virtual ~IPointable() = default;
    virtual std::string Label() const = 0;
};

struct Button final : eng::Component, IPointable {
    std::string label;
    std::string Label() const override { return label; }
};

struct Fixture {
    TestWorld t;
    eng::Scene& s = t.NewScene();
    // A 0.2 m box at `z` on the ray's path, on `layer`, with a Button unless `label` is empty.
    eng::GameObject& Box(const std::string& name, float z, int layer = 0, const std::string& label = "",
                         bool trigger = false) {
        eng::GameObject& o = s.CreateObject(name);
        o.SetPosition({0, 0, z});
        o.SetLayer(layer);
        eng::Collider::AddBox(o, glm::vec3(0.1f), trigger);
        if (!label.empty()) o.Add<Button>().label = label;
        return o;
    }
    std::optional<eng::InterfaceHit<IPointable>> Cast(float maxDistance = 4, std::uint32_t mask = ~0u) {
        return eng::RaycastFor<IPointable>(t.world, {0, 0, 0}, {0, 0, 2}, maxDistance, mask);
    }
};

TEST(SceneRaycast, NamesTheClosestColliderAndItsInterfaceByMaskAndDistance) {
    Fixture f;
    f.Box("near", 1, 3, "near button");
    eng::GameObject& far = f.Box("far", 2, 5, "far button", true); // triggers are hit too
    f.t.Frame();

    auto hit = f.Cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->hit.object->Name(), "near");
    EXPECT_EQ(hit->hit.collider, hit->hit.object->Get<eng::Collider>());
    EXPECT_NEAR(hit->hit.distance, 0.9f, 1e-4f);
    EXPECT_NEAR(hit->hit.normal.z, -1.0f, 1e-4f);
    ASSERT_NE(hit->target, nullptr);
    EXPECT_EQ(hit->target->Label(), "near button");

    struct Case {
        float maxDistance;
        std::uint32_t mask;
        const char* expected; // nullptr: no hit
    } cases[] = {
        {4, eng::LayerMask({5}), "far"},      // the near box's layer is masked out
        {0.85f, ~0u, nullptr},                // too short to reach the near box
        {4, eng::LayerMask({1, 2}), nullptr}, // no collider on those layers
        {4, 0, nullptr},                      // empty mask
        {0, ~0u, nullptr},                    // no length
    };
    for (const Case& c : cases) {
        auto h = f.Cast(c.maxDistance, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(h) << c.maxDistance << " " << c.mask;
        } else {
            ASSERT_TRUE(h);
            EXPECT_EQ(h->hit.object, &far);
        }
    }
}

TEST(SceneRaycast, ABlockerHidesTheTargetAndDisabledOrGoneTargetsAreNotNamed) {
    Fixture f;
    eng::GameObject& blocker = f.Box("blocker", 1);
    eng::GameObject& target = f.Box("target", 2, 0, "target");
    f.t.Frame();

    auto hit = f.Cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->hit.object, &blocker);
    EXPECT_EQ(hit->target, nullptr); // the closest object carries no interface: nothing behind it is named

    blocker.SetActive(false); // its volume goes at once
    hit = f.Cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->hit.object, &target);
    ASSERT_NE(hit->target, nullptr);

    target.Get<Button>()->SetEnabled(false); // still hit, no longer a target
    hit = f.Cast();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->target, nullptr);

    eng::Destroy(target);
    f.t.Frame();
    EXPECT_FALSE(f.Cast());
}

TEST(SceneRaycast, AMovedColliderIsHitWhereItStandsAfterThePhysicsStep) {
    Fixture f;
    eng::GameObject& box = f.Box("box", 1, 0, "box");
    f.t.Frame();
    box.SetPosition({0, 5, 1}); // out of the ray's path
    f.t.Frame();
    EXPECT_FALSE(f.Cast());
    box.SetPosition({0, 0, 3});
    f.t.Frame();
    auto hit = f.Cast();
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->hit.distance, 2.9f, 1e-4f);
}

TEST(SceneRaycast, AZeroDirectionIsAnErrorAndHitsNothing) {
    Fixture f;
    f.Box("box", 1);
    f.t.Frame();
    EXPECT_FALSE(eng::Raycast(f.t.world, {0, 0, 0}, {0, 0, 0}, 4));
    EXPECT_EQ(f.t.log.ErrorCount(), 1);
}

} // namespace
