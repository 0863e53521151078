// The game's effects, synthesised: menu and grab sounds, whooshes, the zoom
// hum, the portal, the puzzle's bubbles, lines, touches and warnings, and
// fireworks. All are mono, heard from the object that plays them.
#include "tools/audio/Clips.h"

#include <cmath>
#include <string>

namespace tools::audio {
namespace {

// A mono clip of `seconds`, sample by sample from f(t) (t in seconds).
template <class F>
Signal Mono(double seconds, F&& f) {
    Signal s = Signal::Silence(1, seconds);
    for (std::size_t i = 0; i < s.Frames(); ++i) s.samples[i] = f(static_cast<double>(i) / kSampleRate);
    return s;
}

double Lerp(double a, double b, double x) { return a + (b - a) * x; }

// A glide from `from` to `to` Hz over `time` seconds, eased, then held.
double Glide(double t, double from, double to, double time) { return Lerp(from, to, Smoothstep(t / time)); }

Signal MenuOpen(bool opening) {
    FmVoice a, b;
    return Mono(0.3, [&, opening](double t) {
        const double f = opening ? Glide(t, 520, 780, 0.12) : Glide(t, 780, 520, 0.12);
        const double index = 1.2 * AttackDecay(t, 0.004, 0.05);
        const float second = t > 0.06 ? b.Next(f * 1.5, 2.0, index * 0.6) * AttackDecay(t - 0.06, 0.004, 0.07) : 0;
        return 0.6f * a.Next(f, 2.0, index) * AttackDecay(t, 0.004, 0.08) + 0.4f * second;
    });
}

Signal MenuSelection() {
    Rng rng(11);
    SvFilter click;
    return Mono(0.09, [&](double t) {
        const float tone = static_cast<float>(std::sin(2 * kPi * 1760 * t)) * AttackDecay(t, 0.001, 0.018);
        return 0.8f * tone + 0.3f * click.Band(rng.Bipolar(), 4200, 3) * AttackDecay(t, 0.0005, 0.003);
    });
}

Signal MenuInteraction() {
    FmVoice a, b;
    return Mono(0.26, [&](double t) {
        const float first = a.Next(880, 1.0, 0.8 * AttackDecay(t, 0.002, 0.04)) * AttackDecay(t, 0.003, 0.05);
        const float second =
            t > 0.06 ? b.Next(1320, 1.0, 0.8 * AttackDecay(t - 0.06, 0.002, 0.05)) * AttackDecay(t - 0.06, 0.003, 0.07)
                     : 0;
        return 0.55f * first + 0.55f * second;
    });
}

Signal ObjectSelection() {
    FmVoice v;
    return Mono(0.2, [&](double t) {
        return v.Next(Glide(t, 520, 780, 0.04), 3.0, 0.5 * AttackDecay(t, 0.002, 0.03)) * AttackDecay(t, 0.003, 0.05);
    });
}

Signal ObjectGrab() {
    Rng rng(12);
    SvFilter body;
    double phase = 0;
    return Mono(0.24, [&](double t) {
        phase += 2 * kPi * Glide(t, 190, 110, 0.08) / kSampleRate;
        const float thump = static_cast<float>(std::sin(phase)) * AttackDecay(t, 0.002, 0.06);
        return 0.8f * thump + 0.5f * body.Low(rng.Bipolar(), 900) * AttackDecay(t, 0.001, 0.025);
    });
}

// Noise through a band that sweeps up and back down, as air rushing past.
Signal Whoosh(double seconds, double low, double high, std::uint64_t seed) {
    PinkNoise noise(seed);
    SvFilter band;
    return Mono(seconds, [&, seconds](double t) {
        const double x = t / seconds;
        const double bell = std::sin(kPi * std::pow(x, 0.7));
        const float cutoff = static_cast<float>(low + (high - low) * bell);
        return 3.0f * band.Band(noise.Next(), cutoff, 1.4f) * static_cast<float>(bell * bell);
    });
}

Signal CreateLine() {
    FmVoice v;
    return Mono(0.16, [&](double t) {
        return v.Next(Glide(t, 420, 1200, 0.1), 2.0, 1.5 * AttackDecay(t, 0.002, 0.06)) *
               AttackRelease(t, 0.004, 0.06, 0.16);
    });
}

// The zoom hum: partials that each complete a whole number of cycles in the
// loop, so it repeats without a seam; a pair a half hertz apart beats once
// per second. The hiss is crossfaded into the head.
Signal ScalingHum() {
    constexpr double kLoop = 2.0, kOverlap = 0.5;
    PinkNoise noise(13);
    SvFilter hiss;
    Signal raw = Mono(kLoop + kOverlap, [&](double t) {
        const double hum = 0.5 * std::sin(2 * kPi * 110 * t) + 0.1 * std::sin(2 * kPi * 110.5 * t) +
                           0.25 * std::sin(2 * kPi * 165 * t) + 0.12 * std::sin(2 * kPi * 220.5 * t) +
                           0.08 * std::sin(2 * kPi * 330 * t) + 0.04 * std::sin(2 * kPi * 440.5 * t);
        const double swell = 1.0 + 0.08 * std::sin(2 * kPi * 0.5 * t);
        return static_cast<float>(hum * swell) + 0.15f * hiss.Band(noise.Next(), 1200, 0.8f);
    });
    return MakeLoop(raw, kLoop, kOverlap, false);
}

// The portal: an FM swirl whose pitch and brightness rise as it opens (or
// fall as it closes), over a resonant noise sweep.
Signal Portal(bool opening) {
    constexpr double kLength = 3.0;
    FmVoice swirl, shine;
    PinkNoise noise(opening ? 14 : 15);
    SvFilter band;
    return Mono(kLength, [&, opening](double t) {
        const double x = t / kLength;
        const double rise = opening ? Smoothstep(x / 0.8) : 1.0 - Smoothstep(x / 0.9);
        const double f = Lerp(110, 220, rise);
        const double index = Lerp(0.4, 2.5, rise);
        const double wobble = 1.0 + 0.03 * std::sin(2 * kPi * 5.5 * t);
        const float level = opening ? AttackRelease(t, 1.4, 0.8, kLength) : AttackRelease(t, 0.15, 1.6, kLength);
        const float body = swirl.Next(f * wobble, 1.5, index);
        const float air = band.Band(noise.Next(), static_cast<float>(Lerp(300, 3500, rise)), 3.0f);
        const float glint = shine.Next(f * 4.0, 1.0, 0.3) * static_cast<float>(rise * rise) * 0.2f;
        return level * (0.5f * body + 1.5f * air + glint);
    });
}

Signal PortalCrossing() {
    constexpr double kLength = 1.2;
    PinkNoise noise(16);
    SvFilter band;
    FmVoice bell;
    return Mono(kLength, [&](double t) {
        const double x = t / kLength;
        const float cutoff = static_cast<float>(Lerp(4500, 350, std::sqrt(x)));
        const float rush = 3.0f * band.Band(noise.Next(), cutoff, 1.2f) * AttackRelease(t, 0.08, 0.9, kLength);
        const float ring = bell.Next(1180, 3.5, 1.2 * AttackDecay(t, 0.01, 0.2)) * AttackDecay(t, 0.01, 0.35);
        return rush + 0.35f * ring;
    });
}

// A line drawn to a vertex that has all its connections: a dull, wooden knock.
Signal ConnectingToZero() {
    FmVoice v;
    return Mono(0.3, [&](double t) {
        const float knock = v.Next(Glide(t, 240, 190, 0.05), 1.41, 2.0 * AttackDecay(t, 0.001, 0.02));
        return knock * AttackDecay(t, 0.002, 0.07);
    });
}

// A bubble: a sine whose pitch rises as it shrinks, dying away fast.
Signal Bubble(double base, double seconds) {
    double phase = 0;
    return Mono(seconds, [&, base](double t) {
        phase += 2 * kPi * base * (1.0 + 6.0 * t) / kSampleRate;
        return static_cast<float>(std::sin(phase)) * AttackDecay(t, 0.002, 0.03);
    });
}

// The end of a drawn line: a short FM pluck on a note of C major.
Signal LineCreation(double freq) {
    FmVoice v;
    return Mono(0.24, [&, freq](double t) {
        return v.Next(freq, 2.0, 3.0 * AttackDecay(t, 0.001, 0.03)) * AttackDecay(t, 0.002, 0.07);
    });
}

// A controller touching a vertex: a small glassy tick.
Signal TouchVertex(double freq) {
    FmVoice v;
    return Mono(0.12, [&, freq](double t) {
        return v.Next(freq, 2.76, 0.7 * AttackDecay(t, 0.0005, 0.01)) * AttackDecay(t, 0.001, 0.025);
    });
}

// A refused action: two soft falling notes, a fourth apart, warm rather than
// harsh. Played at pitches from 0.2 to 1.5, so the notes sit high enough
// (the lower one near 500 Hz) to stay a tone at a fifth of their pitch.
Signal Warning(double first, double second) {
    FmVoice v;
    SvFilter soften;
    return Mono(0.34, [&, first, second](double t) {
        const bool late = t >= 0.13;
        const double f = late ? second : first;
        const double local = late ? t - 0.13 : t;
        const float env = AttackDecay(local, 0.008, late ? 0.08 : 0.05) * (late ? 1.0f : 0.8f);
        return soften.Low(v.Next(f, 1.0, 0.7), 2500) * env;
    });
}

// One firework: the burst's thump, a noise blast and crackles that thin out.
Signal Firework(double seconds, std::uint64_t seed) {
    Rng rng(seed);
    PinkNoise noise(seed + 1);
    SvFilter blast, crackleBand;
    double phase = 0, crackleLevel = 0;
    return Mono(seconds, [&, seconds](double t) {
        phase += 2 * kPi * Glide(t, 95, 45, 0.2) / kSampleRate;
        const float thump = static_cast<float>(std::sin(phase)) * AttackDecay(t, 0.003, 0.12);
        const float burst =
            2.0f * blast.Low(noise.Next(), static_cast<float>(Glide(t, 2500, 600, 0.4))) * AttackDecay(t, 0.002, 0.25);
        const double density = 400.0 * std::exp(-t / (seconds * 0.35)) * (t > 0.05 ? 1.0 : 0.0);
        if (rng.Uniform() < density / kSampleRate) crackleLevel = rng.Range(0.4, 1.0);
        crackleLevel *= 0.992;
        const float crackle =
            crackleBand.Band(rng.Bipolar(), static_cast<float>(rng.Range(2500, 6000)), 1.5f) * crackleLevel;
        const float tail = AttackRelease(t, 0.0, seconds * 0.4, seconds);
        return tail * (0.8f * thump + burst + 1.2f * crackle);
    });
}

ClipRecipe Effect(std::string name, std::string file, std::string family, double seconds, std::function<Signal()> make,
                  float trimDb = 0.0f, bool loop = false) {
    ClipRecipe r;
    r.name = std::move(name);
    r.file = "effects/" + std::move(file);
    r.family = std::move(family);
    r.kind = ClipKind::Effect;
    r.channels = 1;
    r.seconds = seconds;
    r.loop = loop;
    r.trimDb = trimDb;
    r.make = [make = std::move(make)](const RenderContext&, std::string&) { return make(); };
    return r;
}

} // namespace

std::vector<ClipRecipe> EffectClips() {
    std::vector<ClipRecipe> clips = {
        Effect(
            "clip_open_menu", "open_menu.ogg", "menu", 0.3, [] { return MenuOpen(true); }, -2),
        Effect(
            "clip_close_menu", "close_menu.ogg", "menu", 0.3, [] { return MenuOpen(false); }, -2),
        Effect("clip_menu_selection", "menu_selection.ogg", "menu", 0.09, MenuSelection, -5),
        Effect("clip_menu_interaction", "menu_interaction.ogg", "menu", 0.26, MenuInteraction, -2),
        Effect("clip_object_selection", "object_selection.ogg", "grab", 0.2, ObjectSelection, -3),
        Effect("clip_object_grab", "object_grab.ogg", "grab", 0.24, ObjectGrab, -2),
        Effect(
            "clip_whoosh_small", "whoosh_small.ogg", "whooshes", 0.4, [] { return Whoosh(0.4, 700, 3200, 21); }, -4),
        Effect(
            "clip_whoosh_big", "whoosh_big.ogg", "whooshes", 0.8, [] { return Whoosh(0.8, 300, 2200, 22); }, -2),
        Effect("clip_create_line", "create_line.ogg", "lines", 0.16, CreateLine, -4),
        Effect("clip_scaling_hum", "scaling_hum.ogg", "zoom hum", 2.0, ScalingHum, -4, true),
        Effect("clip_open_portal", "open_portal.ogg", "portal", 3.0, [] { return Portal(true); }),
        Effect("clip_close_portal", "close_portal.ogg", "portal", 3.0, [] { return Portal(false); }),
        Effect("clip_portal_crossing", "portal_crossing.ogg", "portal", 1.2, PortalCrossing),
        Effect("clip_connecting_to_zero", "connecting_to_zero.ogg", "warnings", 0.3, ConnectingToZero, -3),
    };
    const double bubbles[] = {520, 640, 780, 950};
    for (int i = 0; i < 4; ++i) {
        const double seconds = 0.12 + 0.01 * i;
        clips.push_back(Effect(
            "clip_bubble_" + std::to_string(i + 1), "bubble_" + std::to_string(i + 1) + ".ogg", "bubbles", seconds,
            [base = bubbles[i], seconds] { return Bubble(base, seconds); }, -4));
    }
    const double touches[] = {2093, 2637, 3136};
    for (int i = 0; i < 3; ++i)
        clips.push_back(Effect(
            "clip_touch_vertex_" + std::to_string(i + 1), "touch_vertex_" + std::to_string(i + 1) + ".ogg",
            "vertex touches", 0.12, [f = touches[i]] { return TouchVertex(f); }, -8));
    const double plucks[] = {523.25, 659.25, 783.99};
    for (int i = 0; i < 3; ++i)
        clips.push_back(Effect(
            "clip_line_creation_" + std::to_string(i + 1), "line_creation_" + std::to_string(i + 1) + ".ogg", "lines",
            0.24, [f = plucks[i]] { return LineCreation(f); }, -4));
    const double warnings[][2] = {{700, 525}, {660, 495}, {740, 555}};
    for (int i = 0; i < 3; ++i)
        clips.push_back(Effect(
            "clip_warning_" + std::to_string(i + 1), "warning_" + std::to_string(i + 1) + ".ogg", "warnings", 0.34,
            [a = warnings[i][0], b = warnings[i][1]] { return Warning(a, b); }, -3));
    const double fireworks[] = {1.3, 1.6, 1.9};
    for (int i = 0; i < 3; ++i)
        clips.push_back(Effect(
            "clip_firework_" + std::to_string(i + 1), "firework_" + std::to_string(i + 1) + ".ogg", "fireworks",
            fireworks[i], [s = fireworks[i], i] { return Firework(s, 31 + 2 * static_cast<std::uint64_t>(i)); }, -4));
    return clips;
}

} // namespace tools::audio
