#pragma once
// Music clips as scores rendered offline by FluidSynth from a General MIDI
// soundfont: no audio driver, no real time, the same samples every run.
#include "tools/audio/Dsp.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tools::audio {

// General MIDI programs the scores use (0-based).
namespace gm {
inline constexpr int kCelesta = 8, kGlockenspiel = 9, kMusicBox = 10, kVibraphone = 11, kMarimba = 12,
                     kTubularBells = 14, kAcousticBass = 32, kHarp = 46, kStrings = 48, kSlowStrings = 49, kChoir = 52,
                     kFlute = 73, kNewAgePad = 88, kWarmPad = 89, kChoirPad = 91, kHaloPad = 94;
}

// One instrument on a MIDI channel (never 9, the drum channel).
struct Part {
    int channel = 0;
    int program = 0;
    int volume = 100; // controller 7
    int pan = 64;     // controller 10: 0 left, 64 centre, 127 right
    int reverb = 60;  // controller 91
};

struct Note {
    double start = 0;  // seconds
    double length = 1; // seconds until the key is released
    int channel = 0;
    int key = 60; // MIDI key, 60 = middle C
    int velocity = 90;
};

struct Score {
    double seconds = 1;
    int channels = 2; // mono scores are the two channels averaged
    std::vector<Part> parts;
    std::vector<Note> notes;

    // Adds every key of `keys` at once.
    void Chord(int channel, double start, double length, const std::vector<int>& keys, int velocity);
    // Adds `keys` one after another, `step` seconds apart, each held `length`.
    void Arpeggio(int channel, double start, double step, double length, const std::vector<int>& keys, int velocity);
};

// Renders scores with one soundfont. Loading checks that the file is there
// and is a soundfont; each Render starts a fresh synthesizer, so a clip
// never depends on the clips rendered before it.
class MusicRenderer {
public:
    explicit MusicRenderer(std::filesystem::path soundfont);
    ~MusicRenderer();
    MusicRenderer(const MusicRenderer&) = delete;
    MusicRenderer& operator=(const MusicRenderer&) = delete;

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const std::filesystem::path& Soundfont() const { return m_soundfont; }

    // The rendered score, or an empty signal with `error` set.
    Signal Render(const Score& score, std::string& error) const;

private:
    std::filesystem::path m_soundfont;
    std::string m_error;
};

// The General MIDI soundfont the committed music was rendered with, looked up
// where Debian's timgm6mb-soundfont installs it. Empty when not installed.
std::filesystem::path DefaultSoundfont();

} // namespace tools::audio
