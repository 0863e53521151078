// The ambience of each world, heard through the portal, and the park of the
// credits: stereo loops of 20 to 30 seconds, made of noise beds (wind, water,
// traffic) and scattered events (birds, bubbles, passing cars). Each is
// rendered a little longer than its loop and the overhang faded into the
// head, so it repeats with no seam.
#include "tools/audio/Clips.h"

#include <cmath>
#include <string>

namespace tools::audio {
namespace {

// Seconds rendered beyond the loop length and handed to MakeLoop as its overlap. A 20 second clip
// is built as a 22 second take.
constexpr double kOverlap = 2.0;

// Rounds to the nearest frame instead of cutting down. The result is unsigned, so seconds must not
// be negative.
std::size_t FrameOf(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kSampleRate)); }

// Wind: pink noise in each ear through a low-pass whose cutoff and level drift in gusts.
void AddWind(Signal& out, std::uint64_t seed, float gain, double brightness) {
    // Each ear gets its own noise, seeded with seed + c, so the two channels differ. A stereo bed
    // therefore uses up two consecutive seeds.
    for (int c = 0; c < out.channels; ++c) {
        PinkNoise noise(seed + static_cast<std::uint64_t>(c));
        SvFilter filter;
        const double shift = 1.7 * c;
        for (std::size_t i = 0; i < out.Frames(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The two sines add at most 0.4 either way, so gust stays between 0.2 and 1.0. The
            // cutoff follows it from 0.72 to 1.2 times brightness: 504 to 840 for a brightness of
            // 700. Stronger gusts are thus both louder and brighter, and shift keeps the ears from
            // swelling together.
            const double gust =
                0.6 + 0.25 * std::sin(2 * kPi * 0.071 * t + shift) + 0.15 * std::sin(2 * kPi * 0.19 * t + 2 * shift);
            const auto cutoff = static_cast<float>(brightness * (0.6 + 0.6 * gust));
            out.At(i, c) += gain * static_cast<float>(gust) * 3.0f * filter.Low(noise.Next(), cutoff, 0.8f);
        }
    }
}

// A low bed: brown noise low-passed, slowly swelling.
void AddRumble(Signal& out, std::uint64_t seed, float gain, float cutoff, double swellRate) {
    for (int c = 0; c < out.channels; ++c) {
        BrownNoise noise(seed + static_cast<std::uint64_t>(c));
        SvFilter filter;
        for (std::size_t i = 0; i < out.Frames(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // Swell moves between 0.6 and 1.0. Adding c offsets the second ear by one radian, and
            // a swellRate of 0.05 gives one swell in 20 seconds.
            const double swell = 0.8 + 0.2 * std::sin(2 * kPi * swellRate * t + c);
            out.At(i, c) += gain * static_cast<float>(swell) * 4.0f * filter.Low(noise.Next(), cutoff, 0.7f);
        }
    }
}

// A bird's call: a run of short rising or falling syllables with a fast trill.
std::vector<float> BirdCall(Rng& rng, double base) {
    std::vector<float> call;
    // A draw below 1 gives two to six syllables. The direction is drawn once, so the whole call
    // either rises or falls.
    const int syllables = 2 + static_cast<int>(rng.Uniform() * 5);
    const bool rising = rng.Uniform() < 0.5;
    FmVoice voice;
    for (int s = 0; s < syllables; ++s) {
        const double length = rng.Range(0.05, 0.12);
        const double pitch = base * rng.Range(0.92, 1.08);
        for (std::size_t i = 0; i < FrameOf(length); ++i) {
            // x runs from 0 to just under 1 across the syllable. A rising one glides from 0.85 to
            // 1.20 times its pitch and a falling one goes the other way. The half-sine level
            // starts at zero and returns close to it, so syllables join the silence without a
            // click.
            const double x = static_cast<double>(i) / static_cast<double>(FrameOf(length));
            const double f = pitch * (rising ? 0.85 + 0.35 * x : 1.2 - 0.35 * x);
            call.push_back(voice.Next(f, 0.5, 0.15) * static_cast<float>(std::sin(kPi * x)));
        }
        // A gap of 30 to 90 ms follows each syllable, the last one included, so the returned
        // buffer ends in silence.
        call.resize(call.size() + FrameOf(rng.Range(0.03, 0.09)), 0.0f);
    }
    return call;
}

void AddBirds(Signal& out, std::uint64_t seed, int count, double low, double high, float gain) {
    // One generator feeds the birds in turn, so raising count leaves the earlier birds as they
    // were, while a change to the number of draws per bird alters those after it.
    Rng rng(seed);
    for (int b = 0; b < count; ++b) {
        const double at = rng.Range(0.0, out.Seconds() - 1.0);
        const double base = rng.Range(low, high);
        const float pan = static_cast<float>(rng.Range(-0.8, 0.8));
        const float level = gain * static_cast<float>(rng.Range(0.4, 1.0));
        MixInto(out, BirdCall(rng, base), FrameOf(at), pan, level);
    }
}

// Rustling leaves: bright noise that comes and goes with the wind.
void AddLeaves(Signal& out, std::uint64_t seed, float gain) {
    for (int c = 0; c < out.channels; ++c) {
        Rng rng(seed + static_cast<std::uint64_t>(c));
        SvFilter filter;
        for (std::size_t i = 0; i < out.Frames(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // Negative values are cut to zero, so the leaves fall silent between gusts; the peak
            // is at most 1.3. Only the slow sine is shifted per ear, which makes the rustle wander
            // between the sides.
            const double gust =
                std::max(0.0, std::sin(2 * kPi * 0.09 * t + 1.3 * c) + 0.3 * std::sin(2 * kPi * 0.23 * t));
            out.At(i, c) += gain * static_cast<float>(gust) * filter.High(rng.Bipolar(), 3500, 0.7f);
        }
    }
}

std::vector<float> Bubble(double base, double seconds) {
    std::vector<float> b(FrameOf(seconds));
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch climbs with time, reaching 1.6 times base after 0.12 s: 400 Hz ends at 640 Hz.
        // The phase is summed step by step because putting the changing frequency straight into
        // sin(2 * kPi * f * t) would make it climb twice as fast.
        phase += 2 * kPi * base * (1.0 + 5.0 * t) / kSampleRate;
        b[i] = static_cast<float>(std::sin(phase)) * AttackDecay(t, 0.003, 0.035);
    }
    return b;
}

void AddBubbleStreams(Signal& out, std::uint64_t seed, int streams, float gain) {
    Rng rng(seed);
    for (int s = 0; s < streams; ++s) {
        // Two seconds are enough for the longest stream: eight bubbles have seven gaps of at most
        // 0.25 s, and with the last bubble of 0.12 s that makes 1.87 s.
        double at = rng.Range(0.0, out.Seconds() - 2.0);
        const float pan = static_cast<float>(rng.Range(-0.7, 0.7));
        const int bubbles = 3 + static_cast<int>(rng.Uniform() * 6);
        for (int b = 0; b < bubbles; ++b) {
            MixInto(out, Bubble(rng.Range(250, 700), 0.12), FrameOf(at), pan,
                    gain * static_cast<float>(rng.Range(0.3, 1.0)));
            at += rng.Range(0.06, 0.25);
        }
    }
}

// A car passing from one side to the other: engine tone and tyre noise.
void AddPassingCar(Signal& out, Rng& rng, float gain) {
    const double length = rng.Range(4.0, 6.0);
    // The start leaves room for the whole pass. The frame check in the loop covers rounding at the
    // very end of the take.
    const double start = rng.Range(0.0, out.Seconds() - length);
    const double dir = rng.Uniform() < 0.5 ? -1.0 : 1.0;
    const double engine = rng.Range(70, 95);
    // Seeding from the caller's generator gives each car its own tyre noise while the take stays
    // repeatable.
    PinkNoise noise(rng.Next());
    SvFilter tyres;
    double phase = 0;
    const std::size_t first = FrameOf(start);
    for (std::size_t i = 0; i < FrameOf(length) && first + i < out.Frames(); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(FrameOf(length));
        // Closeness is zero at both ends and 1 halfway. Cubing keeps the car faint for longer: a
        // quarter of the way in it is about 0.35. It sets the level and also opens the tyre band
        // from 500 to 1000.
        const double near = std::pow(std::sin(kPi * x), 3.0);
        // The pitch factor falls from 1.06 to 0.94 between x = 0.4 and 0.6, centred on the moment
        // the car is nearest. An 80 Hz engine goes from 84.8 to 75.2 Hz.
        const double doppler = 1.06 - 0.12 * Smoothstep((x - 0.4) / 0.2);
        phase += 2 * kPi * engine * doppler / kSampleRate;
        const double tone = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
        const float body = 0.15f * static_cast<float>(tone) +
                           4.0f * tyres.Band(noise.Next(), static_cast<float>(500 + 500 * near), 0.9f);
        const double pan = dir * (2 * x - 1) * 0.8;
        // Maps pan from -1..1 to an angle of 0..90 degrees. As the squares of cosine and sine add
        // to 1, the power stays even while the car crosses; in the centre both ears get about
        // 0.71.
        const double angle = (pan + 1.0) * kPi / 4.0;
        const float level = gain * static_cast<float>(near);
        // Channels 0 and 1 are written directly, so the take must be stereo.
        out.At(first + i, 0) += level * body * static_cast<float>(std::cos(angle));
        out.At(first + i, 1) += level * body * static_cast<float>(std::sin(angle));
    }
}

// Water lapping at a shore: low-passed noise in slow, uneven waves.
void AddLapping(Signal& out, std::uint64_t seed, float gain) {
    Rng rng(seed);
    // Waves start 0.8 to 1.8 s apart and last 1.2 to 2.2 s, so neighbours often overlap. One that
    // starts near the end can reach past the take when it is handed to MixInto.
    for (double at = 0.0; at < out.Seconds(); at += rng.Range(0.8, 1.8)) {
        const double length = rng.Range(1.2, 2.2);
        const float pan = static_cast<float>(rng.Range(-0.5, 0.5));
        PinkNoise noise(rng.Next());
        SvFilter filter;
        std::vector<float> wave(FrameOf(length));
        for (std::size_t i = 0; i < wave.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The envelope is squared for the level but used as it is for the cutoff, which opens
            // from 350 to 850 as the wave swells.
            const float env = AttackRelease(t, 0.35, length - 0.35, length);
            wave[i] = env * env * 4.0f * filter.Low(noise.Next(), static_cast<float>(350 + 500 * env), 0.9f);
        }
        MixInto(out, wave, FrameOf(at), pan, gain * static_cast<float>(rng.Range(0.6, 1.0)));
    }
}

// A far-off water bird: a long gliding call.
void AddWaterBird(Signal& out, std::uint64_t seed, int calls, float gain) {
    Rng rng(seed);
    for (int c = 0; c < calls; ++c) {
        const double length = rng.Range(0.6, 0.9);
        std::vector<float> call(FrameOf(length));
        FmVoice voice;
        const double base = rng.Range(600, 760);
        for (std::size_t i = 0; i < call.size(); ++i) {
            const double x = static_cast<double>(i) / static_cast<double>(call.size());
            // The call rises by 40 percent over its first 40 percent, 700 Hz to 980 Hz, and then
            // holds. The vibrato counts against x and not seconds, so a call has six wobbles
            // whatever its length.
            const double f = base * (1.0 + 0.4 * Smoothstep(x / 0.4)) * (1.0 + 0.01 * std::sin(2 * kPi * 6 * x));
            call[i] = voice.Next(f, 1.0, 0.4) * static_cast<float>(std::sin(kPi * x));
        }
        // Calls last at most 0.9 s, so starting a second or more before the end lets them finish
        // inside the take.
        MixInto(out, call, FrameOf(rng.Range(0.0, out.Seconds() - 1.0)), static_cast<float>(rng.Range(-0.6, 0.6)),
                gain);
    }
}

// Insects in the grass: a high pulse train, very quiet.
void AddCrickets(Signal& out, std::uint64_t seed, float gain) {
    Rng rng(seed);
    const double f = rng.Range(4200, 4800), rate = rng.Range(25, 35), pan = rng.Range(-0.5, 0.5);
    const double angle = (pan + 1.0) * kPi / 4.0;
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The gate follows a 2.5 s cycle and is open for about 40 percent of it, roughly one
        // second of chirping at a time.
        const double chirping = std::max(0.0, std::sin(2 * kPi * 0.4 * t)) > 0.3 ? 1.0 : 0.0;
        // Keeping the positive half of the sine and raising it to the fourth power leaves narrow,
        // separate pulses, 25 to 35 a second.
        const double pulse = std::pow(std::max(0.0, std::sin(2 * kPi * rate * t)), 4.0);
        const auto v = static_cast<float>(gain * chirping * pulse * std::sin(2 * kPi * f * t));
        out.At(i, 0) += v * static_cast<float>(std::cos(angle));
        out.At(i, 1) += v * static_cast<float>(std::sin(angle));
    }
}

// Every voice of an ambience writes into the long take; the loop is cut from it.
template <class F>
ClipRecipe Ambience(std::string name, std::string file, double seconds, F build, float trimDb = 0.0f) {
    ClipRecipe r;
    r.name = std::move(name);
    r.file = "ambience/" + std::move(file);
    r.family = "ambience";
    r.kind = ClipKind::Ambience;
    r.channels = 2;
    r.seconds = seconds;
    r.loop = true;
    // Stored on the recipe only; the gains used by build are not changed by it.
    r.trimDb = trimDb;
    // Captures by value because the recipe outlives this call. The render context and error string
    // go unused, so an ambience needs no soundfont.
    r.make = [seconds, build](const RenderContext&, std::string&) {
        // The voices see the longer take, so s.Seconds() includes the overlap and events may fall
        // in the part that is folded into the head.
        Signal take = Signal::Silence(2, seconds + kOverlap);
        build(take);
        return MakeLoop(take, seconds, kOverlap);
    };
    return r;
}

} // namespace

