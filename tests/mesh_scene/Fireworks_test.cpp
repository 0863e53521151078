// The celebration's particles: fireworks let off around the player after a
// normal completion, sparkles at the model after a tutorial shape's.
#include "mesh_scene/Mesh_ParticleSetter.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "menu/SO_SceneStarter.h"
#include "sound/SO_UiSounds.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vorn::MeshScene::Mesh_ParticleSetter;

constexpr double kFrame = testing_support::kFrame;

struct Celebration {
    testing_support::TestWorld t;
    Vorn::Menu::SO_SceneStarter starter;
    Vorn::Sound::SO_UiSounds sounds;
    eng::AudioClip bang1, bang2;
    eng::AudioMixerGroup group;
    eng::GameObject* rig = nullptr;
    eng::GameObject* head = nullptr;
    eng::GameObject* model = nullptr;
    eng::GameObject* sparkles = nullptr;
    eng::GameObject* tutorialSparkles = nullptr;
    std::vector<eng::GameObject*> fireworks;
    Mesh_ParticleSetter* setter = nullptr;

    // The seed goes to the test world, which is what lets a test repeat or vary the delays between
    // fireworks.
    explicit Celebration(int fireworkCount, bool tutorial = false, std::uint64_t seed = 1234)
        : t(testing_support::kFrame, seed) {
        starter.IsTutorial = tutorial;
        sounds.SingleFireworkClips = {&bang1, &bang2};
        eng::Scene& scene = t.NewScene("Main");
        rig = &scene.CreateObject("XR Origin");
        // The rig stands off the origin, so a local position taken for a world one shows up in the
        // checks: the head's local (0, 1.6, 0) is (2, 1.6, -1) in the world.
        rig->SetPosition({2, 0, -1});
        head = &rig->AddChild("Main Camera");
        head->SetLocalPosition({0, 1.6f, 0});
        model = &scene.CreateObject("Model");
        model->SetPosition({2, 1.5f, 0.2f});
        eng::GameObject& centre = scene.CreateObject("Particle setter");
        // Each effect starts hidden under the setter's own object, so a later ActiveSelf() or
        // change of parent can only come from the setter.
        auto effect = [&](eng::GameObject& parent, std::string name) {
            eng::GameObject& o = parent.AddChild(std::move(name));
            o.Add<eng::ParticleSystem>();
            o.SetActive(false);
            return &o;
        };
        sparkles = effect(centre, "sparkles");
        tutorialSparkles = effect(centre, "tutorial sparkles");
        for (int i = 0; i < fireworkCount; ++i) fireworks.push_back(effect(centre, "firework " + std::to_string(i)));
        setter = &centre.Add<Mesh_ParticleSetter>([&](Mesh_ParticleSetter& s) {
            s._xrRig = rig;
            s._playerHead = head;
            s._sceneStarter = &starter;
            s._meshTransform = model;
            s._sounds = &sounds;
            s._mixerGroup = &group;
            s._particles = {sparkles};
            s._tutorialShapeParticles = {tutorialSparkles};
            for (eng::GameObject* f : fireworks) s._fireworkParticles.push_back(f);
        });
        t.Frame();
    }
    double Now() const { return t.world.GetClock().Time(); }
};

// Where an effect should stand once brought to the model.
void ExpectAtModel(const Celebration& c, const eng::GameObject& effect, const char* what) {
    EXPECT_TRUE(effect.ActiveSelf()) << what;
    // The effect has to leave the setter's object for the rig, yet stand at the model in world
    // space and at unit scale.
    EXPECT_EQ(effect.Parent(), c.rig) << what;
    EXPECT_LT(glm::distance(effect.Position(), c.model->Position()), 1e-5f) << what;
    EXPECT_EQ(effect.LocalScale(), glm::vec3(1)) << what;
}

