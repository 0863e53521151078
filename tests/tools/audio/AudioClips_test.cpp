#include "tools/audio/AudioCommand.h"
#include "tools/audio/AudioFile.h"
#include "tools/audio/Clips.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetRoot.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace tools::audio;

fs::path SoundsDir() { return eng::AssetRoot() / "sounds"; }

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Signal Committed(const ClipRecipe& recipe) {
    Signal s;
    std::string error;
    EXPECT_TRUE(ReadAudio(SoundsDir() / recipe.file, s, error)) << error;
    return s;
}

const ClipRecipe& Recipe(const std::string& name) {
    const ClipRecipe* r = FindClip(name);
    if (!r) throw std::runtime_error("no recipe " + name);
    return *r;
}

// The largest step between neighbouring frames inside the clip, and the step
// from its last frame back to its first, over all channels.
struct Steps {
    float inside = 0, seam = 0;
};
Steps LoopSteps(const Signal& s) {
    Steps steps;
    for (int c = 0; c < s.channels; ++c) {
        for (std::size_t i = 1; i < s.Frames(); ++i)
            steps.inside = std::max(steps.inside, std::abs(s.At(i, c) - s.At(i - 1, c)));
        steps.seam = std::max(steps.seam, std::abs(s.At(0, c) - s.At(s.Frames() - 1, c)));
    }
    return steps;
}

float RmsOf(const Signal& s, std::size_t from, std::size_t frames) {
    double sum = 0;
    for (std::size_t i = from; i < from + frames; ++i)
        for (int c = 0; c < s.channels; ++c) sum += static_cast<double>(s.At(i, c)) * s.At(i, c);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(frames * static_cast<std::size_t>(s.channels))));
}

// Power of one frequency in the first channel (Goertzel).
double PowerAt(const Signal& s, double hz, std::size_t frames) {
    const double w = 2 * kPi * hz / s.sampleRate, coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < std::min(frames, s.Frames()); ++i) {
        const double s0 = s.At(i, 0) + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

double KeyHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// A representative clip of every kind and family shape: chords of two stages,
// a stinger, a key note, a cheer, a menu chord, synthesised effects, the zoom
// loop and an ambience loop. Rendered with the small soundfont the committed
// music was made with, each must come out as long and as loud as its file.
class RenderedClip : public testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(DefaultSoundfont().empty()) << "install timgm6mb-soundfont (scripts/setup.sh)";
    }
};

TEST_P(RenderedClip, HasTheLengthAndLoudnessOfTheCommittedFile) {
    const ClipRecipe& recipe = Recipe(GetParam());
    const MusicRenderer music(DefaultSoundfont());
    ASSERT_TRUE(music.Ok()) << music.Error();
    Signal rendered;
    std::string error;
    ASSERT_TRUE(RenderClip(recipe, RenderContext{&music}, rendered, error)) << error;
    const Signal committed = Committed(recipe);
    ASSERT_FALSE(committed.samples.empty());

    EXPECT_EQ(rendered.channels, committed.channels);
    EXPECT_NEAR(rendered.Seconds(), committed.Seconds(), 0.005);
    EXPECT_NEAR(committed.Seconds(), recipe.seconds, 0.005);
    const Level now = Measure(rendered), shipped = Measure(committed);
    EXPECT_LE(now.peak, kPeakCeiling + 1e-6f);
    EXPECT_LT(shipped.peak, 1.0f) << "the committed file clips";
    EXPECT_NEAR(ToDecibels(now.rms), ToDecibels(shipped.rms), 1.0) << "RMS, dBFS";
    EXPECT_NEAR(ToDecibels(now.loudest), ToDecibels(shipped.loudest), 1.0) << "loudest 100 ms, dBFS";
    EXPECT_NEAR(ToDecibels(now.loudest), TargetLoudnessDb(recipe.kind) + recipe.trimDb, 0.5)
        << "levelled to its kind's loudness unless the peak ceiling holds it back";

    if (recipe.loop) {
        const Steps steps = LoopSteps(rendered);
        EXPECT_LE(steps.seam, steps.inside) << "the loop's end runs on into its start";
    }
}

INSTANTIATE_TEST_SUITE_P(Representative, RenderedClip,
                         testing::Values("clip_music_stage1_2", "clip_music_stage3_1", "clip_start_scene", "clip_key_5",
                                         "clip_cheer_3", "clip_menu_high_2", "clip_open_menu", "clip_warning_2",
                                         "clip_firework_1", "clip_scaling_hum", "clip_bubble_4", "clip_ambience_lake"));

