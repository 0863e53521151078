/*
 * Plays sources on a backend without sound and steps a fixed clock frame by frame, checking when
 * each source stops, what its time reads and what the backend was sent. The clips are silent
 * because just their length matters. Changes to a playing source's settings are made first and
 * looked up in the backend after a frame, while Play and Stop are checked at once. Listeners,
 * distance rolloff and mixer groups are covered as well, the last by a test that loads them from
 * JSON without a world.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatializer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/scene/GameObject.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using testing_support::TestWorld;

// A fresh null backend per test (the output is process-wide), a world on a
// fixed clock and clips made in code.
class AudioTest : public testing::Test {
protected:
    // The system takes over the backend, so null is a plain pointer for looking inside it and is
    // good only until the backend is replaced. The default step of 0.25 s is exact in binary, so
    // sums of frames are exact too and a clip can end precisely on a frame.
    explicit AudioTest(float frameTime = 0.25f) : t(frameTime) {
        auto backend = std::make_unique<eng::NullAudioBackend>();
        null = backend.get();
        eng::AudioSystem::Get().SetBackend(std::move(backend));
    }

    // A silent clip of `seconds` at 1000 samples per second.
    eng::AudioClip& Clip(double seconds) {
        // The counter keeps asset names unique within a test. Rounding keeps a product just under
        // a whole number from losing a sample: 0.5 s gives 500. Zero seconds gives an empty clip,
        // which one test relies on.
        return assets.Create<eng::AudioClip>("clip" + std::to_string(++m_clips), [&](eng::AudioClip& c) {
            c.SetSamples(std::vector<float>(static_cast<std::size_t>(std::lround(seconds * 1000)), 0.0f), 1000);
        });
    }
    // A source that does not play by itself, on a new object.
    eng::AudioSource& Source(eng::AudioClip* clip = nullptr) {
        // playOnAwake is switched off before the clip is set, so the source has nothing to play up
        // to then and does not start by itself afterwards.
        auto& source = scene.CreateObject("emitter").Add<eng::AudioSource>();
        source.playOnAwake = false;
        source.clip = clip;
        return source;
    }

    // Sources point to these clips, and members are destroyed in reverse order, so this has to
    // stay above the world.
    eng::AssetDatabase assets; // outlives the world
    TestWorld t;
    // Initialized from t, so it has to be declared after it.
    eng::Scene& scene = t.NewScene();
    eng::NullAudioBackend* null = nullptr;

private:
    int m_clips = 0;
};

class AudioSourceTest : public AudioTest {};
// The same fixture on the short frame, for checks of exactly which frame notices the end.
class AudioSourceFineClockTest : public AudioTest {
protected:
    AudioSourceFineClockTest() : AudioTest(testing_support::kFrame) {}
};

// One clip length and pitch, with the last frame on which the source must still play; frame 0 is
// the moment right after Play.
struct TimingCase {
    double clipSeconds;
    float pitch;
    int lastPlayingFrame; // of 0.25 s frames after Play
};

TEST_F(AudioSourceTest, PlaysForClipLengthOverAbsolutePitchOfClockTime) {
    // The time is the clip length over the pitch without its sign: 1.0 s at 0.8 lasts 1.25 s,
    // which is five frames, so frames 0 to 4 play and the fifth step ends it.
    const TimingCase cases[] = {
        {0.5, 1.0f, 1},  // ends at 0.5 s
        {0.5, 2.0f, 0},  // 0.25 s: ends exactly on the first frame
        {0.5, -2.0f, 0}, // reversed pitch lasts as long
        {0.5, 0.5f, 3},  // 1 s
        {1.0, 0.8f, 4},  // 1.25 s
    };
    for (const TimingCase& c : cases) {
        auto& source = Source(&Clip(c.clipSeconds));
        source.pitch = c.pitch;
        source.Play();
        // Checks before it steps, so the check after the loop comes lastPlayingFrame + 1 frames
        // after Play.
        for (int frame = 0; frame <= c.lastPlayingFrame; ++frame) {
            EXPECT_TRUE(source.IsPlaying()) << c.clipSeconds << " s at pitch " << c.pitch << ", frame " << frame;
            t.Frame();
        }
        EXPECT_FALSE(source.IsPlaying()) << c.clipSeconds << " s at pitch " << c.pitch;
        // The time goes back to 0 at the end of the clip and does not stay at its length.
        EXPECT_EQ(source.Time(), 0.0);
    }
}

TEST_F(AudioSourceFineClockTest, ACleanUpRoutineWaitingForTheSourceSeesItStopOnTime) {
    // The game's pattern: play, then remove the source once it has stopped.
    struct Player : eng::Component {
        eng::AudioSource* source = nullptr;
        std::uint64_t stoppedAtFrame = 0;
        // Looks at the source once a frame and notes the first frame that finds it stopped. Only
        // the source component is destroyed, so the object and this routine's component live on.
        eng::Routine WaitForEnd() {
            while (source->IsPlaying()) co_await eng::NextFrame();
            stoppedAtFrame = GetWorld().GetClock().FrameCount();
            eng::Destroy(*source);
        }
    };
    auto& source = Source(&Clip(0.5));
    source.pitch = 2.0f;
    auto& player = source.Owner().Add<Player>();
    player.source = &source;
    const auto start = t.world.GetClock().FrameCount();
    // Play has to come before the routine starts, because the loop ends at once on a source that
    // is not playing.
    source.Play();
    player.StartRoutine(player.WaitForEnd());
    // More frames than the 23 needed, so the destruction has also been carried out by the checks
    // below.
    t.Frame(30);
    // 0.25 s at 1/90 s frames: 22 frames reach 0.244 s, the 23rd 0.256 s.
    EXPECT_EQ(player.stoppedAtFrame - start, 23u);
    EXPECT_EQ(player.Owner().Get<eng::AudioSource>(), nullptr);
    EXPECT_EQ(null->VoiceCount(), 0u) << "destroying the source released its voice";
}

TEST_F(AudioSourceTest, PlayWhilePlayingRestartsWithTheCurrentClip) {
    auto& source = Source(&Clip(0.5));
    source.Play();
    t.Frame();
    EXPECT_DOUBLE_EQ(source.Time(), 0.25);
    source.Play();
    EXPECT_DOUBLE_EQ(source.Time(), 0.0) << "back to the beginning";
    // This frame is 0.5 s after the first Play, when the clip would have ended without the
    // restart.
    t.Frame();
    EXPECT_TRUE(source.IsPlaying()) << "a full length from the restart";
    t.Frame();
    EXPECT_FALSE(source.IsPlaying());

    source.Play();
    t.Frame();
    // A new clip does not touch the running voice; it counts from the next Play.
    source.clip = &Clip(1.0);
    EXPECT_TRUE(source.IsPlaying());
    source.Play();
    // 0.75 s is past the old clip's 0.5 s but within the new 1 s, so still playing proves which
    // clip is used.
    t.Frame(3);
    EXPECT_TRUE(source.IsPlaying()) << "the new, longer clip";
    EXPECT_EQ(null->Params(source.Voice().id)->clip, source.clip);
    t.Frame();
    EXPECT_FALSE(source.IsPlaying());
    // The last voice has run out but still counts in the backend until the source lets go of it,
    // which the Play without a clip below does.
    EXPECT_EQ(null->VoiceCount(), 1u) << "each restart ended the voice before";

    source.clip = nullptr;
    source.Play();
    EXPECT_FALSE(source.IsPlaying()) << "restarting without a clip stops";
    EXPECT_EQ(null->VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, ALoopingSourcePlaysUntilStoppedAndItsTimeWraps) {
    auto& source = Source(&Clip(0.5));
    source.loop = true;
    source.Play();
    // 10.25 s is 20 full rounds of the 0.5 s clip plus 0.25 s, which is the time expected below.
    t.Frame(41); // 10.25 s
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.25, 1e-9);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.Time(), 0.0);
    EXPECT_EQ(null->VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, NoClipOrAnEmptyClipDoesNotPlay) {
    eng::AudioClip& empty = Clip(0.0);
    // The cast gives both entries the same type, which the braced list needs.
    for (eng::AudioClip* clip : {static_cast<eng::AudioClip*>(nullptr), &empty}) {
        auto& source = Source(clip);
        source.Play();
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_FALSE(source.Voice());
    }
    EXPECT_EQ(null->VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysOnTheFirstEnableOnly) {
    struct Case {
        bool playOnAwake;
        bool hasClip;
        bool playing;
    };
    eng::AudioClip& clip = Clip(10.0);
    // The flag and the clip are both needed: with either one missing, the first enable stays
    // silent.
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        eng::GameObject& o = scene.CreateObject("o");
        o.SetActive(false); // set the source up before it is enabled
        auto& source = o.Add<eng::AudioSource>();
        source.playOnAwake = c.playOnAwake;
        source.clip = c.hasClip ? &clip : nullptr;
        o.SetActive(true);
        EXPECT_EQ(source.IsPlaying(), c.playing) << c.playOnAwake << c.hasClip;
        o.SetActive(false);
        EXPECT_FALSE(source.IsPlaying()) << "deactivation stops";
        o.SetActive(true);
        EXPECT_FALSE(source.IsPlaying()) << "a later enable does not play again";
    }

    bool built = false;
    // The clip is set after the source is added, so playing on awake has to wait until this set-up
    // function is done. playOnAwake is left at its default, which therefore must be true.
    t.world.RegisterScene("Built", [&](eng::Scene& s) {
        auto& source = s.CreateObject("music").Add<eng::AudioSource>();
        source.clip = &clip;
        built = true;
    });
    t.world.LoadSceneNow("Built", eng::LoadMode::Additive);
    ASSERT_TRUE(built);
    int playing = 0;
    // The search also finds the sources from the loop above, but those were stopped, so the total
    // of 1 is the new scene's music.
    for (auto* s : t.world.FindObjectsOfType<eng::AudioSource>()) playing += s->IsPlaying();
    EXPECT_EQ(playing, 1) << "a source set up in a scene's set-up plays when the scene starts";
}

TEST_F(AudioSourceTest, DisablingDeactivatingOrDestroyingStops) {
    // Four ways to take a source out of use; each must release its voice without a call to Stop.
    const std::function<void(eng::AudioSource&)> actions[] = {
        [](eng::AudioSource& s) { s.SetEnabled(false); },
        [](eng::AudioSource& s) { s.Owner().SetActive(false); },
        [](eng::AudioSource& s) { eng::Destroy(s); },
        [](eng::AudioSource& s) { eng::Destroy(s.Owner()); },
    };
    eng::AudioClip& clip = Clip(10.0);
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        auto& source = Source(&clip);
        source.Play();
        ASSERT_EQ(null->VoiceCount(), 1u);
        actions[i](source);
        // The frame gives destruction time to take effect before the voices are counted.
        t.Frame();
        EXPECT_EQ(null->VoiceCount(), 0u) << "action " << i;
    }

    eng::RecordingLogSink log;
    auto& disabled = Source(&clip);
    disabled.SetEnabled(false);
    // Play on a disabled source is refused with one warning and is not kept for later.
    disabled.Play();
    EXPECT_FALSE(disabled.IsPlaying());
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "cannot play a disabled source"), 1);
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnPauseResumes) {
    auto& source = Source(&Clip(1.0));
    source.Play();
    t.Frame();
    source.Pause();
    // 2 s pass, twice the clip's length, so a pause that let the time run on would show.
    t.Frame(8);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    EXPECT_DOUBLE_EQ(source.Time(), 0.25);
    source.UnPause();
    // 0.25 s before the pause and 0.5 s after it make 0.75 s of the 1 s clip; the next frame
    // reaches the end.
    t.Frame(2);
    EXPECT_TRUE(source.IsPlaying());
    t.Frame();
    EXPECT_FALSE(source.IsPlaying()) << "0.75 s after resuming";
    EXPECT_FALSE(source.IsPaused());
}

TEST_F(AudioSourceTest, APitchChangeWhilePlayingCountsFromTheFrameItIsSent) {
    auto& source = Source(&Clip(1.0));
    source.Play();
    t.Frame();
    source.pitch = 3.0f; // sent after the next frame's updates, at 0.5 s, with 0.5 s of clip left
    t.Frame();
    // Had the new pitch counted from the moment it was set, this frame would have used up 0.75 s
    // of clip and ended it.
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_DOUBLE_EQ(source.Time(), 0.5);
    t.Frame();
    EXPECT_FALSE(source.IsPlaying()) << "the last 0.5 s of clip at pitch 3 last 0.17 s";
}

TEST_F(AudioSourceTest, ACopyHasTheSettingsButNotThePlayback) {
    eng::GameObject& original = scene.CreateObject("original");
    // Inactive during set-up, so the first enable already finds the clip and plays it.
    original.SetActive(false);
    auto& source = original.Add<eng::AudioSource>();
    source.clip = &Clip(10.0);
    source.volume = 0.3f;
    original.SetActive(true);
    ASSERT_TRUE(source.IsPlaying());

    eng::GameObject& copy = t.world.Clone(original, nullptr);
    auto* cloned = copy.Get<eng::AudioSource>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->volume, 0.3f);
    EXPECT_TRUE(cloned->IsPlaying()) << "the copy's own first enable played its own voice";
    EXPECT_NE(cloned->Voice().id, source.Voice().id);
    cloned->Stop();
    EXPECT_TRUE(source.IsPlaying()) << "stopping the copy leaves the original playing";
}

TEST_F(AudioSourceTest, TheVoiceIsSentVolumeTimesGroupGainPositionAndSpatializerSettings) {
    // The levels add up in decibels: -14 for the group and -6 for the parameter make -20 dB, a
    // gain of 0.1. With the volume of 0.5 the voice gets 0.05.
    eng::AudioMixer& mixer =
        assets.Create<eng::AudioMixer>("mixer", [](eng::AudioMixer& m) { m.ExposeParameter("Music", -6.0f); });
    eng::AudioMixerGroup& group = assets.Create<eng::AudioMixerGroup>("music", [&](eng::AudioMixerGroup& g) {
        g.mixer = &mixer;
        g.volume = -14.0f;
        g.volumeParameter = "Music";
    });
    auto& source = Source(&Clip(10.0));
    source.Owner().SetPosition({1, 2, 3});
    source.volume = 0.5f;
    source.spatialBlend = 1.0f;
    source.outputAudioMixerGroup = &group;
    auto& spatializer = source.Owner().Add<eng::AudioSpatializer>();
    spatializer.earlyReflections = true;
    source.Play();
    // Read before any frame has run, so Play itself must send the full settings.
    const eng::AudioVoiceParams* sent = null->Params(source.Voice().id);
    ASSERT_NE(sent, nullptr);
    EXPECT_NEAR(sent->gain, 0.5f * 0.1f, 1e-6f) << "-20 dB";
    EXPECT_EQ(sent->spatialBlend, 1.0f);
    EXPECT_EQ(sent->position, glm::vec3(1, 2, 3));
    EXPECT_TRUE(sent->spatialize);
    EXPECT_TRUE(sent->earlyReflections);

    // From here the changes are made on a playing source and reach its voice with the next frame;
    // the parameters are looked up again after each one.
    EXPECT_TRUE(mixer.SetFloat("Music", eng::kSilenceDb));
    source.Owner().SetPosition({4, 5, 6});
    source.volume = 7.0f; // clamped
    t.Frame();
    sent = null->Params(source.Voice().id);
    EXPECT_EQ(sent->gain, 0.0f) << "muting the group's parameter silences the source";
    EXPECT_TRUE(source.IsPlaying()) << "and does not stop it";
    EXPECT_EQ(sent->position, glm::vec3(4, 5, 6));
    EXPECT_TRUE(mixer.SetFloat("Music", 0.0f));
    t.Frame();
    // The volume of 7 counts as 1, and with the parameter at 0 dB the group's -14 dB remain:
    // 10^(-14/20) = 0.19953.
    EXPECT_NEAR(null->Params(source.Voice().id)->gain, 0.19953f, 1e-5f) << "volume 1 through -14 dB";
}

// Moves its object in the late update, as a follow-camera would.
struct LateMover final : eng::Component {
    glm::vec3 to{0};
    void OnLateUpdate() override { Owner().SetPosition(to); }
};

TEST_F(AudioSourceTest, OnlyPlayingSourcesAreVisitedAndEachStillHearsEveryFrameChange) {
    eng::AudioSystem& system = eng::AudioSystem::Get();
    // The audio system is shared by the whole process, so the counts below are taken relative to
    // this one.
    const std::size_t before = system.PlayingSources();
    eng::AudioClip& clip = Clip(1.0);
    for (int i = 0; i < 100; ++i) Source(&clip);
    eng::AudioSource* playing[3] = {&Source(&clip), &Source(&Clip(10.0)), &Source(&Clip(10.0))};
    for (eng::AudioSource* s : playing) s->Play();
    EXPECT_EQ(system.PlayingSources(), before + 3) << "idle sources are not listed";

    playing[0]->Stop(); // the last one takes its place in the list
    EXPECT_EQ(system.PlayingSources(), before + 2);
    // Each source gets a target of its own, so a list entry lost or mixed up when the first one
    // was removed shows as a wrong position.
    for (int i = 1; i < 3; ++i) playing[i]->Owner().Add<LateMover>().to = glm::vec3(float(i));
    t.Frame();
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(null->Params(playing[i]->Voice().id)->position, glm::vec3(float(i)))
            << "a move in a late update is sent in the same frame, source " << i;

    // Playing again has to put the source back in the list it left on Stop.
    playing[0]->Play(); // its 1 s clip runs out after 4 frames
    t.Frame(4);
    EXPECT_FALSE(playing[0]->IsPlaying());
    EXPECT_EQ(system.PlayingSources(), before + 2) << "a voice that ran out is dropped";
    eng::Destroy(*playing[1]);
    t.Frame();
    EXPECT_EQ(system.PlayingSources(), before + 1);
    EXPECT_TRUE(playing[2]->IsPlaying());
}

TEST_F(AudioSourceTest, RolloffGainByDistance) {
    auto& source = Source();
    source.minDistance = 2.0f;
    source.maxDistance = 10.0f;
    // The gain is minDistance over distance, with the distance held between 2 and 10: 2 / 4 = 0.5
    // at 4, and 40 counts as 10, giving 0.2.
    const std::pair<float, float> logarithmic[] = {
        {0.0f, 1.0f}, {2.0f, 1.0f}, {4.0f, 0.5f}, {10.0f, 0.2f}, {40.0f, 0.2f}};
    for (auto [distance, gain] : logarithmic) EXPECT_FLOAT_EQ(source.RolloffGain(distance), gain) << distance;
    // A curve replaces that formula and is read at distance over maxDistance, without minDistance:
    // 2.5 / 10 = 0.25 gives 0.75. Beyond maxDistance it keeps its end value.
    source.rolloffCurve = eng::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    const std::pair<float, float> custom[] = {{0.0f, 1.0f}, {2.5f, 0.75f}, {10.0f, 0.0f}, {20.0f, 0.0f}};
    for (auto [distance, gain] : custom) EXPECT_FLOAT_EQ(source.RolloffGain(distance), gain) << distance;
}

TEST_F(AudioSourceTest, TheLastEnabledListenerIsHeardAndSendsItsPose) {
    eng::GameObject& head = scene.CreateObject("head");
    head.SetPosition({0, 1.7f, 0});
    auto& first = head.Add<eng::AudioListener>();
    eng::GameObject& other = scene.CreateObject("other");
    other.SetPosition({5, 0, 0});
    auto& second = other.Add<eng::AudioListener>();
    EXPECT_EQ(eng::AudioListener::Active(), &second);
    t.Frame();
    EXPECT_EQ(null->Listener().position, glm::vec3(5, 0, 0));
    // The choice falls back to the earlier listener at once; the backend hears of it with the next
    // frame.
    second.SetEnabled(false);
    EXPECT_EQ(eng::AudioListener::Active(), &first);
    head.SetPosition({0, 1.5f, 1});
    t.Frame();
    EXPECT_EQ(null->Listener().position, glm::vec3(0, 1.5f, 1));
    eng::Destroy(head);
    t.Frame();
    // The second listener still exists but is disabled, so none is left to be heard.
    EXPECT_EQ(eng::AudioListener::Active(), nullptr);
}

TEST_F(AudioSourceTest, ReplacingTheBackendEndsTheVoicesOfTheOldOne) {
    auto& source = Source(&Clip(10.0));
    source.loop = true;
    source.Play();
    // No frame has run since Play, so only the replacement can have ended the voice. The old
    // backend belonged to the system, so null must not be read after this line.
    eng::AudioSystem::Get().SetBackend(nullptr);
    EXPECT_FALSE(source.IsPlaying());
    // Stopping a source whose voice is already gone must leave it able to play again.
    source.Stop();
    source.Play();
    EXPECT_TRUE(source.IsPlaying()) << "plays on the new backend";
}

TEST(AudioMixer, ParametersByNameAndLoadedGroups) {
    eng::RecordingLogSink log;
    eng::AssetDatabase db;
    eng::RegisterAudioAssetTypes(db);
    const int errors = db.LoadText(R"({"assets": [
        {"type": "AudioMixer", "name": "mixer", "parameters": [{"name": "Music", "value": 17}, {"name": "Fx"}]},
        {"type": "AudioMixerGroup", "name": "music", "mixer": "mixer", "volume": -3, "volumeParameter": "Music"},
        {"type": "AudioMixerGroup", "name": "typo", "mixer": "mixer", "volumeParameter": "Musik"}
    ]})",
                                   "mixer.json");
    // The unknown parameter name is logged as an error but does not count as a failed load.
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "AudioMixerGroup 'typo': mixer 'mixer' has no exposed parameter 'Musik'"),
              1);

    auto* mixer = db.Find<eng::AudioMixer>("mixer");
    auto* music = db.Find<eng::AudioMixerGroup>("music");
    ASSERT_TRUE(mixer && music);
    float value = -1.0f;
    EXPECT_TRUE(mixer->GetFloat("Music", value));
    EXPECT_EQ(value, 17.0f);
    EXPECT_TRUE(mixer->GetFloat("Fx", value));
    // A parameter listed without a value starts at 0 dB.
    EXPECT_EQ(value, 0.0f);
    // The group's own -3 dB plus the parameter's 17 dB.
    EXPECT_FLOAT_EQ(music->LevelDb(), 14.0f);

    value = 5.0f;
    EXPECT_FALSE(mixer->GetFloat("Nope", value));
    EXPECT_EQ(value, 5.0f) << "unknown names leave the output alone";
    log.Clear();
    EXPECT_FALSE(mixer->SetFloat("Nope", 0.0f));
    // The name is known here, so it is the value that gets refused, with a logged error just like
    // the unknown name.
    EXPECT_FALSE(mixer->SetFloat("Music", NAN));
    EXPECT_EQ(log.ErrorCount(), 2);
    EXPECT_TRUE(mixer->SetFloat("Music", -80.0f));
    EXPECT_EQ(music->Gain(), 0.0f);

    // The gain is 10^(dB / 20), but from -80 dB down it is cut to exactly 0. The formula would
    // give 0.0001 at -80, which the tolerance of 1e-6 would catch.
    for (auto [dB, gain] : {std::pair{0.0f, 1.0f}, {-20.0f, 0.1f}, {6.0f, 1.9952623f}, {-80.0f, 0.0f}, {-200.0f, 0.0f}})
        EXPECT_NEAR(eng::DecibelsToGain(dB), gain, 1e-6f) << dB;
}

} // namespace
