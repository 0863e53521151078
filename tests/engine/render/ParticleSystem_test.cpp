/*
 * Runs particle effects in a headless world and checks the particles themselves, without drawing
 * them. The fixture's Add puts an emitter in a fresh scene. A test sets its fields before the
 * first frame, steps the world, then reads the live particles and the playing state. Tests that
 * compare whole runs build worlds of their own from a fixed seed.
 */
#include "engine/render/ParticleSystem.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // With the default rate of 0 the burst is the only source, so a test can expect an exact
    // count. The reference belongs to the world's object, so it must not be used after that object
    // is destroyed.
    eng::ParticleSystem& Add(int burst, float rate = 0) {
        eng::GameObject& o = tw.NewScene().CreateObject("fireworks");
        o.SetPosition(origin);
        auto& p = o.Add<eng::ParticleSystem>();
        p.burstCount = burst;
        p.rateOverTime = rate;
        return p;
    }
    std::vector<glm::vec3> Positions(const eng::ParticleSystem& p) {
        std::vector<glm::vec3> out;
        for (const auto& particle : p.Particles()) out.push_back(particle.position);
        return out;
    }

    // Three different coordinates away from zero, so an effect that ignored its object's position
    // would fail the distance checks.
    glm::vec3 origin{1, 2, 3};
    testing_support::TestWorld tw;
};

TEST_F(ParticleSystemTest, BurstLeavesFromTheObjectAndDiesAfterItsLifetime) {
    auto& p = Add(40);
    p.startLifetime = 0.5f;
    p.duration = 0.2f;
    tw.Frame();
    ASSERT_EQ(p.Particles().size(), 40u);
    for (const auto& particle : p.Particles()) {
        // In one frame of 1/90 s a particle covers at most startSpeed / 90; the rest is rounding
        // slack.
        EXPECT_LT(glm::distance(particle.position, origin), p.startSpeed / 90.0f + 1e-4f);
        // Each lifetime lies between 75% and 100% of startLifetime, here 0.375 to 0.5 s.
        EXPECT_GE(particle.lifetime, 0.75f * 0.5f - 1e-6f);
        EXPECT_LE(particle.lifetime, 0.5f + 1e-6f);
    }
    EXPECT_TRUE(p.IsPlaying());
    // Past both the 0.2 s duration and the longest lifetime of 0.5 s, so neither emission nor
    // particles remain.
    tw.Seconds(0.55);
    EXPECT_TRUE(p.Particles().empty());
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDownAndColourFadesOverLife) {
    auto& p = Add(20);
    // Without start speed or drag only gravity acts, so the fall has a closed form to compare
    // with.
    p.startSpeed = 0;
    p.drag = 0;
    p.gravity = 9.81f;
    p.startLifetime = 2;
    tw.Seconds(0.5);
    for (const auto& particle : p.Particles()) {
        EXPECT_NEAR(particle.position.x, origin.x, 1e-5f);
        // Half of g times t squared is 0.5 * 9.81 * 0.25, or 1.23 m, which puts y near 0.77. The
        // tolerance leaves room for stepping frame by frame, which differs from the exact curve by
        // a few centimetres.
        EXPECT_NEAR(particle.position.y, origin.y - 0.5f * 9.81f * 0.25f, 0.05f);
        const glm::vec4 c = p.ColorOf(particle);
        const float t = particle.age / particle.lifetime;
        EXPECT_NEAR(c.a, glm::mix(p.startColor.a, p.endColor.a, t), 1e-5f);
    }
}

TEST_F(ParticleSystemTest, RateEmitsOverTheDurationWithinTheCap) {
    struct Case {
        float rate, duration;
        bool loop;
        int cap;
        double seconds;
        std::size_t expected;
    };
    const Case cases[] = {
        {90, 1, false, 1000, 1.0, 90},    // one a frame for a second
        {90, 0.5f, false, 1000, 1.0, 45}, // emission stops after the duration
        {90, 0.5f, true, 1000, 1.0, 90},  // and goes on when looping
        {90, 1, false, 30, 1.0, 30},      // never beyond the cap
    };
    for (const Case& c : cases) {
        auto& p = Add(0, c.rate);
        p.duration = c.duration;
        p.loop = c.loop;
        p.maxParticles = c.cap;
        // Even the shortest life, 7.5 s, outlasts the run, so the live count equals the number
        // emitted.
        p.startLifetime = 10;
        tw.Seconds(c.seconds);
        // One particle of slack covers rounding at the first or last frame.
        EXPECT_NEAR(double(p.Particles().size()), double(c.expected), 1.0)
            << c.rate << "/s for " << c.duration << " s, loop " << c.loop << ", cap " << c.cap;
        tw.world.Destroy(p.Owner());
    }
}