TEST(ClipCatalogue, TheShippedClipsAreTheToolsAndLoadInTheEngine) {
    EXPECT_EQ(ReadText(SoundsDir() / "clips.json"), CatalogueJson())
        << "clips.json is written by pelmora-audio --catalogue; render again after changing a recipe";

    std::set<std::string> names, files;
    for (const ClipRecipe& r : AllClips()) {
        EXPECT_TRUE(names.insert(r.name).second) << "two clips named " << r.name;
        EXPECT_TRUE(files.insert(r.file).second) << "two clips write " << r.file;
    }
    // Every clip the sound catalogue plays is one the tool makes.
    const nlohmann::json ui = nlohmann::json::parse(ReadText(SoundsDir() / "UiSounds.json"));
    int referenced = 0;
    for (const auto& [key, value] : ui.items()) {
        if (value.is_object() && value.contains("Clip")) {
            EXPECT_TRUE(names.contains(value["Clip"].get<std::string>())) << key;
            ++referenced;
        }
        if (value.is_array())
            for (const auto& clip : value) {
                EXPECT_TRUE(names.contains(clip.get<std::string>())) << key;
                ++referenced;
            }
    }
    EXPECT_GT(referenced, 40);

    eng::RecordingLogSink log;
    eng::AssetDatabase db;
    eng::RegisterAudioAssetTypes(db);
    const fs::path clips = SoundsDir() / "clips.json";
    EXPECT_EQ(db.LoadText(ReadText(clips), clips.string()), 0);
    EXPECT_EQ(log.ErrorCount(), 0) << (log.Entries().empty() ? "" : log.Entries().front().text);
    for (const ClipRecipe& r : AllClips()) {
        const eng::AudioClip* clip = db.Find<eng::AudioClip>(r.name);
        ASSERT_NE(clip, nullptr) << r.name;
        EXPECT_EQ(clip->Channels(), r.channels) << r.name;
        EXPECT_NEAR(clip->Length(), r.seconds, 0.005) << r.name;
    }
}

// Lengths the game's timing depends on: the stingers, the portal theme and
// sounds, fireworks that overlap, loops that do not repeat too soon, chords
// that sound until the next one starts.
TEST(ClipCatalogue, LengthsFitWhereTheGamePlaysThem) {
    struct Range {
        const char* prefix;
        double low, high;
    };
    const Range ranges[] = {
        {"clip_start_scene", 2, 3},        {"clip_midpoint_music", 2, 4},  {"clip_completion_music", 3, 5},
        {"clip_portal_music", 8, 12},      {"clip_open_portal", 2.5, 3.5}, {"clip_close_portal", 2.5, 3.5},
        {"clip_firework_", 1, 2},          {"clip_ambience_", 15, 30},     {"clip_music_stage", 9.5, 12},
        {"clip_menu_base_", 9, 12},        {"clip_menu_high_", 9, 12},     {"clip_bubble_", 0.05, 0.3},
        {"clip_touch_vertex_", 0.03, 0.3},
    };
    for (const Range& range : ranges) {
        int matched = 0;
        for (const ClipRecipe& r : AllClips()) {
            if (!r.name.starts_with(range.prefix)) continue;
            ++matched;
            EXPECT_GE(r.seconds, range.low) << r.name;
            EXPECT_LE(r.seconds, range.high) << r.name;
        }
        EXPECT_GT(matched, 0) << range.prefix;
    }
    // Families the game picks from without repeats need two clips at least.
    for (const char* family : {"stage 1 chords", "stage 2 chords", "stage 3 chords", "menu base chords",
                               "menu high chords", "bubbles", "lines", "warnings", "fireworks", "cheers"}) {
        int members = 0;
        for (const ClipRecipe& r : AllClips()) members += r.family == family;
        EXPECT_GE(members, 2) << family;
    }
}

// The loops as committed: the level changes no more from the last 100 ms to
// the first than it does between any two neighbouring 100 ms inside (no fade
// at either edge), so the repeat is not heard.
TEST(ClipCatalogue, CommittedLoopsKeepTheirLevelAcrossTheRepeat) {
    for (const ClipRecipe& r : AllClips()) {
        if (!r.loop) continue;
        const Signal s = Committed(r);
        const std::size_t window = static_cast<std::size_t>(s.sampleRate) / 10, windows = s.Frames() / window;
        ASSERT_GE(windows, 4u) << r.name;
        float inside = 0;
        for (std::size_t w = 1; w < windows; ++w)
            inside = std::max(inside, std::abs(ToDecibels(RmsOf(s, w * window, window)) -
                                               ToDecibels(RmsOf(s, (w - 1) * window, window))));
        const float seam =
            std::abs(ToDecibels(RmsOf(s, 0, window)) - ToDecibels(RmsOf(s, s.Frames() - window, window)));
        EXPECT_LE(seam, inside + 0.5f) << r.name << ": dB from the last 100 ms to the first";
        const Steps steps = LoopSteps(s);
        EXPECT_LE(steps.seam, 2 * steps.inside) << r.name;
    }
}

