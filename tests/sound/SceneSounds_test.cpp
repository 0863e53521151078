// The puzzle scene's sounds heard on the loopback device: key notes at their
// pitch, the mute across scene loads, the portal sequence's sounds in order;
// and the volumes that are computed staying within 0 to 1.
#include "blackboard/GameEvent.h"
#include "core/Core_SaveData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "sound/MusicOptions.h"
#include "sound/SO_SceneObjectSounds.h"
#include "sound/SO_UiSounds.h"
#include "sound/Sound_BgAudioHandler.h"
#include "sound/Sound_MainMusicPlayer.h"
#include "sound/Sound_PlayControllerSounds.h"
#include "sound/Sound_PortalSequenceMusicHandler.h"
#include "sound/Sound_ResizeSoundManager.h"
#include "tests/sound/SoundScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using sound_tests::SoundScene;
using testing_support::kFrame;
using namespace Vorn::Sound;

TEST(SceneSounds, EachKeyNoteComesOutAtItsPitchAndNeverRepeatsTheLast) {
    SoundScene s;
    auto* sounds = scenes::Find(s.assets, scenes::asset::UiSounds);
    ASSERT_NE(sounds, nullptr);
    // The keys of clips.json, a pentatonic scale from C5: C D E G A C D E.
    const double kNotes[] = {523.25, 587.33, 659.26, 783.99, 880.00, 1046.50, 1174.66, 1318.51};
    // The strongest frequency is looked for over the keys' own range, a
    // fourth either side: the celesta's bright overtone near 2.7 times the
    // note is louder than the note itself on some keys, and lies above it.
    const double kLowest = kNotes[0] * 0.75, kHighest = kNotes[7] * 1.33;
    ASSERT_EQ(sounds->KeyClips.size(), std::size(kNotes));
    std::map<eng::AudioClip*, double> noteOf;
    for (std::size_t i = 0; i < std::size(kNotes); ++i) noteOf[sounds->KeyClips[i]] = kNotes[i];

    auto& source = s.t.NewScene().CreateObject("vertex").Add<eng::AudioSource>();
    source.playOnAwake = false;
    eng::AudioClip* last = nullptr;
    for (int play = 0; play < 12; ++play) {
        sounds->PlaySound(SoundList::KeyClips, false, source); // pitch 1, heard from everywhere
        ASSERT_TRUE(source.IsPlaying());
        EXPECT_NE(source.clip, last) << "play " << play;
        last = source.clip;
        // Marks where the recording stands before the note, so that earlier notes stay out of the
        // measurement.
        const std::size_t from = s.heard.Size();
        s.t.Frame(27); // 0.3 s
        const double heard = s.heard.Dominant(from, s.heard.Size(), kLowest, kHighest);
        // Twelve times the binary logarithm of a ratio counts semitones: 587.33 over 523.25 gives
        // 2. Neighbouring notes of the scale are at least 2 apart, so a limit of 1 tells them
        // apart.
        const double semitones = 12.0 * std::log2(heard / noteOf[source.clip]);
        EXPECT_LT(std::abs(semitones), 1.0) << "play " << play << ": " << noteOf[source.clip] << " Hz";
    }
}

// A steady tone on the default output, kept across scene loads: what is not music.
struct Probe {
    // In hertz, not kilohertz. Listen measures at this same frequency.
    static constexpr double kHz = 2200.0;
    eng::AudioSource& source;
    explicit Probe(SoundScene& s) : source(Make(s)) {}
    static eng::AudioSource& Make(SoundScene& s) {
        auto& clip = s.assets.Create<eng::AudioClip>("probe", [](eng::AudioClip& c) {
            eng::ToneSettings tone;
            tone.frequency = float(kHz);
            tone.duration = 2.0f;
            tone.amplitude = 0.05f;
            // Without a ramp at either end the loop has no dip: 2200 Hz for 2 s is 4400 whole
            // cycles, so the end joins the start smoothly and the level stays steady.
            tone.attack = tone.release = 0;
            tone.sampleRate = sound_tests::kRate;
            c.Generate(tone);
        });
        eng::GameObject& o = s.t.NewScene("Probe").CreateObject("probe");
        s.t.world.KeepAcrossLoads(o);
        auto& source = o.Add<eng::AudioSource>();
        source.playOnAwake = false;
        source.loop = true;
        source.clip = &clip;
        source.Play();
        return source;
    }
};

