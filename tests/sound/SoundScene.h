#pragma once
// The game's scenes on OpenAL's loopback device: what the player would hear
// from the real "Main" scene (and "Load"), on the repository's authored
// assets and clips, with the saved progress in memory. Every frame's sound
// is kept in `heard`.
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "sound/MusicOptions.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace sound_tests {

inline constexpr int kRate = 48000;

// Stereo frames as the loopback device renders them.
struct Capture {
    std::vector<float> frames; // interleaved left, right

    std::size_t Size() const { return frames.size() / 2; }
    double Sample(std::size_t i) const { return 0.5 * (frames[2 * i] + frames[2 * i + 1]); }
    // Both channels mixed, over the frames [from, to).
    double Rms(std::size_t from, std::size_t to) const {
        to = std::min(to, Size());
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += Sample(i) * Sample(i);
        return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    }
    // Strength of one frequency over [from, to) (Goertzel under a Hann window).
    double Strength(double frequency, std::size_t from, std::size_t to) const {
        to = std::min(to, Size());
        if (to <= from) return 0;
        const double w = 2.0 * std::numbers::pi * frequency / kRate, k = 2.0 * std::cos(w), n = double(to - from);
        double s1 = 0, s2 = 0;
        for (std::size_t i = from; i < to; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i - from) / n);
            const double s0 = hann * Sample(i) + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return 2.0 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / n;
    }
    // The strongest frequency between `low` and `high` over [from, to): the
    // best semitone, then the best twentieth of a semitone around it.
    double Dominant(std::size_t from, std::size_t to, double low = 100.0, double high = 5000.0) const {
        auto best = [&](double low, double high, double step) {
            double at = low, strength = -1;
            for (double f = low; f < high; f *= step)
                if (const double s = Strength(f, from, to); s > strength) {
                    strength = s;
                    at = f;
                }
            return at;
        };
        const double semitone = std::pow(2.0, 1.0 / 12.0);
        const double coarse = best(low, high, semitone);
        return best(coarse / semitone, coarse * semitone, std::pow(2.0, 1.0 / 240.0));
    }
};

// The audio output is the loopback device while this lives.
struct Loopback {
    Capture heard;
    Loopback() {
        std::string error;
        eng::OpenAlOptions options;
        options.hrtf = false; // plain stereo: the same on every machine
        options.sampleRate = kRate;
        auto backend = eng::OpenAlAudioBackend::OpenLoopback(options, error);
        if (!backend) throw std::runtime_error("no loopback device: " + error);
        backend->SetCapture(
            [this](const float* s, std::size_t n) { heard.frames.insert(heard.frames.end(), s, s + 2 * n); });
        eng::AudioSystem::Get().SetBackend(std::move(backend));
    }
    ~Loopback() { eng::AudioSystem::Get().SetBackend(nullptr); }
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;
};

// "Main" and "Load" as the game builds them, heard on the loopback device.
struct SoundScene {
    eng::MemoryKeyValueStore store;
    eng::AssetDatabase assets; // outlives the world
    Loopback out;
    Capture& heard = out.heard;
    testing_support::TestWorld t;
    Vorn::Menu::SO_SceneStarter* starter = nullptr;
    Vorn::Menu::SO_AllPacksAvailable* all = nullptr;

    SoundScene() {
        eng::SetPersistentStore(&store);
        Vorn::Sound::MusicOptions::InitialVolume = 17.0f;
        Vorn::Sound::MusicOptions::IsMuted = false;
        scenes::RegisterAssetTypes(assets);
        assets.LoadDirectory(testing_support::AssetDirectory());
        eng::PrepareAudioClips(assets);
        starter = scenes::Find(assets, scenes::asset::SceneStarter);
        all = scenes::Find(assets, scenes::asset::AllPacksAvailable);
        if (!starter || !all) throw std::runtime_error("puzzle assets missing");
        all->Initialize(assets);
        scenes::RegisterScenes(t.world, assets);
    }
    ~SoundScene() {
        eng::SetPersistentStore(nullptr);
        Vorn::Sound::MusicOptions::IsMuted = false;
    }
    SoundScene(const SoundScene&) = delete;
    SoundScene& operator=(const SoundScene&) = delete;

    // Loads "Main" on the first object of the list (or the tutorial) and
    // steps the frame that builds and starts it; returns the clock then.
    double Play(bool isTutorial = false) {
        starter->SceneObject = all->AllSceneObjects.at(0);
        starter->IsTutorial = isTutorial;
        t.world.LoadScene("Main");
        t.Frame();
        return Now();
    }
    double Now() const { return t.world.GetClock().Time(); }
    // The frame of `heard` at clock time `time` (the capture starts at 0).
    static std::size_t At(double time) { return static_cast<std::size_t>(time * kRate); }
    eng::AudioClip* Clip(const std::string& name) const { return assets.Find<eng::AudioClip>(name); }
};

} // namespace sound_tests