TEST(Music, StagesShareOneKeyGrowFullerAndStageOneSoundsWithStageThree) {
    const std::set<int> cMajor = {0, 2, 4, 5, 7, 9, 11};
    for (int stage = 1; stage <= 3; ++stage) {
        ASSERT_GE(StageChords(stage).size(), 3u) << stage;
        for (const auto& chord : StageChords(stage))
            for (int key : chord) EXPECT_TRUE(cMajor.contains(key % 12)) << "stage " << stage << " key " << key;
    }
    auto voices = [](int stage) {
        std::size_t fewest = 1000;
        for (const auto& chord : StageChords(stage)) fewest = std::min(fewest, chord.size());
        return fewest;
    };
    auto most = [](int stage) {
        std::size_t largest = 0;
        for (const auto& chord : StageChords(stage)) largest = std::max(largest, chord.size());
        return largest;
    };
    EXPECT_GT(voices(2), most(1));
    EXPECT_GT(voices(3), most(2));
    // At stage three a stage-one chord and a stage-three chord sound at once:
    // no two of their notes a semitone or a tritone apart.
    for (const auto& one : StageChords(1))
        for (const auto& three : StageChords(3))
            for (int a : one)
                for (int b : three) {
                    const int interval = ((a - b) % 12 + 12) % 12;
                    EXPECT_TRUE(interval != 1 && interval != 11 && interval != 6)
                        << "keys " << a << " and " << b << " clash";
                }
}

TEST(Music, KeyNotesArePentatonicAndSoundAtTheirPitch) {
    const std::vector<int>& keys = KeyNotes();
    ASSERT_GE(keys.size(), 8u);
    std::set<int> pitchClasses;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        pitchClasses.insert(keys[i] % 12);
        if (i > 0) {
            EXPECT_GT(keys[i], keys[i - 1]);
        }
        const Signal note = Committed(Recipe("clip_key_" + std::to_string(i + 1)));
        const double f = KeyHz(keys[i]), semitone = std::pow(2.0, 1.0 / 12.0);
        const auto frames = static_cast<std::size_t>(0.4 * note.sampleRate);
        const double at = PowerAt(note, f, frames);
        EXPECT_GT(at, 4 * PowerAt(note, f * semitone, frames)) << "key " << keys[i];
        EXPECT_GT(at, 4 * PowerAt(note, f / semitone, frames)) << "key " << keys[i];
    }
    EXPECT_EQ(pitchClasses.size(), 5u) << "five notes to the octave";
}

// A part on a program the soundfont lacks would leave its voice out of the
// clip without a word; it is an error naming the program.
TEST(Music, APartTheSoundfontCannotPlayIsAnErrorNotSilence) {
    const MusicRenderer music(DefaultSoundfont());
    ASSERT_TRUE(music.Ok()) << music.Error();
    Score score;
    score.seconds = 0.5;
    score.parts = {{0, 128}};
    score.Chord(0, 0.0, 0.3, {72}, 100);
    std::string error;
    EXPECT_TRUE(music.Render(score, error).samples.empty());
    EXPECT_NE(error.find("no General MIDI program 128"), std::string::npos) << error;

    score.parts = {{9, gm::kHarp}};
    EXPECT_TRUE(music.Render(score, error).samples.empty());
    EXPECT_NE(error.find("drums"), std::string::npos) << error;
}

// Warnings play at pitches down to 0.2: what lies below 250 Hz would sound
// below 50 Hz then, a rumble rather than a tone.
TEST(Effects, WarningsHoldLittleBelow250HzSoTheyStayClearAtAFifthOfTheirPitch) {
    for (const ClipRecipe& r : AllClips()) {
        if (!r.name.starts_with("clip_warning_")) continue;
        const Signal s = Committed(r);
        double below = 0, all = 0;
        SvFilter low[3]; // six poles: an octave above the cutoff is 36 dB down
        for (float v : s.samples) {
            const float l = low[2].Low(low[1].Low(low[0].Low(v, 250.0f), 250.0f), 250.0f);
            below += static_cast<double>(l) * l;
            all += static_cast<double>(v) * v;
        }
        EXPECT_LT(below / all, 0.02) << r.name;
    }
}

} // namespace
