#pragma once
// Every clip the game ships, as a recipe the tool renders: music as scores
// for FluidSynth, effects and ambience synthesised here. The table is the
// one source of the clip names, files and lengths that clips.json lists.
#include "tools/audio/Dsp.h"
#include "tools/audio/Music.h"

#include <functional>
#include <string>
#include <vector>

namespace tools::audio {

enum class ClipKind { Music, Effect, Ambience };

// What a recipe may use while it renders.
struct RenderContext {
    const MusicRenderer* music = nullptr; // needed by music recipes only
};

struct ClipRecipe {
    std::string name;   // the AudioClip asset name, "clip_key_1"
    std::string file;   // relative to assets/sounds, "music/key_1.ogg"
    std::string family; // the group the loudness table sums it in, "keys"
    ClipKind kind = ClipKind::Effect;
    int channels = 1;   // 2 for music and ambience heard everywhere, 1 for positional clips
    double seconds = 0; // length of the rendered clip
    bool loop = false;  // made to repeat without a seam
    float trimDb = 0;   // level relative to its kind's target
    // Makes the raw clip; levelling is done by RenderClip. Sets the string on failure.
    std::function<Signal(const RenderContext&, std::string&)> make;
};

// Every clip, in the order clips.json lists them.
const std::vector<ClipRecipe>& AllClips();
const ClipRecipe* FindClip(const std::string& name);

// The loudness every clip of a kind is brought to: the RMS of its loudest
// 100 ms, in dBFS, before the recipe's trim; no peak goes above kPeakCeiling.
float TargetLoudnessDb(ClipKind kind);
inline constexpr float kPeakCeiling = 0.84f; // -1.5 dBFS, headroom for the encoder's overshoot

// Makes the clip and levels it. False, with `error` naming the clip, when the
// recipe fails or its result is not the recipe's length and channel count.
bool RenderClip(const ClipRecipe& recipe, const RenderContext& context, Signal& out, std::string& error);

// The chords of the puzzle's three music stages, as MIDI keys of every voice
// that sounds. Stage three also plays together with stage one.
const std::vector<std::vector<int>>& StageChords(int stage);
// The keys of the menu's base (`high` false) or high chords.
const std::vector<std::vector<int>>& MenuChords(bool high);
// The vertex key notes, low to high.
const std::vector<int>& KeyNotes();

// Recipes of each kind, defined in their own files.
std::vector<ClipRecipe> MusicClips();
std::vector<ClipRecipe> EffectClips();
std::vector<ClipRecipe> AmbienceClips();

} // namespace tools::audio
