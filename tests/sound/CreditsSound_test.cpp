// The credits' ambience: the Park clip faded in to the AmbiPark volume and out again.
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "sound/SO_SceneObjectSounds.h"
#include "sound/Sound_CreditsSound.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using testing_support::kFrame;

// Runs the ambience through its whole life for four pairs of fade time and authored volume, each
// in a new world. The component is given its sounds and fade time before the first frame, which
// must leave the source close to silence. The clock is then stepped to half the fade, past its end
// and past the end of the fade-out, and silence is checked again a second later.
TEST(CreditsSound, TheParkAmbienceStartsSilentReachesTheAmbiParkVolumeOnTimeAndFadesOut) {
    struct Case {
        float fadeTime; // 3 is the default
        float ambiPark; // as authored
        float expected; // as heard
    };
    const Case cases[] = {{3.0f, 0.4f, 0.4f}, {0.5f, 1.5f, 1.0f}, {0.0f, 0.4f, 0.4f}, {-1.0f, 0.4f, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fadeTime);
        eng::AssetDatabase assets;
        testing_support::TestWorld t;
        auto& clip = assets.Create<eng::AudioClip>("park");
        clip.SetSamples(std::vector<float>(48000, 0.1f), 48000);
        auto& sounds = assets.Create<Vorn::Sound::SO_SceneObjectSounds>("sounds");
        // Park has the clip and 0.9, AmbiPark no clip and the volume under test, so a value taken
        // from the wrong entry fails below.
        sounds.Park = {&clip, 0.9f, true};
        sounds.AmbiPark = {nullptr, c.ambiPark, false};
        eng::GameObject& o = t.NewScene().CreateObject("credits sound");
        auto& source = o.Add<eng::AudioSource>([](eng::AudioSource& s) { s.playOnAwake = false; });
        auto& credits = o.Add<Vorn::Sound::Sound_CreditsSound>([&](Vorn::Sound::Sound_CreditsSound& s) {
            s._sound = &sounds;
            s._fadeTime = c.fadeTime;
        });
        t.Frame();
        EXPECT_TRUE(source.IsPlaying());
        EXPECT_EQ(source.clip, &clip) << "the Park clip";
        EXPECT_TRUE(source.loop);
        EXPECT_EQ(source.spatialBlend, 1.0f) << "as the Park entry says";
        // One frame's share of a straight rise, 0.4 * kFrame / 3 in the first case. Without a fade
        // the full volume may be there at once.
        const float rise = c.fadeTime > 0 ? c.expected * kFrame / c.fadeTime : c.expected;
        EXPECT_LE(source.volume, rise + 1e-6f) << "starts from silence";

        const double fade = std::max(c.fadeTime, 0.0f);
        if (fade > 0) {
            t.Seconds(0.5 * fade);
            EXPECT_NEAR(source.volume, 0.5f * c.expected, c.expected * 2 * kFrame / fade);
        }
        t.Seconds(0.5 * fade + 2 * kFrame);
        EXPECT_FLOAT_EQ(source.volume, c.expected);

        credits.FadeOutSound();
        t.Seconds(fade + 2 * kFrame);
        EXPECT_EQ(source.volume, 0.0f);
        t.Seconds(1);
        EXPECT_EQ(source.volume, 0.0f) << "the fade-in is over and stays over";
    }
}

} // namespace
