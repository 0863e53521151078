// What the player hears, measured on OpenAL's loopback device: it renders
// on demand, needs no sound card and gives the same samples on every run.
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/scene/GameObject.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using testing_support::TestWorld;
// The device is opened at this rate, tones are generated at it and Strength() converts hertz with
// it, so the three have to share one constant. Tests also write times as fractions of it: kRate /
// 90 is one game frame.
constexpr int kRate = 48000;

// Stereo frames as the loopback device renders them.
struct Capture {
    std::vector<float> frames; // interleaved left, right

    std::size_t Size() const { return frames.size() / 2; }
    // Root mean square of one channel (0 left, 1 right, -1 both mixed) from frame `from` on.
    double Rms(int channel, std::size_t from = 0) const {
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t i = from; i < Size(); ++i, ++n) {
            const double v = Sample(channel, i);
            sum += v * v;
        }
        return n ? std::sqrt(sum / double(n)) : 0.0;
    }
    double Sample(int channel, std::size_t i) const {
        // The mix is an average, so a tone heard in one ear only counts at half its level.
        return channel < 0 ? 0.5 * (frames[2 * i] + frames[2 * i + 1]) : frames[2 * i + std::size_t(channel)];
    }
    // Strength of one frequency in both channels mixed, from frame `from` on
    // (Goertzel under a Hann window, so that other tones do not leak in).
    double Strength(double frequency, std::size_t from = 0) const {
        const double w = 2.0 * std::numbers::pi * frequency / kRate;
        const double k = 2.0 * std::cos(w);
        // Needs `from` below Size(): the subtraction is unsigned and n is a divisor further down.
        const double n = double(Size() - from);
        double s1 = 0, s2 = 0;
        for (std::size_t i = from; i < Size(); ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i - from) / n);
            const double s0 = hann * Sample(-1, i) + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // Rounding can push the squared magnitude slightly below zero, which would make the root
        // NaN. The Hann window averages one half, so a steady sine of amplitude 0.4 reads about
        // 0.2; results are meant to be compared with each other, not read as amplitudes.
        return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / n;
    }
    // The strongest frequency between 100 Hz and 5 kHz: the best semitone,
    // then the best twentieth of a semitone around it.
    double Dominant(std::size_t from = 0) const {
        // Steps by a factor, so the grid is even in pitch rather than in hertz. Silence has
        // strength 0, which still beats -1 at the first step, so it yields the low end instead of
        // failing.
        auto best = [&](double low, double high, double step) {
            double at = low, strength = -1;
            for (double f = low; f < high; f *= step)
                if (const double s = Strength(f, from); s > strength) {
                    strength = s;
                    at = f;
                }
            return at;
        };
        // Each Strength() call walks the whole capture. Going coarse to fine takes about 68 plus
        // 40 passes, where twentieths of a semitone over the full range would take over 1300.
        const double semitone = std::pow(2.0, 1.0 / 12.0);
        const double coarse = best(100.0, 5000.0, semitone);
        return best(coarse / semitone, coarse * semitone, std::pow(2.0, 1.0 / 240.0));
    }
};

class LoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        eng::RegisterAudioAssetTypes(assets);
        std::string error;
        eng::OpenAlOptions options;
        options.hrtf = false; // plain stereo panning: the same on every machine
        options.sampleRate = kRate;
        auto backend = eng::OpenAlAudioBackend::OpenLoopback(options, error);
        // A fatal failure here makes gtest skip the test body but still run TearDown().
        ASSERT_NE(backend, nullptr) << error;
        // The callback's n counts frames, hence 2 * n floats. It is set before the move below
        // leaves `backend` null, and it captures `this`, so the backend must not render once the
        // fixture is gone.
        backend->SetCapture(
            [this](const float* s, std::size_t n) { heard.frames.insert(heard.frames.end(), s, s + 2 * n); });
        eng::AudioSystem::Get().SetBackend(std::move(backend));
        listener = &scene.CreateObject("head").Add<eng::AudioListener>();
    }
    // Detaches the backend from the shared audio system while `heard` and the world still exist,
    // since members are destroyed only after this.
    void TearDown() override { eng::AudioSystem::Get().SetBackend(nullptr); }

    // The counter gives each clip its own asset name, so asking twice for the same frequency makes
    // two clips.
    eng::AudioClip& Tone(float frequency, float seconds = 1.0f) {
        return assets.Create<eng::AudioClip>("tone" + std::to_string(++m_clips), [&](eng::AudioClip& c) {
            eng::ToneSettings tone;
            tone.frequency = frequency;
            tone.duration = seconds;
            tone.attack = tone.release = 0.01f;
            tone.sampleRate = kRate;
            c.Generate(tone);
        });
    }
    eng::AudioSource& Source(eng::AudioClip& clip, glm::vec3 at = glm::vec3(0, 0, 1)) {
        // Each call adds another object and earlier ones stay in the scene, which is why the loops
        // below call Stop() before the next case is measured. With playOnAwake off, a test can set
        // the remaining fields before it calls Play().
        auto& source = scene.CreateObject("emitter").Add<eng::AudioSource>();
        source.playOnAwake = false;
        source.clip = &clip;
        source.Owner().SetPosition(at);
        return source;
    }

    // Members are destroyed in reverse order, so the sources, which hold raw clip pointers, go
    // before the clips. Keep this declared above `t`.
    eng::AssetDatabase assets; // outlives the world
    TestWorld t;
    eng::Scene& scene = t.NewScene();
    eng::AudioListener* listener = nullptr;
    Capture heard;