// What one second of the scene sounds like, from `time` on: the whole mix
// and the probe's own tone.
struct Heard {
    double rms, probe;
};
Heard Listen(SoundScene& s, double time) {
    // The scene must already have run a second past `time`, because this only reads the recording.
    return {s.heard.Rms(SoundScene::At(time), SoundScene::At(time + 1)),
            s.heard.Strength(Probe::kHz, SoundScene::At(time), SoundScene::At(time + 1))};
}

TEST(SceneSounds, MuteSilencesTheMusicAndNothingElseAcrossASceneLoadAndBack) {
    SoundScene s;
    auto* group = scenes::Find(s.assets, scenes::asset::MusicGroup);
    ASSERT_TRUE(group && group->mixer);
    eng::AudioMixer& mixer = *group->mixer;
    float authored = 1;
    ASSERT_TRUE(mixer.GetFloat("Music", authored));

    // A chord plays some 5 s after each start of "Main", with the bubbles over.
    auto hearChord = [&](const char* when) {
        // Looked up anew on each call, since the player of an earlier start may be gone after a
        // load. An ASSERT can't be used in a lambda that returns a value, so the lines below test
        // for null themselves.
        auto* player = s.t.world.FindObjectOfType<Sound_MainMusicPlayer>();
        EXPECT_NE(player, nullptr) << when;
        const double start = s.Now();
        // Runs to 1.5 s past the delay; the listening window is 0.3 to 1.3 s past it, so it lies
        // wholly in the recording.
        s.t.Seconds(player ? player->_musicStartDelay + 1.5 : 0);
        EXPECT_TRUE(player && player->_sourceA->IsPlaying()) << when << ": nothing stops playing";
        return Listen(s, start + (player ? player->_musicStartDelay + 0.3 : 0));
    };

    s.Play();
    Probe probe(s);
    const Heard open = hearChord("first start");
    MusicOptions::ToggleMute(mixer);
    EXPECT_TRUE(Vorn::Core::Core_SaveData::GetIsMuted());
    // Leaves the scene and starts it again while muted: a new start of "Main" must not bring the
    // music level back.
    s.t.world.LoadScene("Load");
    s.t.Seconds(1);
    s.Play();
    const Heard muted = hearChord("muted, after the scene load");
    float level = 0;
    mixer.GetFloat("Music", level);
    EXPECT_LE(level, eng::kSilenceDb);

    ASSERT_TRUE(probe.source.IsPlaying());
    // The ratio compares the probe at its own frequency, before and after; a mute that reached
    // beyond the music would pull it towards 0.
    EXPECT_NEAR(muted.probe / open.probe, 1.0, 0.05) << "what is not music is heard as before";
    // The probe's own level: its strength under the Hann window is half its amplitude.
    const double probeAlone = 2.0 * open.probe / std::sqrt(2.0);
    // In numbers: amplitude 0.05 gives a strength of 0.025 and an rms of 0.05 / sqrt(2), about
    // 0.035, so the open mix has to exceed about 0.071.
    EXPECT_GT(open.rms, 2.0 * probeAlone) << "the chord is heard when not muted";
    EXPECT_NEAR(muted.rms, probeAlone, 0.02 * probeAlone) << "and nothing but the probe when muted";

    MusicOptions::ToggleMute(mixer);
    mixer.GetFloat("Music", level);
    EXPECT_EQ(level, authored) << "unmuting brings back the level read before the mute";
    s.t.world.LoadScene("Load");
    s.t.Frame();
    s.Play();
    const Heard back = hearChord("unmuted, after the scene load");
    // The chord may be another clip, so half the first level is enough. Half is still more than
    // the probe alone, by the check above, so the probe can't pass for music.
    EXPECT_GT(back.rms, 0.5 * open.rms);
    EXPECT_FALSE(Vorn::Core::Core_SaveData::GetIsMuted());
}