TEST_F(ParticleSystemTest, SameSeedRepeatsAndStopCanClear) {
    auto run = [](std::uint64_t seed) {
        testing_support::TestWorld world(testing_support::kFrame, seed);
        auto& p = world.NewScene().CreateObject("f").Add<eng::ParticleSystem>();
        world.Seconds(0.3);
        std::vector<glm::vec3> out;
        for (const auto& particle : p.Particles()) out.push_back(particle.position);
        return out;
    };
    // The positions are compared exactly, not within a tolerance.
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));

    auto& p = Add(10);
    tw.Frame();
    // A plain Stop leaves living particles alone; passing true removes them at once.
    p.Stop();
    EXPECT_EQ(p.Particles().size(), 10u);
    p.Stop(true);
    EXPECT_TRUE(p.Particles().empty());
}

TEST_F(ParticleSystemTest, ConeSpreadKeepsParticlesAroundForward) {
    auto& p = Add(200);
    p.spread = 20;
    // Gravity would bend the velocities within the first frame and blur the cone's edge.
    p.gravity = 0;
    p.Owner().LookAt(origin + glm::vec3(1, 0, 0));
    tw.Frame();
    for (const auto& particle : p.Particles())
        EXPECT_GT(glm::dot(glm::normalize(particle.velocity), glm::vec3(1, 0, 0)), std::cos(glm::radians(20.5f)));
}

TEST_F(ParticleSystemTest, ShownAgainItPlaysAgainFromTheStart) {
    auto& p = Add(30);
    p.startLifetime = 0.5f;
    p.duration = 0.2f;
    tw.Seconds(0.6); // the first burst has died out
    ASSERT_TRUE(p.Particles().empty());
    ASSERT_FALSE(p.IsPlaying());

    // Hidden mid-life: its particles go with it and it does not play hidden.
    p.Owner().SetActive(true);
    // Off and on again restarts the effect, whose first burst is already spent.
    p.Owner().SetActive(false);
    p.Owner().SetActive(true);
    tw.Frame();
    ASSERT_EQ(p.Particles().size(), 30u);
    p.Owner().SetActive(false);
    EXPECT_TRUE(p.Particles().empty());
    EXPECT_FALSE(p.IsPlaying());

    // Shown elsewhere, a parent activated: a fresh burst from the new place.
    eng::GameObject& parent = tw.NewScene().CreateObject("rig");
    p.Owner().SetParent(&parent);
    p.Owner().SetActive(true);
    // The object's own flag stays on, so only the parent hides it, and it is moved while hidden.
    parent.SetActive(false);
    const glm::vec3 there{-4, 1, 0};
    p.Owner().SetPosition(there);
    parent.SetActive(true);
    tw.Frame();
    // Exactly 30: the start made before the parent was hidden adds nothing.
    ASSERT_EQ(p.Particles().size(), 30u);
    // The old place is almost 6 m away, so a burst from there cannot pass.
    for (const auto& particle : p.Particles()) EXPECT_LT(glm::distance(particle.position, there), 0.05f);

    // Enabled again, likewise; without playOnAwake it waits for Play.
    p.SetEnabled(false);
    p.SetEnabled(true);
    tw.Frame();
    EXPECT_EQ(p.Particles().size(), 30u);
    // The flag counts at every activation, not just the first.
    p.playOnAwake = false;
    p.Owner().SetActive(false);
    p.Owner().SetActive(true);
    tw.Frame();
    EXPECT_TRUE(p.Particles().empty());
    EXPECT_FALSE(p.IsPlaying());
}

TEST_F(ParticleSystemTest, WorldScaleScalesSizeSpreadAndFallAlike) {
    // The same seed and the same effect at world scale 1 and under a parent
    // of scale 2: every particle twice as far out and twice as large.
    auto run = [](float parentScale, bool viaParent) {
        // Equal seeds make particle i of one run the counterpart of particle i in the other.
        testing_support::TestWorld world(testing_support::kFrame, 99);
        eng::Scene& scene = world.NewScene();
        eng::GameObject& rig = scene.CreateObject("rig");
        eng::GameObject& o = rig.AddChild("fx");
        if (viaParent)
            rig.SetLocalScale(glm::vec3(parentScale));
        else
            o.SetLocalScale(glm::vec3(parentScale));
        // Placed after scaling, so that the parent's scale cannot move the emitter.
        o.SetPosition({0, 2, 0});
        auto& p = o.Add<eng::ParticleSystem>([](eng::ParticleSystem& p) {
            p.burstCount = 25;
            p.startLifetime = 3;
        });
        world.Seconds(0.5);
        std::vector<std::pair<glm::vec3, float>> out;
        // Offsets from the emitter are what must double, not world positions.
        for (const auto& particle : p.Particles())
            out.push_back({particle.position - o.Position(), p.SizeOf(particle)});
        return out;
    };
    const auto one = run(1, false);
    ASSERT_EQ(one.size(), 25u);
    for (bool viaParent : {false, true}) {
        const auto two = run(2, viaParent);
        ASSERT_EQ(two.size(), one.size());
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_NEAR(glm::distance(two[i].first, 2.0f * one[i].first), 0.0f, 1e-4f) << i;
            EXPECT_NEAR(two[i].second, 2.0f * one[i].second, 1e-6f) << i;
        }
    }
}

} // namespace