private:
    int m_clips = 0;
};

TEST_F(LoopbackTest, EachFrameRendersItsShareOfTheSampleRate) {
    // A frame's share is 48000 / 90 = 533.33 samples, so the remainder has to be carried over: a
    // flat 533 per frame would end at 47970.
    t.Frame(90);
    EXPECT_EQ(heard.Size(), std::size_t(kRate)) << "90 frames of 1/90 s are one second, no sample lost to rounding";
    EXPECT_EQ(heard.Rms(-1), 0.0) << "nothing plays";
}

TEST_F(LoopbackTest, AToneComesOutAtItsPitchTimesTheSourcePitch) {
    struct Case {
        float frequency, pitch;
    };
    // The expected tones are 440, 660, 500 and 600 Hz. A negative pitch is judged by its absolute
    // value, so 300 Hz at -2 must sound at 600.
    for (const Case c : {Case{440.0f, 1.0f}, Case{440.0f, 1.5f}, Case{1000.0f, 0.5f}, Case{300.0f, -2.0f}}) {
        heard.frames.clear();
        // Two seconds outlast the third of a second rendered, even at double speed, where the clip
        // is used up in one.
        auto& source = Source(Tone(c.frequency, 2.0f));
        source.spatialBlend = 0.0f;
        source.pitch = c.pitch;
        source.Play();
        t.Frame(30);
        const double expected = double(c.frequency) * std::abs(c.pitch);
        // Skips the first 1600 sample frames, three game frames, so the onset does not blur the
        // pitch. The logarithm turns the ratio into semitones, which makes the tolerance equally
        // strict for low and high tones.
        const double semitones = 12.0 * std::log2(heard.Dominant(kRate / 30) / expected);
        EXPECT_LT(std::abs(semitones), 1.0) << c.frequency << " Hz at pitch " << c.pitch;
        source.Stop();
    }
}

TEST_F(LoopbackTest, APositionalSourceIsLouderInTheEarOnItsSide) {
    struct Case {
        glm::vec3 source;
        float listenerYaw; // degrees about up
        int louder;        // 0 left, 1 right
    };
    const Case cases[] = {
        {{-2, 0, 0}, 0.0f, 0},
        {{2, 0, 0}, 0.0f, 1},
        {{-2, 0, 0}, 180.0f, 1}, // facing back, the left is on the right
        {{0, 0, 2}, 90.0f, 0},   // turned right, what was ahead is on the left
    };
    for (const Case& c : cases) {
        heard.frames.clear();
        listener->Owner().SetRotation(glm::angleAxis(glm::radians(c.listenerYaw), glm::vec3(0, 1, 0)));
        auto& source = Source(Tone(500.0f), c.source);
        source.spatialBlend = 1.0f;
        source.Play();
        t.Frame(20);
        const double near = heard.Rms(c.louder), far = heard.Rms(1 - c.louder);
        EXPECT_GT(near, 2.0 * far) << "source at " << c.source.x << "," << c.source.z << ", yaw " << c.listenerYaw;
        source.Stop();
    }

    // A 2D sound (blend 0) is heard the same in both ears wherever it is.
    heard.frames.clear();
    // The last case left the head turned by 90 degrees; this is the identity rotation.
    listener->Owner().SetRotation(glm::quat(1, 0, 0, 0));
    auto& flat = Source(Tone(500.0f), {-2, 0, 0});
    flat.spatialBlend = 0.0f;
    flat.Play();
    t.Frame(20);
    // Checked before the ratio, because two silent ears would give 0 / 0 there.
    EXPECT_GT(heard.Rms(0), 0.05);
    EXPECT_NEAR(heard.Rms(0) / heard.Rms(1), 1.0, 0.05);
}

