// The zoom hum follows the rate of the player's scale while both grips are
// held; holding and letting go of the finished model have their sounds.
#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "sound/SO_UiSounds.h"
#include "sound/Sound_ControllerGrabbingFeedback.h"
#include "sound/Sound_ResizeSoundManager.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace {

using namespace Vorn::Sound;

// Members are initialised from top to bottom, so `assets` and `t` have to stay above the scene,
// the catalogue and the clips that are made from them. Destruction runs the other way, which keeps
// the assets alive until the world is gone.
struct Sounds {
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    eng::Scene& scene = t.NewScene();
    SO_UiSounds& sounds = assets.Create<SO_UiSounds>("sounds");
    eng::AudioClip& hum = Clip("hum");
    eng::AudioClip& grab = Clip("grab");
    eng::AudioClip& letGo = Clip("let go");

    eng::AudioClip& Clip(const char* name) {
        auto& c = assets.Create<eng::AudioClip>(name);
        // The clip must outlast the checks: the longer test steps seven frames of 1/90 s, under
        // 0.08 s in all.
        c.SetSamples(std::vector<float>(48000, 0.1f), 48000);
        return c;
    }
};

TEST(ZoomHum, IsAsLoudAsTheZoomIsFastAndOnlyWhileBothGripsAreHeld) {
    Sounds s;
    s.sounds.ScalingSound = {&s.hum, 0.6f, true};
    auto& input = s.assets.Create<Vorn::Core::SO_Input>("input");
    auto& scale = s.assets.Create<FloatVariable>("scale");
    // Set before the first frame, so that the first step compares 1 with 1 and expects silence.
    scale.RuntimeValue = 1;
    eng::GameObject& rig = s.scene.CreateObject("rig");
    eng::GameObject& left = rig.AddChild("left");
    eng::GameObject& right = rig.AddChild("right");
    left.SetPosition({-0.3f, 1, 0.4f});
    right.SetPosition({0.3f, 1.2f, 0.4f});
    auto& manager = s.scene.CreateObject("zoom").Add<Sound_ResizeSoundManager>([&](Sound_ResizeSoundManager& r) {
        r._xrRig = rig;
        r._leftController = left;
        r._rightController = right;
        r._playerScale = &scale;
        r._uiSounds = &s.sounds;
        r._input = &input;
    });
    // The manager's source is read only after this frame.
    s.t.Frame();
    eng::AudioSource* hum = manager._source.get();
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->Owner().Name(), "Scalign Sound");
    EXPECT_EQ(hum->Owner().Parent(), &rig);
    EXPECT_TRUE(hum->IsPlaying() && hum->loop);
    // The loop already runs, silent, before a grip is held; the steps below check only its volume
    // and place.
    EXPECT_EQ(hum->volume, 0.0f);

    struct Step {
        const char* what;
        bool left, right;
        float scale;  // this frame's player scale
        float volume; // of the hum after the frame
    };
    // The expected volumes fit sqrt(0.6 * |new - old| / new), capped at 1, where 0.6 is the
    // catalogue volume. From 1 to 2 the rate is 0.5. The step to 8/3 gives 0.25 against the 2 of
    // the last two-handed frame; against the one-handed 4 it would give 0.5. Shrinking from 8/3 to
    // 0.2667 gives about 9, hence the cap.
    const Step steps[] = {
        {"both held, still", true, true, 1.0f, 0.0f},
        {"doubled in a frame", true, true, 2.0f, std::sqrt(0.6f * 0.5f)},
        {"steady", true, true, 2.0f, 0.0f},
        {"one grip let go", true, false, 4.0f, 0.0f},
        {"held again: compared with the end of the last gesture", true, true, 8.0f / 3.0f, std::sqrt(0.6f * 0.25f)},
        {"shrunk to a tenth: clamped", true, true, 0.2667f, 1.0f},
    };
    // The steps share one manager and build on each other, so reordering them changes the expected
    // volumes.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        input.HandL = step.left;
        input.HandR = step.right;
        scale.RuntimeValue = step.scale;
        s.t.Frame();
        EXPECT_NEAR(hum->volume, step.volume, 1e-4f);
        if (step.left && step.right) {
            EXPECT_NEAR(glm::distance(hum->Owner().Position(), glm::vec3(0, 1.1f, 0.4f)), 0.0f, 1e-5f)
                << "half-way between the hands";
        }
    }
}

TEST(GrabSounds, GrabbingAndLettingGoOfTheModelEachHaveTheirSound) {
    Sounds s;
    s.sounds.ObjectGrab = {&s.grab, 0.8f, true};
    s.sounds.ObjectSelection = {&s.letGo, 0.5f, true};
    eng::GameObject& hand = s.scene.CreateObject("hand");
    auto& source = hand.Add<eng::AudioSource>();
    // With this off, the playing seen after OnGrab comes from the handler.
    source.playOnAwake = false;
    auto& feedback = hand.Add<Sound_ControllerGrabbingFeedback>([&](auto& f) { f._sounds = &s.sounds; });
    s.t.Frame();
    feedback.OnGrab();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(source.clip, &s.grab);
    // Called with no frame in between, so letting go has to replace a grab clip that was only just
    // started.
    feedback.OnLetGo();
    EXPECT_EQ(source.clip, &s.letGo);
    EXPECT_FLOAT_EQ(source.volume, 0.5f);
}

} // namespace
