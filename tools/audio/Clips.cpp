/*
 * Gathers the recipes of the three kinds into one table and turns a recipe into a levelled Signal.
 * RenderClip runs the recipe, checks the result's shape and samples, then measures it and applies
 * a single gain, so the clip's own dynamics stay as they were made.
 */
#include "tools/audio/Clips.h"

#include <algorithm>
#include <cmath>

namespace tools::audio {

const std::vector<ClipRecipe>& AllClips() {
    // Built on the first call and not changed afterwards, so the pointers FindClip returns stay
    // valid. The order is music, effects, ambience.
    static const std::vector<ClipRecipe> clips = [] {
        std::vector<ClipRecipe> all = MusicClips();
        for (auto* more : {EffectClips, AmbienceClips}) {
            std::vector<ClipRecipe> part = more();
            all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
        }
        return all;
    }();
    return clips;
}

const ClipRecipe* FindClip(const std::string& name) {
    for (const ClipRecipe& r : AllClips())
        if (r.name == name) return &r;
    return nullptr;
}

float TargetLoudnessDb(ClipKind kind) {
    switch (kind) {
    case ClipKind::Music: return -15.0f;
    case ClipKind::Effect: return -14.0f;
    case ClipKind::Ambience: return -22.0f;
    }
    return -15.0f;
}

bool RenderClip(const ClipRecipe& recipe, const RenderContext& context, Signal& out, std::string& error) {
    std::string why;
    out = recipe.make(context, why);
    if (!why.empty() || out.samples.empty()) {
        error = recipe.name + ": " + (why.empty() ? std::string("made no samples") : why);
        return false;
    }
    // Rounded as in Signal::Silence and MakeLoop, so the exact comparison holds: 0.09 s at 44100
    // Hz is 3969 frames.
    const auto frames = static_cast<std::size_t>(std::llround(recipe.seconds * out.sampleRate));
    if (out.channels != recipe.channels || out.Frames() != frames) {
        error = recipe.name + ": made " + std::to_string(out.channels) + " channels of " +
                std::to_string(out.Frames()) + " frames, not " + std::to_string(recipe.channels) + " of " +
                std::to_string(frames);
        return false;
    }
    // This has to come before Measure, whose std::max calls would pass over a NaN and report a
    // normal level.
    if (!std::all_of(out.samples.begin(), out.samples.end(), [](float v) { return std::isfinite(v); })) {
        error = recipe.name + ": made a sample that is not a number";
        return false;
    }
    const Level level = Measure(out);
    if (level.loudest <= 0.0f) {
        error = recipe.name + ": silent";
        return false;
    }
    const float target = std::pow(10.0f, (TargetLoudnessDb(recipe.kind) + recipe.trimDb) / 20.0f);
    // The smaller gain wins, so a spiky clip may end up below its target. For an effect trimmed by
    // -4 dB the target is 0.126; with loudest 0.05 and peak 0.5 the gains are 2.52 and 1.68, and
    // 1.68 is used.
    Scale(out, std::min(target / level.loudest, kPeakCeiling / level.peak));
    return true;
}

} // namespace tools::audio