TEST_F(LoopbackTest, DistanceGainFollowsTheRolloffAndAFarSourceIsQuieter) {
    double level[2];
    for (int i = 0; i < 2; ++i) {
        heard.frames.clear();
        // At 1 m the gain is 1 / 1 and at 4 m it is 1 / 4, so the second level must be a quarter
        // of the first. Both positions are straight ahead, so panning does not enter into it.
        auto& source = Source(Tone(500.0f), {0, 0, i == 0 ? 1.0f : 4.0f});
        source.spatialBlend = 1.0f;
        source.minDistance = 1.0f;
        source.Play();
        t.Frame(20);
        // Leaves out the first 533 sample frames, which covers the tone's attack of 0.01 s, or
        // 480.
        level[i] = heard.Rms(-1, kRate / 90);
        source.Stop();
    }
    EXPECT_NEAR(level[1] / level[0], 0.25, 0.02) << "min distance / distance";
}

TEST_F(LoopbackTest, VolumesOutsideZeroToOneAreClamped) {
    // Pairs of the volume set and the gain expected. Volume 1 must stay first, because its level
    // becomes `full`, the reference for the others. NaN is expected to be silent, like a negative
    // volume.
    const std::pair<float, float> cases[] = {{1.0f, 1.0f}, {7.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {0.5f, 0.5f}};
    double full = -1;
    for (const auto& [volume, heardAs] : cases) {
        heard.frames.clear();
        auto& source = Source(Tone(500.0f));
        source.volume = volume;
        source.Play();
        t.Frame(20);
        const double rms = heard.Rms(-1, kRate / 90);
        if (full < 0) full = rms;
        EXPECT_NEAR(rms, full * heardAs, full * 0.01) << "volume " << volume;
        source.Stop();
    }
    // Without this, a device that renders only silence would pass every comparison above, as 0
    // against 0.
    EXPECT_GT(full, 0.1);
}

TEST_F(LoopbackTest, TheMusicParameterAtSilenceMutesMusicSourcesOnly) {
    // Only the Music group names a volume parameter. Keys shares the mixer but not the parameter,
    // and the third source below has no group at all, so each way of being unaffected is covered.
    ASSERT_EQ(assets.LoadText(R"({"assets": [
        {"type": "AudioMixer", "name": "Mixer", "parameters": [{"name": "Music", "value": 0}]},
        {"type": "AudioMixerGroup", "name": "Music", "mixer": "Mixer", "volumeParameter": "Music"},
        {"type": "AudioMixerGroup", "name": "Keys", "mixer": "Mixer"}
    ]})",
                              "mixer.json"),
              0);
    auto* mixer = assets.Find<eng::AudioMixer>("Mixer");
    auto& music = Source(Tone(440.0f, 3.0f));
    music.outputAudioMixerGroup = assets.Find<eng::AudioMixerGroup>("Music");
    auto& keys = Source(Tone(1000.0f, 3.0f));
    keys.outputAudioMixerGroup = assets.Find<eng::AudioMixerGroup>("Keys");
    auto& plain = Source(Tone(1500.0f, 3.0f));
    for (auto* s : {&music, &keys, &plain}) s->Play();
    t.Frame(20);
    // The three tones are hundreds of hertz apart, so one mixed capture can be split by frequency.
    // The later capture has the same length, which keeps the strengths comparable.
    const double before[3] = {heard.Strength(440), heard.Strength(1000), heard.Strength(1500)};
    for (double s : before) EXPECT_GT(s, 0.05);

    ASSERT_TRUE(mixer->SetFloat("Music", eng::kSilenceDb));
    t.Frame(); // the new level is sent after this frame's updates
    heard.frames.clear();
    t.Frame(20);
    EXPECT_LT(heard.Strength(440), before[0] * 1e-3) << "music is silent";
    EXPECT_NEAR(heard.Strength(1000), before[1], before[1] * 0.05) << "keys play on";
    EXPECT_NEAR(heard.Strength(1500), before[2], before[2] * 0.05) << "ungrouped sources play on";
    EXPECT_TRUE(music.IsPlaying()) << "silenced, not stopped";
}

TEST_F(LoopbackTest, AClipRunsOutAndLoopsAsItsSourceSays) {
    auto& once = Source(Tone(500.0f, 0.1f));
    once.Play();
    t.Frame(8); // 0.089 s
    EXPECT_TRUE(once.IsPlaying());
    // Ten frames are 0.111 s, just past the clip's 0.1 s.
    t.Frame(2);
    EXPECT_FALSE(once.IsPlaying()) << "a tenth of a second has been rendered";

    auto& looping = Source(Tone(500.0f, 0.1f));
    looping.loop = true;
    looping.Play();
    // A third of a second is three rounds and a third, so the position falls well inside the clip
    // and not on the seam.
    t.Frame(30);
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_GT(looping.Time(), 0.0);
    EXPECT_LT(looping.Time(), 0.1);
}