TEST(SceneSounds, ThePortalSequenceSoundsComeInTheirOrder) {
    SoundScene s;
    s.Play();
    auto* sounds = scenes::Find(s.assets, scenes::asset::UiSounds);
    auto* ambient = scenes::Find(s.assets, scenes::asset::SceneObjectSounds);
    auto* begin = scenes::Find(s.assets, scenes::asset::StartPortalSequence);
    ASSERT_TRUE(sounds && ambient && begin);
    // The ambience is not a fixed clip: it follows from the scene object that the starter points
    // to, so the expected one is looked up from there.
    const Sound_Clip* world = ambient->GetSoundFromEnum(s.starter->SceneObject->AmbientSound);
    ASSERT_TRUE(world && world->Clip);
    const std::pair<const char*, eng::AudioClip*> watched[] = {
        {"open", sounds->OpenPortal.Clip},         {"ambience", world->Clip},
        {"crossing", sounds->PortalCrossing.Clip}, {"close", sounds->ClosePortal.Clip},
        {"theme", sounds->PortalMusic.Clip},
    };
    std::map<std::string, double> first;
    std::map<eng::AudioSource*, eng::AudioVoiceId> voices;
    const std::size_t before = s.heard.Size();
    const double start = s.Now();
    begin->Raise();
    // Sources are looked at before each frame, so sounds started by Raise itself are seen at time
    // 0. Eight seconds leave ample time after the theme at 3.5 s.
    for (int frame = 0; frame < 8 * 90; ++frame) {
        for (auto* source : s.t.world.FindObjectsOfType<eng::AudioSource>()) {
            // A voice is taken once, when its id is first seen on the source; a source restarted
            // with another clip has a new id and is looked at again.
            if (!source->IsPlaying() || voices[source] == source->Voice().id) continue;
            voices[source] = source->Voice().id;
            for (const auto& [name, clip] : watched)
                if (source->clip == clip && !first.contains(name)) first[name] = s.Now() - start;
        }
        s.t.Frame();
    }
    // This must come before the reads below: first[name] on a missing name would insert 0, which
    // passes as a sound at the very start.
    for (const auto& [name, clip] : watched) ASSERT_TRUE(first.contains(name)) << name << " never played";
    EXPECT_NEAR(first["open"], 0, kFrame);
    EXPECT_NEAR(first["ambience"], 0, kFrame);
    EXPECT_LT(first["ambience"], first["crossing"]);
    EXPECT_LT(first["crossing"], first["close"]);
    EXPECT_LT(first["close"], first["theme"]);
    EXPECT_NEAR(first["theme"], 3.5, 1.5 * kFrame);
    EXPECT_GT(s.heard.Rms(before, s.heard.Size()), 0.01) << "and they are heard";
}

