// The game's music: the puzzle's chord stages, stingers, portal theme and key
// notes, the tutorial chime, the cheers and the menu's chords. The puzzle is
// in C, on the notes of its major pentatonic scale (C D E G A): with no
// semitone between any two of them, any chord of one stage can sound with
// any chord of another. The menu is in G on its own pentatonic scale.
#include "tools/audio/Clips.h"

#include <algorithm>
#include <string>

namespace tools::audio {
namespace {

// MIDI keys by name, octave 4 holding middle C.
constexpr int C2 = 36, D2 = 38, E2 = 40, G2 = 43, A2 = 45, B2 = 47;
constexpr int C3 = 48, D3 = 50, E3 = 52, G3 = 55, A3 = 57, B3 = 59;
constexpr int C4 = 60, D4 = 62, E4 = 64, G4 = 67, A4 = 69, B4 = 71;
constexpr int C5 = 72, D5 = 74, E5 = 76, G5 = 79, A5 = 81;
constexpr int C6 = 84, D6 = 86, E6 = 88, G6 = 91;
constexpr int G1 = 31, A1 = 33;

// Channels of the parts.
constexpr int kPad = 0, kStr = 1, kHarp = 2, kBell = 3, kBass = 4, kLead = 5, kShine = 6, kChoir = 7;

// One stage chord, voice by voice.
struct StageChord {
    // The tables in Stage fill these by position, and an empty list means the voice is silent in
    // that stage.
    std::vector<int> pad, strings, harp, bell, bass;
};

// The tables are static, so the returned reference stays valid. Chords at the same position share
// their pad voicing in all three stages, and stages two and three share the harp figure too, so a
// stage adds to the one before it.
const std::vector<StageChord>& Stage(int stage) {
    // Stage one: a pad alone. Two: strings under it and a harp figure.
    // Three: a bass, the strings higher and a celesta line over the harp.
    static const std::vector<StageChord> one = {
        {{C3, G3, E4}, {}, {}, {}, {}},
        {{A2, E3, C4}, {}, {}, {}, {}},
        {{G2, D3, A3}, {}, {}, {}, {}},
    };
    static const std::vector<StageChord> two = {
        {{C3, G3, E4}, {C4, G4}, {C4, E4, G4, D5}, {}, {}},
        {{A2, E3, C4}, {A3, E4}, {A3, C4, E4, A4}, {}, {}},
        {{G2, D3, A3}, {D4, A4}, {G3, D4, A4, E5}, {}, {}},
    };
    static const std::vector<StageChord> three = {
        {{C3, G3, E4}, {G4, C5, E5}, {C4, E4, G4, D5}, {G5, E5, D5, C5, E5, G5, A5, G5}, {C2}},
        {{A2, E3, C4}, {E4, A4, C5}, {A3, C4, E4, A4}, {E5, C5, A4, C5, D5, E5, G5, E5}, {A1}},
        {{G2, D3, A3}, {D4, G4, A4}, {G3, D4, A4, E5}, {D5, E5, G5, A5, G5, E5, D5, E5}, {G1}},
    };
    // Values other than 1 and 2 get stage three; StageChords clamps its argument before it relies
    // on this numbering.
    return stage == 1 ? one : stage == 2 ? two : three;
}

Score StageScore(const StageChord& chord) {
    Score s;
    s.seconds = 10.0;
    // All five parts are set up even when a voice is empty, so the soundfont must have all five
    // programs for any stage to render.
    s.parts = {{kPad, gm::kWarmPad, 100, 64, 70},
               {kStr, gm::kSlowStrings, 80, 40, 70},
               {kHarp, gm::kHarp, 85, 90, 80},
               {kBell, gm::kCelesta, 70, 80, 90},
               {kBass, gm::kAcousticBass, 90, 64, 40}};
    // Held until just before the next chord (MainMusicChordTimeInterval, 10 s) cuts it.
    s.Chord(kPad, 0.0, 8.6, chord.pad, 70);
    // Starts after the pad but is released with it, at 0.3 + 8.3 = 8.6 s.
    if (!chord.strings.empty()) s.Chord(kStr, 0.3, 8.3, chord.strings, 60);
    if (!chord.harp.empty()) {
        // The four notes start at 0, 0.35, 0.7 and 1.05 s, and the last is released at 3.05 s,
        // before the softer repeat at 4 s.
        s.Arpeggio(kHarp, 0.0, 0.35, 2.0, chord.harp, 70);
        s.Arpeggio(kHarp, 4.0, 0.35, 2.0, chord.harp, 60);
    }
    // Each note is released 0.1 s before the next starts. The eighth starts at 0.5 + 7 * 0.8 = 6.1
    // s and ends at 6.8 s.
    if (!chord.bell.empty()) s.Arpeggio(kBell, 0.5, 0.8, 0.7, chord.bell, 55);
    if (!chord.bass.empty()) {
        s.Chord(kBass, 0.0, 3.5, chord.bass, 80);
        s.Chord(kBass, 4.0, 3.5, chord.bass, 70);
    }
    return s;
}

// Every key a stage chord sounds, low to high, without repeats.
std::vector<int> Keys(const StageChord& c) {
    std::vector<int> keys;
    for (const auto* voice : {&c.pad, &c.strings, &c.harp, &c.bell, &c.bass})
        keys.insert(keys.end(), voice->begin(), voice->end());
    std::sort(keys.begin(), keys.end());
    // unique drops only neighbouring repeats, so the sort has to come first. The first chord of
    // stage two gathers 48 55 64, 60 67 and 60 64 67 74, which becomes 48 55 60 64 67 74.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

Score StartStinger() {
    Score s;
    s.seconds = 2.6;
    s.parts = {{kHarp, gm::kHarp, 100, 64, 80}, {kBell, gm::kCelesta, 80, 80, 90}, {kPad, gm::kNewAgePad, 70}};
    s.Arpeggio(kHarp, 0.0, 0.11, 1.2, {C4, E4, G4, C5, E5}, 85);
    s.Chord(kPad, 0.0, 1.4, {C3, G3}, 60);
    // The harp run starts its last note at 0.44 s, so this bell lands one 0.11 s step later, as
    // the run's next note.
    s.Chord(kBell, 0.55, 0.8, {G5}, 75);
    return s;
}

Score MidpointStinger() {
    Score s;
    s.seconds = 3.2;
    s.parts = {{kBell, gm::kVibraphone, 100, 60, 80}, {kStr, gm::kStrings, 80, 64, 70}, {kHarp, gm::kHarp, 80, 70}};
    s.Arpeggio(kBell, 0.0, 0.16, 1.0, {E5, G5, A5, C6}, 80);
    s.Chord(kStr, 0.0, 1.9, {C4, G4, E5}, 60);
    // Takes over where the bell figure leaves off: four notes 0.16 s apart put the next step at
    // 0.64 s.
    s.Arpeggio(kHarp, 0.64, 0.08, 1.2, {G3, C4, D4, E4, G4}, 65);
    return s;
}

Score CompletionStinger() {
    Score s;
    s.seconds = 4.5;
    s.parts = {{kStr, gm::kStrings, 95, 64, 70}, {kBass, gm::kAcousticBass, 90, 64, 40},
               {kHarp, gm::kHarp, 85, 50, 80},   {kBell, gm::kGlockenspiel, 75, 80, 90},
               {kChoir, gm::kChoir, 80, 64, 80}, {kShine, gm::kTubularBells, 60, 64, 90}};
    std::vector<int> glissando;
    // Three octaves of the pentatonic steps and a closing C6 make 16 keys, 48 to 84. At 0.045 s
    // apart the last starts at 0.675 s, just before the bells and the chime at 0.7 s.
    for (int octave : {48, 60, 72})
        for (int step : {0, 2, 4, 7, 9}) glissando.push_back(octave + step);
    glissando.push_back(C6);
    s.Arpeggio(kHarp, 0.0, 0.045, 1.5, glissando, 75);
    s.Chord(kBass, 0.0, 2.6, {C2}, 85);
    s.Chord(kStr, 0.05, 2.6, {C4, E4, G4, C5}, 75);
    s.Chord(kChoir, 0.3, 2.3, {E4, G4, C5}, 55);
    s.Arpeggio(kBell, 0.7, 0.1, 0.6, {C6, D6, E6, G6}, 70);
    s.Chord(kShine, 0.7, 1.0, {C5}, 50);
    return s;
}

Score PortalTheme() {
    Score s;
    s.seconds = 10.0;
    // The channel constants only keep parts apart; the program picks the sound. Here kBass carries
    // slow strings and kChoir a pad.
    s.parts = {{kChoir, gm::kChoirPad, 95, 64, 90},
               {kLead, gm::kFlute, 75, 70, 90},
               {kHarp, gm::kHarp, 80, 40, 90},
               {kBass, gm::kSlowStrings, 80, 64, 70}};
    s.Chord(kChoir, 0.0, 4.6, {A3, E4, A4}, 70);
    // Starts 0.1 s before the first chord is released, so the change leaves no gap.
    s.Chord(kChoir, 4.5, 4.2, {G3, D4, G4}, 65);
    s.Chord(kBass, 0.0, 4.6, {A2}, 70);
    s.Chord(kBass, 4.5, 4.2, {G2}, 65);
    const std::vector<int> melody = {E5, D5, C5, A4, C5, D5, E5, G5, E5};
    // One duration for each melody note, so both lists must keep the same length. The nine add up
    // to 8.4 s, which from 0.6 s takes the tune to 9 s of the 10 s clip.
    const double step[] = {0.8, 0.6, 0.6, 1.2, 0.8, 0.6, 0.6, 1.4, 1.8};
    double t = 0.6;
    for (std::size_t i = 0; i < melody.size(); ++i) {
        // Held for 95% of its step, so the first note sounds from 0.6 to 1.36 s and the next
        // starts at 1.4 s. Velocities cycle through 60, 66 and 72.
        s.notes.push_back({t, step[i] * 0.95, kLead, melody[i], 60 + static_cast<int>(i % 3) * 6});
        t += step[i];
    }
    s.Arpeggio(kHarp, 0.0, 0.3, 1.5, {A3, E4, A4, C5}, 55);
    s.Arpeggio(kHarp, 4.5, 0.3, 1.5, {G3, D4, G4, A4}, 50);
    return s;
}

// The vibraphone doubles the celesta on the same key, more softly and on its own channel, so each
// has its own volume and release.
Score KeyNote(int key) {
    Score s;
    s.seconds = 1.2;
    s.channels = 1;
    s.parts = {{kBell, gm::kCelesta, 110, 64, 40}, {kShine, gm::kVibraphone, 50, 64, 40}};
    s.Chord(kBell, 0.0, 0.4, {key}, 95);
    s.Chord(kShine, 0.0, 0.4, {key}, 50);
    return s;
}

Score TutorialChime() {
    Score s;
    s.seconds = 1.6;
    s.parts = {{kBell, gm::kGlockenspiel, 100, 64, 70}, {kShine, gm::kVibraphone, 75, 64, 70}};
    s.Arpeggio(kBell, 0.0, 0.12, 0.5, {G5, C6}, 85);
    // Enters together with the second bell note.
    s.Chord(kShine, 0.12, 0.8, {E5, G5, C6}, 60);
    return s;
}

// The variant picks both the figure and the instrument, so it must be 0, 1 or 2.
Score Cheer(int variant) {
    static const std::vector<int> figures[] = {{C5, E5, G5, C6}, {D5, G5, A5, D6}, {E5, G5, C6, E6}};
    static const int programs[] = {gm::kVibraphone, gm::kMarimba, gm::kCelesta};
    Score s;
    s.seconds = 1.4;
    s.channels = 1;
    s.parts = {{kBell, programs[variant], 110, 64, 50}, {kHarp, gm::kHarp, 80, 64, 50}};
    s.Arpeggio(kBell, 0.0, 0.07, 0.45, figures[variant], 95);
    // Lands on the figure's fourth note, at 3 * 0.07 = 0.21 s. Variant 0 plays C4 (72 - 12 = 60)
    // and C6.
    s.Chord(kHarp, 0.21, 0.8, {figures[variant].front() - 12, figures[variant].back()}, 70);
    return s;
}

// A menu chord sounds at full strength for about 9 s, so the menu's
// TimeBetweenChords may be up to 9 s: its own fade over the last 1.5 s then
// ends before the clip's does.
Score MenuChord(const std::vector<int>& keys, bool high) {
    Score s;
    s.seconds = 10.0;
    s.parts = {{kPad, high ? gm::kHaloPad : gm::kWarmPad, 100, 64, 80},
               {kStr, gm::kSlowStrings, 75, 50, 80},
               {kBell, gm::kMusicBox, 60, 80, 100}};
    // The pad plays in both kinds of chord; of the other two parts, a high chord uses only the
    // music box and a base chord only the strings.
    s.Chord(kPad, 0.0, 8.8, keys, 68);
    if (high) {
        s.Arpeggio(kBell, 0.4, 1.1, 0.8, keys, 50);
    } else {
        // Takes the last key as the top one, so the keys must be listed low to high and not be
        // empty. For a chord topped by B3 (59) this plays 47.
        s.Chord(kStr, 0.5, 8.3, {keys.back() - 12}, 55); // the top note an octave down
    }
    return s;
}

// Renders nothing yet: the returned function owns its score and plays it when called with a
// context, so a recipe can outlive the code that built it.
std::function<Signal(const RenderContext&, std::string&)> Rendered(Score score, double fadeOut) {
    return [score = std::move(score), fadeOut](const RenderContext& context, std::string& error) {
        if (!context.music) {
            error = "music needs a soundfont";
            return Signal{};
        }
        Signal s = context.music->Render(score, error);
        // An empty signal means Render failed and has set the error, so there is nothing to fade.
        if (!s.samples.empty()) FadeEdges(s, 0.0, fadeOut);
        return s;
    };
}

ClipRecipe Music(std::string name, std::string file, std::string family, Score score, double fadeOut,
                 float trimDb = 0.0f) {
    ClipRecipe r;
    r.name = std::move(name);
    r.file = std::move(file);
    r.family = std::move(family);
    r.kind = ClipKind::Music;
    r.channels = score.channels;
    r.seconds = score.seconds;
    r.trimDb = trimDb;
    // Moves the score away, so this must stay after the lines that read its channels and seconds.
    r.make = Rendered(std::move(score), fadeOut);
    return r;
}

} // namespace

const std::vector<std::vector<int>>& StageChords(int stage) {
    // Built on the first call and kept, so the returned reference stays valid. Chords keep the
    // order they have in Stage.
    static const auto table = [] {
        std::vector<std::vector<std::vector<int>>> stages(3);
        for (int s = 1; s <= 3; ++s)
            for (const StageChord& chord : Stage(s)) stages[static_cast<std::size_t>(s - 1)].push_back(Keys(chord));
        return stages;
    }();
    // Out-of-range stages get the nearest one: 0 gives stage one and 7 gives stage three.
    return table[static_cast<std::size_t>(std::clamp(stage, 1, 3) - 1)];
}

const std::vector<std::vector<int>>& MenuChords(bool high) {
    // G major pentatonic (G A B D E); base chords low and open, high chords up top.
    static const std::vector<std::vector<int>> base = {{G1, G2, D3, B3}, {E2, B2, G3, D4}, {D2, A2, E3, B3}};
    static const std::vector<std::vector<int>> highChords = {{B4, D5, G5}, {G4, B4, E5}, {D5, E5, A5}};
    return high ? highChords : base;
}

const std::vector<int>& KeyNotes() {
    // The position sets the clip's number: C5 is clip_key_1 and E6 is clip_key_8. Reordering the
    // list changes which note a clip name plays.
    static const std::vector<int> keys = {C5, D5, E5, G5, A5, C6, D6, E6};
    return keys;
}

// Builds the recipes only; no soundfont is needed until a recipe's make is called. Clip names and
// file paths come from the same number, so they stay in step.
std::vector<ClipRecipe> MusicClips() {
    std::vector<ClipRecipe> clips;
    for (int stage = 1; stage <= 3; ++stage) {
        const auto& chords = Stage(stage);
        for (std::size_t i = 0; i < chords.size(); ++i) {
            // Numbers count from 1, so the third chord of stage two is clip_music_stage2_3 in
            // music/stage2_3.ogg.
            const std::string id = std::to_string(stage) + "_" + std::to_string(i + 1);
            clips.push_back(Music("clip_music_stage" + id, "music/stage" + id + ".ogg",
                                  "stage " + std::to_string(stage) + " chords", StageScore(chords[i]), 1.0));
        }
    }
    clips.push_back(Music("clip_start_scene", "music/start.ogg", "stingers", StartStinger(), 0.6));
    clips.push_back(Music("clip_midpoint_music", "music/midpoint.ogg", "stingers", MidpointStinger(), 0.8));
    clips.push_back(Music("clip_completion_music", "music/completion.ogg", "stingers", CompletionStinger(), 1.0));
    clips.push_back(Music("clip_portal_music", "music/portal_theme.ogg", "portal theme", PortalTheme(), 1.5));
    for (std::size_t i = 0; i < KeyNotes().size(); ++i)
        clips.push_back(Music("clip_key_" + std::to_string(i + 1), "music/key_" + std::to_string(i + 1) + ".ogg",
                              "keys", KeyNote(KeyNotes()[i]), 0.3, -2.0f));
    clips.push_back(Music("clip_tutorial_step", "music/tutorial_step.ogg", "tutorial", TutorialChime(), 0.4));
    // The bound must match the number of figures and programs in Cheer.
    for (int i = 0; i < 3; ++i)
        clips.push_back(Music("clip_cheer_" + std::to_string(i + 1), "music/cheer_" + std::to_string(i + 1) + ".ogg",
                              "cheers", Cheer(i), 0.3));
    for (bool high : {false, true}) {
        const auto& chords = MenuChords(high);
        for (std::size_t i = 0; i < chords.size(); ++i) {
            const std::string id = std::string(high ? "high_" : "base_") + std::to_string(i + 1);
            clips.push_back(Music("clip_menu_" + id, "music/menu_" + id + ".ogg",
                                  high ? "menu high chords" : "menu base chords", MenuChord(chords[i], high), 1.0,
                                  high ? -2.0f : 0.0f));
        }
    }
    return clips;
}

} // namespace tools::audio