TEST_F(LoopbackTest, AMissingClipFileIsOneErrorAndPlaysNothing) {
    // Has to exist before the load, or the error would be logged without being counted.
    eng::RecordingLogSink log;
    const int errors = assets.LoadText(R"({"type": "AudioClip", "name": "gone", "file": "music/gone.ogg"})",
                                       "/nonexistent/clips.json");
    EXPECT_EQ(errors, 0) << "the game plays on without it";
    EXPECT_EQ(log.ErrorCount(), 1);
    // The clip's path is resolved against the folder of the JSON file that names it.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "/nonexistent/music/gone.ogg"), 1);
    auto* gone = assets.Find<eng::AudioClip>("gone");
    // The asset is still created, so references to it stay valid and playing it simply makes no
    // sound.
    ASSERT_NE(gone, nullptr);
    auto& source = Source(*gone);
    source.Play();
    t.Frame(10);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(heard.Rms(-1), 0.0);
}

TEST_F(LoopbackTest, ChangingAClipsSamplesEndsTheVoicesPlayingIt) {
    auto& clip = Tone(500.0f, 5.0f);
    eng::AudioSystem::Get().Prepare(clip);
    auto& source = Source(clip);
    source.Play();
    t.Frame(5);
    EXPECT_TRUE(source.IsPlaying());
    clip.SetSamples({}, kRate); // the samples change: the voice playing the old ones ends
    // No frame runs in between, so the voice has to end within SetSamples() itself. The clip lasts
    // 5 s, so it cannot have run out by chance.
    EXPECT_FALSE(source.IsPlaying());
    heard.frames.clear();
    t.Frame(5);
    EXPECT_EQ(heard.Rms(-1), 0.0);
}

TEST_F(LoopbackTest, MoreClipsThanVoicesWarnOnceAndTheRestPlay) {
    eng::RecordingLogSink log;
    auto& clip = Tone(500.0f, 5.0f);
    std::vector<eng::AudioSource*> sources;
    for (int i = 0; i < 70; ++i) {
        sources.push_back(&Source(clip));
        sources.back()->Play();
    }
    int playing = 0;
    for (auto* s : sources) playing += s->IsPlaying();
    EXPECT_EQ(playing, 64);
    // Six of the seventy sources are left without a voice, yet the warning may appear only once.
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "voices are playing"), 1);
    sources.front()->Stop();
    // Again no frame runs between Stop() and Play(), so the freed voice must be usable at once.
    sources.back()->Play();
    EXPECT_TRUE(sources.back()->IsPlaying()) << "a stopped voice is free again";
}

TEST_F(LoopbackTest, AnApproachingSourceSoundsHigher) {
    // 30 m/s straight at the listener: 343.3 / (343.3 - 30) = 1.096, about 1.6 semitones up.
    auto& source = Source(Tone(500.0f, 3.0f), {0, 0, 20});
    source.spatialBlend = 1.0f;
    source.minDistance = 100.0f; // no distance gain in the way
    source.Play();
    for (int i = 0; i < 40; ++i) {
        // Moves a third of a metre per frame, which is 30 m/s at 90 frames a second. The test sets
        // no velocity, so it has to come from the change in position.
        source.Owner().SetPosition({0, 0, 20.0f - 30.0f * float(i + 1) / 90.0f});
        t.Frame();
    }
    // Skips the first nine game frames, where the source has only just begun to move.
    const double semitones = 12.0 * std::log2(heard.Dominant(kRate / 10) / 500.0);
    EXPECT_NEAR(semitones, 12.0 * std::log2(343.3 / (343.3 - 30.0)), 0.3);

    heard.frames.clear();
    source.dopplerLevel = 0.0f;
    // Carries on from step 40, since a jump back would itself count as speed. The last step, i =
    // 59, puts the source at z = 0, right at the head.
    for (int i = 40; i < 60; ++i) {
        source.Owner().SetPosition({0, 0, 20.0f - 30.0f * float(i + 1) / 90.0f});
        t.Frame();
    }
    // The 3 percent margin is about half a semitone, well below the 9.6 percent rise that Doppler
    // would cause.
    EXPECT_NEAR(heard.Dominant(kRate / 90), 500.0, 500.0 * 0.03) << "Doppler level 0 keeps the pitch";
}

} // namespace
