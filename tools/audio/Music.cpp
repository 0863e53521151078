/*
 * Turns a Score into samples with a FluidSynth synthesizer that lives only for one Render call.
 * The MusicRenderer constructor tests the soundfont and keeps any problem in m_error, which Render
 * hands back before it makes a synthesizer. Render then sets up the parts, turns the notes into a
 * sorted list of key presses and releases, and writes audio in short runs between them.
 * FluidSynth's panic and error messages land in one string shared by the whole process, and Render
 * adds it to some of its own errors.
 */
#include "tools/audio/Music.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tools::audio {
namespace {

// FluidSynth reports through a global log; keep its chatter out of the
// tool's output and hand its errors to the caller.
std::string& LastSynthError() {
    static std::string text;
    return text;
}

void KeepError(int, const char* message, void*) { LastSynthError() = message ? message : ""; }

// FluidSynth's log handlers are global, so they are installed once, however many renderers are
// made. A null handler drops the messages of that level.
void QuietSynthLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR}) fluid_set_log_function(level, KeepError, nullptr);
        for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    });
}

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    // Each early return in Render frees what exists so far. The synthesizer goes first because it
    // still uses its settings.
    ~Synth() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

struct Event {
    std::size_t frame;
    bool on;
    int channel, key, velocity;
};

} // namespace

void Score::Chord(int channel, double start, double length, const std::vector<int>& keys, int velocity) {
    for (int key : keys) notes.push_back({start, length, channel, key, velocity});
}

void Score::Arpeggio(int channel, double start, double step, double length, const std::vector<int>& keys,
                     int velocity) {
    // Five keys with start 0, step 0.11 and length 1.2 start at 0 to 0.44, and the last is
    // released at 1.64; notes overlap when length exceeds step.
    for (std::size_t i = 0; i < keys.size(); ++i)
        notes.push_back({start + step * static_cast<double>(i), length, channel, keys[i], velocity});
}

MusicRenderer::MusicRenderer(std::filesystem::path soundfont) : m_soundfont(std::move(soundfont)) {
    QuietSynthLog();
    // With an error_code, a failed file lookup counts as a missing file instead of throwing.
    std::error_code ec;
    if (m_soundfont.empty())
        m_error = "no soundfont: install timgm6mb-soundfont (scripts/setup.sh) or name one with --soundfont";
    else if (!std::filesystem::is_regular_file(m_soundfont, ec))
        m_error = "soundfont " + m_soundfont.generic_string() + " is missing";
    else if (!fluid_is_soundfont(m_soundfont.c_str()))
        m_error = "soundfont " + m_soundfont.generic_string() + " is not a SoundFont 2 file";
}

MusicRenderer::~MusicRenderer() = default;