// Seeds are distinct across the table and spaced by two, since the noise beds also take seed + 1.
// Keep that spacing when adding a voice, or two beds may share the same noise.
std::vector<ClipRecipe> AmbienceClips() {
    return {
        Ambience("clip_ambience_city", "city.ogg", 20.0,
                 [](Signal& s) {
                     AddRumble(s, 101, 0.5f, 220, 0.05);
                     AddWind(s, 103, 0.12f, 700);
                     // The four cars share one generator. Making a new one with the same seed
                     // inside the loop would stack four identical cars.
                     Rng cars(105);
                     for (int i = 0; i < 4; ++i) AddPassingCar(s, cars, 0.35f);
                     AddBirds(s, 107, 3, 2800, 3600, 0.05f);
                 }),
        Ambience("clip_ambience_nature", "nature.ogg", 24.0,
                 [](Signal& s) {
                     AddWind(s, 201, 0.35f, 900);
                     AddLeaves(s, 203, 0.04f);
                     AddBirds(s, 205, 14, 2200, 4800, 0.22f);
                     AddCrickets(s, 207, 0.02f);
                 }),
        Ambience("clip_ambience_underwater", "underwater.ogg", 20.0,
                 [](Signal& s) {
                     AddRumble(s, 301, 0.7f, 260, 0.08);
                     AddBubbleStreams(s, 303, 9, 0.25f);
                     // The drone is mono, so a frame number is also its index into samples. Its 55
                     // and 82.5 Hz tones and the 0.1 Hz swell make 1100, 1650 and 2 whole cycles
                     // in 20 s, so the overhang matches the head it is faded into. Changing the
                     // loop length or these rates can break that.
                     Signal drone = Signal::Silence(1, s.Seconds());
                     for (std::size_t i = 0; i < drone.Frames(); ++i) {
                         const double t = static_cast<double>(i) / kSampleRate;
                         drone.samples[i] =
                             static_cast<float>((std::sin(2 * kPi * 55 * t) + 0.4 * std::sin(2 * kPi * 82.5 * t)) *
                                                (0.7 + 0.3 * std::sin(2 * kPi * 0.1 * t)));
                     }
                     MixInto(s, drone, 0, 0.06f);
                 }),
        Ambience("clip_ambience_park", "park.ogg", 24.0,
                 [](Signal& s) {
                     AddWind(s, 401, 0.2f, 800);
                     AddLeaves(s, 403, 0.06f);
                     AddBirds(s, 405, 9, 2600, 4200, 0.18f);
                 }),
        Ambience("clip_ambience_lake", "lake.ogg", 20.0,
                 [](Signal& s) {
                     AddRumble(s, 509, 0.12f, 450, 0.06);
                     AddLapping(s, 501, 0.6f);
                     AddWind(s, 503, 0.12f, 600);
                     AddWaterBird(s, 505, 2, 0.06f);
                     AddBirds(s, 507, 3, 2400, 3400, 0.08f);
                 }),
        Ambience(
            "clip_ambience_credits_park", "credits_park.ogg", 30.0,
            [](Signal& s) {
                // The same kinds of voice as the park above, at lower gains and with crickets
                // added.
                AddWind(s, 601, 0.18f, 700);
                AddLeaves(s, 603, 0.05f);
                AddBirds(s, 605, 8, 2400, 4000, 0.14f);
                AddCrickets(s, 607, 0.012f);
            },
            -2.0f),
    };
}

} // namespace tools::audio