TEST(Fireworks, NFireworksGoOffInOrderWithin17TenthsOfASecondEach) {
    for (int n : {1, 3, 8}) {
        Celebration c(n);
        c.setter->OnPuzzleCompletion();
        const double start = c.Now();
        // The fireworks are children of the setter's object, so bringing that object to the head
        // puts them around the player.
        EXPECT_LT(glm::distance(c.setter->Owner().Position(), c.head->Position()), 1e-5f);
        ExpectAtModel(c, *c.sparkles, "sparkles");
        EXPECT_FALSE(c.tutorialSparkles->ActiveSelf());

        // -1 marks a firework not seen yet; the first frame that finds it active fixes its time.
        std::vector<double> wentOff(std::size_t(n), -1);
        // The limit of 2 s a firework lies above the longest delay of 1.7 s, so a setter that
        // never finishes ends the loop and fails the check after it.
        while (c.setter->IsLettingOff() && c.Now() - start < 2.0 * n) {
            c.t.Frame();
            for (std::size_t i = 0; i < wentOff.size(); ++i)
                if (wentOff[i] < 0 && c.fireworks[i]->ActiveSelf()) wentOff[i] = c.Now() - start;
        }
        EXPECT_FALSE(c.setter->IsLettingOff()) << n;
        double before = 0;
        for (std::size_t i = 0; i < wentOff.size(); ++i) {
            ASSERT_GE(wentOff[i], 0) << "firework " << i << " of " << n << " never went off";
            // Each delay counts from the firework before, the first from the start. Times are only
            // sampled once a frame, hence the slack: after one seen at 1.0 s, the next is due
            // between 1.2 s and 2.7 s, give or take those frames.
            EXPECT_GE(wentOff[i] - before, 0.2 - kFrame) << i;
            EXPECT_LE(wentOff[i] - before, 1.7 + 2 * kFrame) << i;
            before = wentOff[i];
            // Its own source, on the firework, through the mixer group, with a firework clip.
            const auto* source = c.fireworks[i]->Get<eng::AudioSource>();
            ASSERT_NE(source, nullptr) << i;
            EXPECT_EQ(source->outputAudioMixerGroup, &c.group);
            EXPECT_TRUE(source->clip == &c.bang1 || source->clip == &c.bang2);
        }
        // The slack for the whole run is two frames, not two for each firework, so small
        // overshoots must not add up: eight fireworks have 13.6 s plus two frames.
        EXPECT_LE(before, 1.7 * n + 2 * kFrame) << n;
    }
}

TEST(Fireworks, AnEmptyListLetsOffNothing) {
    Celebration c(0);
    c.setter->OnPuzzleCompletion();
    // No frame has run since the call, so with an empty list the setter must not even begin.
    EXPECT_FALSE(c.setter->IsLettingOff());
    ExpectAtModel(c, *c.sparkles, "sparkles");
}

TEST(Fireworks, TheSeedDecidesTheDelays) {
    auto times = [](std::uint64_t seed) {
        Celebration c(4, false, seed);
        c.setter->OnPuzzleCompletion();
        // Frame numbers, not seconds, so that two runs can be compared exactly.
        std::vector<int> frames;
        for (int frame = 0; c.setter->IsLettingOff() && frame < 1000; ++frame) {
            c.t.Frame();
            // The count so far is also the index of the firework awaited next; the size check
            // keeps it inside the four.
            if (frames.size() < 4 && c.fireworks[frames.size()]->ActiveSelf()) frames.push_back(frame);
        }
        return frames;
    };
    EXPECT_EQ(times(5), times(5));
    EXPECT_NE(times(5), times(6));
}

TEST(Fireworks, TutorialSparklesAppearAtEachShapeAndAreGatheredOnReset) {
    Celebration c(3, true);
    // The second place shows that an effect gathered by a reset can be brought out again at a new
    // position.
    for (glm::vec3 at : {glm::vec3(2, 1.5f, 0.2f), glm::vec3(-1, 2, 3)}) {
        c.model->SetPosition(at);
        c.setter->OnPuzzleCompletion();
        ExpectAtModel(c, *c.tutorialSparkles, "tutorial sparkles");
        EXPECT_FALSE(c.sparkles->ActiveSelf());
        EXPECT_FALSE(c.setter->IsLettingOff());
        // Longer than the longest delay of 1.7 s, so a firework wrongly started would have shown
        // by now.
        c.t.Seconds(2);
        for (eng::GameObject* f : c.fireworks) EXPECT_FALSE(f->ActiveSelf());

        c.setter->OnPuzzleReset();
        EXPECT_FALSE(c.tutorialSparkles->ActiveSelf());
        EXPECT_EQ(c.tutorialSparkles->Parent(), &c.setter->Owner());
        // Going back under the setter's object keeps the world position: the sparkles stay where
        // the shape was.
        EXPECT_LT(glm::distance(c.tutorialSparkles->Position(), at), 1e-5f);
    }
}

TEST(Fireworks, AFireworkShownAgainBurstsAgain) {
    Celebration c(1);
    // Equal limits leave no chance in the delay, so both bursts are counted at the same age.
    c.setter->_minFiredowksPeriodDelay = c.setter->_maxFiredowksPeriodDelay = 0.3f;
    c.setter->OnPuzzleCompletion();
    c.t.Seconds(0.3 + 2 * kFrame);
    const auto& burst = *c.fireworks[0]->Get<eng::ParticleSystem>();
    const std::size_t full = burst.Particles().size();
    // Without this, a system that never emits would pass by comparing zero with zero.
    ASSERT_GT(full, 0u);
    c.t.Seconds(3); // burnt out, still shown
    ASSERT_TRUE(burst.Particles().empty());
    // There is no reset in between: the firework is still active, so showing it again has to
    // restart the same particle system.
    c.setter->OnPuzzleCompletion();
    c.t.Seconds(0.3 + 2 * kFrame);
    EXPECT_EQ(burst.Particles().size(), full);
}

} // namespace