Signal MusicRenderer::Render(const Score& score, std::string& error) const {
    if (!Ok()) {
        error = m_error;
        return {};
    }
    Synth s;
    s.settings = new_fluid_settings();
    if (!s.settings) {
        error = "FluidSynth settings could not be made";
        return {};
    }
    // The synthesizer takes its sample rate and voice limit when it is made, so these come before
    // new_fluid_synth. The rate must match the one frameAt uses, or notes would fall at the wrong
    // times.
    fluid_settings_setnum(s.settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(s.settings, "synth.gain", 0.4);
    fluid_settings_setint(s.settings, "synth.reverb.active", 1);
    fluid_settings_setint(s.settings, "synth.chorus.active", 1);
    fluid_settings_setint(s.settings, "synth.cpu-cores", 1);
    fluid_settings_setint(s.settings, "synth.polyphony", 128);
    s.synth = new_fluid_synth(s.settings);
    if (!s.synth) {
        error = "FluidSynth could not start: " + LastSynthError();
        return {};
    }
    // Must precede the program changes below, which look up their presets in the loaded font.
    if (fluid_synth_sfload(s.synth, m_soundfont.c_str(), 1) == FLUID_FAILED) {
        error = "soundfont " + m_soundfont.generic_string() + " does not load: " + LastSynthError();
        return {};
    }
    // Group -1 applies the value to all effect groups.
    fluid_synth_set_reverb_group_roomsize(s.synth, -1, 0.7);
    fluid_synth_set_reverb_group_damp(s.synth, -1, 0.4);
    fluid_synth_set_reverb_group_width(s.synth, -1, 0.9);
    fluid_synth_set_reverb_group_level(s.synth, -1, 0.6);
    for (const Part& part : score.parts) {
        if (part.channel < 0 || part.channel > 15 || part.channel == 9) {
            error = "a part is on MIDI channel " + std::to_string(part.channel) + " (0 to 15, not the drums' 9)";
            return {};
        }
        if (fluid_synth_program_change(s.synth, part.channel, part.program) != FLUID_OK ||
            !fluid_synth_get_channel_preset(s.synth, part.channel)) {
            error = "soundfont " + m_soundfont.generic_string() + " has no General MIDI program " +
                    std::to_string(part.program);
            return {};
        }
        fluid_synth_cc(s.synth, part.channel, 7, part.volume);
        fluid_synth_cc(s.synth, part.channel, 10, part.pan);
        fluid_synth_cc(s.synth, part.channel, 91, part.reverb);
        // Controller 93 is the chorus send, the same for each part.
        fluid_synth_cc(s.synth, part.channel, 93, 20);
    }

    std::vector<Event> events;
    auto frameAt = [](double seconds) {
        // Negative times become frame 0; cast to an unsigned type, they would not be valid frames.
        return static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * kSampleRate));
    };
    for (const Note& n : score.notes) {
        // A MIDI note-on with velocity 0 means a release, so the lowest attack is 1.
        events.push_back({frameAt(n.start), true, n.channel, n.key, std::clamp(n.velocity, 1, 127)});
        events.push_back({frameAt(n.start + n.length), false, n.channel, n.key, 0});
    }
    // Releases before attacks at the same frame, so a repeated key sounds again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });

    // Events at or after this frame are never sent, so the clip's end cuts notes still sounding.
    const std::size_t frames = frameAt(score.seconds);
    std::vector<float> left(frames), right(frames);
    constexpr std::size_t kBlock = 64;
    std::size_t next = 0;
    for (std::size_t at = 0; at < frames;) {
        while (next < events.size() && events[next].frame <= at) {
            const Event& e = events[next++];
            if (e.on)
                fluid_synth_noteon(s.synth, e.channel, e.key, e.velocity);
            else
                fluid_synth_noteoff(s.synth, e.channel, e.key);
        }
        std::size_t count = std::min(kBlock, frames - at);
        // A run stops at the next event, so notes need not start on a multiple of 64. From frame 0
        // with an event at 100, the runs are 64 and 36 frames, then the event is sent.
        if (next < events.size()) count = std::min(count, std::max<std::size_t>(1, events[next].frame - at));
        if (fluid_synth_write_float(s.synth, static_cast<int>(count), left.data() + at, 0, 1, right.data() + at, 0,
                                    1) != FLUID_OK) {
            error = "FluidSynth failed while rendering: " + LastSynthError();
            return {};
        }
        at += count;
    }

    Signal out = Signal::Silence(score.channels, score.seconds);
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        // The synthesizer wrote two channels in either case. Averaging 0.6 and 0.2 gives 0.4, so
        // mono is never louder than the louder side.
        if (out.channels == 1) {
            out.At(i, 0) = 0.5f * (left[i] + right[i]);
        } else {
            out.At(i, 0) = left[i];
            out.At(i, 1) = right[i];
        }
    }
    return out;
}

std::filesystem::path DefaultSoundfont() {
    std::error_code ec;
    for (const char* candidate : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/TimGM6mb.sf2"})
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    // The constructor turns an empty path into its "no soundfont" error.
    return {};
}

} // namespace tools::audio
