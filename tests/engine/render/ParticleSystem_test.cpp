/*
 * Runs particle systems in a headless test world and checks the particles they hold, without
 * drawing any. A test sets the public fields after Add and before the first frame, since that
 * frame already emits the burst. Time moves only through tw.Frame and tw.Seconds, in steps of 1/90
 * s. The random numbers come from the world's seed, so the tests check bounds, and compare exact
 * positions only between worlds with chosen seeds.
 */
#include "engine/render/ParticleSystem.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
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
        // One frame has passed, so a particle is at most one step of its start speed away.
        EXPECT_LT(glm::distance(particle.position, origin), p.startSpeed / 90.0f + 1e-4f);
        // Lifetimes vary from three quarters of startLifetime up to all of it, here 0.375 to 0.5
        // s.
        EXPECT_GE(particle.lifetime, 0.75f * 0.5f - 1e-6f);
        EXPECT_LE(particle.lifetime, 0.5f + 1e-6f);
    }
    EXPECT_TRUE(p.IsPlaying());
    tw.Seconds(0.55);
    EXPECT_TRUE(p.Particles().empty());
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDownAndColourFadesOverLife) {
    auto& p = Add(20);
    p.startSpeed = 0;
    p.drag = 0;
    p.gravity = 9.81f;
    p.startLifetime = 2;
    tw.Seconds(0.5);
    for (const auto& particle : p.Particles()) {
        EXPECT_NEAR(particle.position.x, origin.x, 1e-5f);
        // After half a second the fall is 0.5 * 9.81 * 0.25, about 1.23. The tolerance covers
        // moving in frame steps.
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
        // Longer than any run here, so no particle dies and the number alive equals the number
        // emitted.
        p.startLifetime = 10;
        tw.Seconds(c.seconds);
        EXPECT_NEAR(double(p.Particles().size()), double(c.expected), 1.0)
            << c.rate << "/s for " << c.duration << " s, loop " << c.loop << ", cap " << c.cap;
        // Removes the system so that it does not keep running through the later cases.
        tw.world.Destroy(p.Owner());
    }
}

TEST_F(ParticleSystemTest, SameSeedRepeatsAndStopCanClear) {
    // Builds a whole world for each run, so the seed is all that differs between runs.
    auto run = [](std::uint64_t seed) {
        testing_support::TestWorld world(testing_support::kFrame, seed);
        auto& p = world.NewScene().CreateObject("f").Add<eng::ParticleSystem>();
        world.Seconds(0.3);
        std::vector<glm::vec3> out;
        for (const auto& particle : p.Particles()) out.push_back(particle.position);
        return out;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));

    auto& p = Add(10);
    tw.Frame();
    // A plain Stop leaves living particles alone; Stop(true) removes them at once.
    p.Stop();
    EXPECT_EQ(p.Particles().size(), 10u);
    p.Stop(true);
    EXPECT_TRUE(p.Particles().empty());
}

TEST_F(ParticleSystemTest, ConeSpreadKeepsParticlesAroundForward) {
    auto& p = Add(200);
    p.spread = 20;
    // Gravity would bend the velocities away from the cone before they are checked.
    p.gravity = 0;
    // Must come before the first frame, as the burst takes its direction from the object then.
    p.Owner().LookAt(origin + glm::vec3(1, 0, 0));
    tw.Frame();
    for (const auto& particle : p.Particles())
        EXPECT_GT(glm::dot(glm::normalize(particle.velocity), glm::vec3(1, 0, 0)), std::cos(glm::radians(20.5f)));
}

} // namespace