// A volume that the scene computes never leaves 0 to 1, and a fade or ratio
// of no length keeps or reaches its end instead of dividing by zero.
TEST(SceneSounds, ComputedVolumesStayWithinZeroAndOne) {
    testing_support::TestWorld t;
    eng::AssetDatabase assets;
    auto& clip = assets.Create<eng::AudioClip>("clip");
    // Ten seconds, longer than any case here waits, so the clip doesn't end by itself.
    clip.SetSamples(std::vector<float>(480000, 0.1f), 48000);
    auto& sounds = assets.Create<SO_UiSounds>("sounds");
    sounds.PortalMusic = {&clip, 0.8f, false};
    sounds.TouchVertexClips = {&clip};
    eng::Scene& scene = t.NewScene();

    struct ThemeCase {
        const char* what;
        glm::vec3 from, to; // the emitter's place when the theme starts, then later
        float volume;
    };
    // The theme's volume is 0.8 times the distance to the target now over the distance at its
    // start: 0.8 x 1 / 2 = 0.4, and 0.8 x 3 / 1 = 2.4, held at 1. A start at distance 0 has no
    // ratio, and 0.8 stays.
    const ThemeCase themes[] = {
        {"half-way to the target", {0, 0, 2}, {0, 0, 1}, 0.4f},
        {"three times as far", {0, 0, 1}, {0, 0, 3}, 1.0f},
        {"starting at the target", {0, 0, 0}, {0, 0, 1}, 0.8f},
    };
    for (const ThemeCase& c : themes) {
        SCOPED_TRACE(c.what);
        eng::GameObject& target = scene.CreateObject("target");
        eng::GameObject& emitter = scene.CreateObject("theme");
        emitter.SetPosition(c.from);
        auto& source = emitter.Add<eng::AudioSource>();
        auto& theme = emitter.Add<Sound_PortalSequenceMusicHandler>([&](auto& h) {
            h._sounds = &sounds;
            h._portalTarget = target;
            h._portalMusicDelay = 0.1f;
        });
        theme.OnStartPortalSequence();
        // Past the delay of 0.1 s, so the theme starts while the emitter is still at `from`;
        // moving it earlier would change the starting distance.
        t.Seconds(0.2);
        ASSERT_TRUE(source.IsPlaying());
        emitter.SetPosition(c.to);
        t.Frame(2);
        EXPECT_NEAR(source.volume, c.volume, 1e-4f);
    }

    auto& hand = scene.CreateObject("hand");
    auto& handSource = hand.Add<eng::AudioSource>();
    auto& controller = hand.Add<Sound_PlayControllerSounds>([&](auto& c) { c._sounds = &sounds; });
    controller.PlayTouchVertexSound(4.0f); // m/s: entry 0.8 x 4
    EXPECT_EQ(handSource.volume, 1.0f);
    // 0.8 x 0.5 = 0.4 lies within the range and comes through unclamped; 0.8 is the table's
    // default, which this test leaves alone.
    controller.PlayTouchVertexSound(0.5f);
    EXPECT_FLOAT_EQ(handSource.volume, 0.4f);
}

TEST(SceneSounds, AnOpeningOfHalfASecondOrLessStillSilencesTheAmbienceAsThePortalCloses) {
    testing_support::TestWorld t;
    eng::AssetDatabase assets;
    auto& clip = assets.Create<eng::AudioClip>("clip");
    clip.SetSamples(std::vector<float>(480000, 0.1f), 48000);
    auto& ambient = assets.Create<SO_SceneObjectSounds>("ambient");
    ambient.Lake = {&clip, 0.6f, false};
    auto& object = assets.Create<Vorn::Menu::SO_SceneObject>("object");
    object.AmbientSound = BgSounds::Lake;
    auto& starter = assets.Create<Vorn::Menu::SO_SceneStarter>("starter");
    starter.SceneObject = &object;
    auto& settings = assets.Create<Vorn::Menu::SO_ObjectSceneSettings>("settings");

    for (const float opening : {3.0f, 0.5f, 0.2f}) {
        SCOPED_TRACE(opening);
        settings.PortalOpeningTime = opening;
        eng::GameObject& o = t.NewScene().CreateObject("ambience");
        auto& source = o.Add<eng::AudioSource>();
        auto& bg = o.Add<Sound_BgAudioHandler>([&](Sound_BgAudioHandler& h) {
            h._sceneStarter = &starter;
            h._bgSounds = &ambient;
            h._sceneSettings = &settings;
        });
        bg.OnStartPortalSequence();
        EXPECT_TRUE(source.loop);
        // Read right after the call, with no frame between, so the volume has had no time to reach
        // 0.6, even with an opening of 0.2 s.
        EXPECT_LT(source.volume, 0.6f) << "fading in";
        t.Seconds(opening + 2 * kFrame);
        EXPECT_FLOAT_EQ(source.volume, 0.6f);
        bg.OnPortalClised();
        // The fade out is given half a second less than the opening, but at least 0: 2.5 s for 3,
        // and nothing for 0.5 and 0.2. For those two the volume must be 0 within two frames.
        t.Seconds(std::max(opening - 0.5f, 0.0f) + 2 * kFrame);
        // An exact comparison, so a fade that stops just short of its end fails.
        EXPECT_EQ(source.volume, 0.0f);
    }
}

} // namespace
