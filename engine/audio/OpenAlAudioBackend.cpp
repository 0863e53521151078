/*
 * Plays voices on a fixed pool of OpenAL sources, working out gain, Doppler shift and direction
 * itself and using OpenAL for mixing, looping and HRTF. OpenDevice and OpenLoopback open a device,
 * and MakeContext gives it a context and its sources. Start uploads the clip if needed, takes a
 * free source and sends its settings through Apply, which SetParams later calls again. Apply reads
 * the stored listener pose, so SetListener should come before the voices' settings in a frame. On
 * a loopback device sound advances only when EndFrame or Render asks for it.
 */
#include "engine/audio/OpenAlAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/scene/World.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {
namespace {

constexpr float kSpeedOfSound = 343.3f; // m/s
// A teleport or a first frame must not squeal: the shift stays within an octave.
constexpr float kMinDopplerShift = 0.5f;
constexpr float kMaxDopplerShift = 2.0f;

double RunningWorldTime() {
    const World* world = World::CurrentOrNull();
    // With no world the time stands at 0, so Apply and SetListener see no time pass and measure no
    // new speed.
    return world ? world->GetClock().Time() : 0.0;
}

float Clamp01(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; } // NaN gives 0

// Engine space is x right, y up, z forward; OpenAL's is x right, y up, z back.
glm::vec3 ToAl(glm::vec3 v) { return {v.x, v.y, -v.z}; }

// What a voice was last told, so that an unchanged setting costs no call.
struct Sent {
    float gain = -1.0f;
    float pitch = -1.0f;
    float radius = -1.0f;
    glm::vec3 position{0.0f};
    int loop = -1;
    bool positionSent = false;
};

// One OpenAL source of the pool. The source and its generation outlast the sounds played on it.
// The clip is not owned: Forget compares its address to find the voices it has to end.
struct Voice {
    ALuint source = 0;
    std::uint32_t generation = 0;
    bool used = false;
    bool paused = false;
    const AudioClip* clip = nullptr;
    bool stereo = false;
    Sent sent;
    glm::vec3 lastPosition{0.0f};
    glm::vec3 velocity{0.0f};
    double lastTime = 0.0;
};

} // namespace

struct OpenAlAudioBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int sampleRate = 0;
    bool hrtf = false;
    std::string hrtfText;
    std::string deviceName;

    std::vector<Voice> voices;
    std::vector<std::uint32_t> freeVoices;
    // Keyed by the clip's address, so an entry has to go through Forget before the clip's samples
    // change or its address is used by another clip.
    std::unordered_map<const AudioClip*, ALuint> buffers;
    bool warnedFull = false;

    ClockFn clock = RunningWorldTime;
    CaptureFn capture;

    AudioListenerPose listener;
    glm::vec3 listenerVelocity{0.0f};
    double listenerTime = 0.0;
    bool listenerSet = false;

    double renderedTime = 0.0;    // seconds of frames ended so far
    long long renderedFrames = 0; // sample frames rendered for them
    std::vector<float> renderBuffer;

    // The order matters: OpenAL refuses to delete a buffer that a source still holds, so the
    // sources go first. The context can only go once it is no longer current, and the device once
    // it has no context. MakeContext also relies on this to clean up after a failure, when context
    // may still be null.
    ~Impl() {
        Use();
        for (Voice& v : voices) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
        }
        for (auto& [clip, buffer] : buffers) alDeleteBuffers(1, &buffer);
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }

    // OpenAL calls act on the current context, so the methods that make them call this first in
    // case another backend's context is current.
    void Use() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // The low 32 bits of an id are the voice's index, the high 32 its generation. Id 3 x 2^32 + 5
    // is voice 5 in generation 3; once that voice is started again it is in generation 4 and the
    // old id gives null. Generation 0 is never handed out, so id 0 finds nothing.
    Voice* Find(AudioVoiceId id) {
        const std::uint32_t index = static_cast<std::uint32_t>(id);
        const std::uint32_t generation = static_cast<std::uint32_t>(id >> 32);
        if (generation == 0 || index >= voices.size()) return nullptr;
        Voice& v = voices[index];
        return v.used && v.generation == generation ? &v : nullptr;
    }

    ALint State(const Voice& v) const {
        // If the query fails, OpenAL leaves this value alone and the voice counts as ended.
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Call it only for a used voice, or the index would be listed as free twice. The source is
    // stopped first because OpenAL does not change the buffer of a playing source, and the buffer
    // is detached so that Forget can delete it.
    void Release(std::uint32_t index) {
        Voice& v = voices[index];
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.used = false;
        v.clip = nullptr;
        freeVoices.push_back(index);
    }

    // A free voice, taking back one whose clip has run out when none is free.
    bool TakeVoice(std::uint32_t& index) {
        // A voice that runs out stays used until the free list is empty, so its handle is still
        // found until then. Paused voices are not AL_STOPPED and are not taken back.
        if (freeVoices.empty())
            for (std::uint32_t i = 0; i < voices.size(); ++i)
                if (voices[i].used && State(voices[i]) == AL_STOPPED) Release(i);
        if (freeVoices.empty()) return false;
        index = freeVoices.back();
        freeVoices.pop_back();
        return true;
    }

    // Returns the clip's buffer, uploading it on first use, or 0 if the clip is empty or the
    // device refuses it. A refusal is not remembered: the next Prepare or Start tries, and logs,
    // again.
    ALuint BufferFor(const AudioClip& clip) {
        if (const auto it = buffers.find(&clip); it != buffers.end()) return it->second;
        if (clip.IsEmpty()) return 0;
        // OpenAL keeps an error until it is read; clearing it here keeps an older one from being
        // blamed on this clip.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        const ALenum format = clip.Channels() == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
        // The size is in bytes: 100 stereo frames are 200 floats, so 800 bytes.
        alBufferData(buffer, format, clip.Samples().data(), static_cast<ALsizei>(clip.Samples().size() * sizeof(float)),
                     clip.SampleRate());
        if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
            Log::Error("Audio: clip '" + clip.Name() + "' cannot be handed to the device: " +
                       (alGetString(error) ? alGetString(error) : "unknown error"));
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers.emplace(&clip, buffer);
        return buffer;
    }

    // Turns the engine's parameters into source settings and sends those that changed. first marks
    // a voice being started: it has no earlier position to measure a speed from, and every setting
    // is sent.
    void Apply(Voice& v, const AudioVoiceParams& p, bool first) {
        const double now = clock();
        if (first) {
            v.velocity = glm::vec3(0.0f);
        } else if (now > v.lastTime) {
            // Moving 0.5 m in 0.02 s gives 25 m/s. A second call at the same clock time keeps the
            // earlier speed, which also avoids a division by zero.
            v.velocity = (p.position - v.lastPosition) / static_cast<float>(now - v.lastTime);
        }
        v.lastPosition = p.position;
        v.lastTime = now;

        const glm::vec3 toSource = p.position - listener.position;
        const float distance = glm::length(toSource);
        const float blend = Clamp01(p.spatialBlend);
        const float rolloff = RolloffGain(distance, p.minDistance, p.maxDistance, p.rolloffCurve);
        const float baseGain = p.gain > 0.0f ? std::min(p.gain, kMaxVoiceGain) : 0.0f; // NaN gives 0
        // Blend 0 leaves the base gain alone and blend 1 applies the whole rolloff. With rolloff
        // 0.25 and blend 0.5 the factor is 1 - 0.75 x 0.5 = 0.625.
        const float gain = baseGain * (1.0f + (rolloff - 1.0f) * blend);

        float shift = 1.0f;
        // Scaling by the blend leaves a 2D sound without a shift; a level that is not finite
        // counts as 0.
        const float level = std::isfinite(p.dopplerLevel) ? std::max(p.dopplerLevel, 0.0f) * blend : 0.0f;
        if (level > 0.0f && distance > 1e-6f) {
            // Both speeds are measured along the line from source to listener: a positive source
            // speed means it approaches, which raises the pitch, and a positive listener speed
            // means the listener moves away, which lowers it. With the listener still, a source
            // approaching at 34.33 m/s gives 343.3 / 308.97, about 1.11.
            const glm::vec3 towardListener = -toSource / distance;
            const float listenerSpeed = glm::dot(listenerVelocity, towardListener) * level;
            const float sourceSpeed = glm::dot(v.velocity, towardListener) * level;
            // Keeping speeds under nine tenths of the speed of sound keeps the divisor positive,
            // at least about 34 m/s.
            const float limit = 0.9f * kSpeedOfSound;
            shift = (kSpeedOfSound - std::clamp(listenerSpeed, -limit, limit)) /
                    (kSpeedOfSound - std::clamp(sourceSpeed, -limit, limit));
            if (!std::isfinite(shift)) shift = 1.0f;
            shift = std::clamp(shift, kMinDopplerShift, kMaxDopplerShift);
        }
        // A negative pitch plays forward at its magnitude; one that is not finite counts as 1.
        const float pitch = (std::isfinite(p.pitch) ? std::abs(p.pitch) : 1.0f) * shift;

        // OpenAL spreads a source of radius r seen at distance d over 2 asin(r / d)
        // round the head when d > r, and over 2 pi - pi d / r when closer: a
        // source of radius 1 set at the right distance along its direction is
        // spread over (1 - blend) of the circle, a point at blend 1.
        glm::vec3 position(0.0f);
        float radius = 0.0f;
        // A stereo clip keeps position 0 and radius 0, as its channels are not placed round the
        // listener.
        if (!v.stereo) {
            // The conjugate undoes the listener's rotation, giving the direction as the listener
            // sees it. The sources are listener-relative, so OpenAL's own listener never has to
            // move. A source at the listener's own position is placed straight ahead.
            const glm::vec3 local = glm::conjugate(listener.rotation) * toSource;
            const glm::vec3 direction = distance > 1e-6f ? ToAl(local / distance) : glm::vec3(0, 0, -1);
            if (blend >= 1.0f) {
                position = direction;
            } else {
                radius = 1.0f;
                const float spread = (1.0f - blend) * 2.0f * std::numbers::pi_v<float>;
                // Blend 0 gives a spread of 2 pi and distance 0, all round the head; blend 0.5
                // gives pi and distance 1; blend 0.75 gives pi / 2 and distance 1 / sin(pi / 4),
                // about 1.41. The cap holds the distance finite as the blend nears 1. The distance
                // does not change the loudness, since OpenAL's distance model is off.
                const float at = spread >= std::numbers::pi_v<float> ? 2.0f - spread / std::numbers::pi_v<float>
                                                                     : std::min(1.0f / std::sin(spread * 0.5f), 1e4f);
                position = direction * at;
            }
        }

        Sent& s = v.sent;
        if (first || gain != s.gain) alSourcef(v.source, AL_GAIN, s.gain = gain);
        if (first || pitch != s.pitch) alSourcef(v.source, AL_PITCH, s.pitch = pitch);
        if (first || radius != s.radius) alSourcef(v.source, AL_SOURCE_RADIUS, s.radius = radius);
        if (first || position != s.position) {
            s.position = position;
            alSource3f(v.source, AL_POSITION, position.x, position.y, position.z);
        }
        if (const int loop = p.loop ? 1 : 0; first || loop != s.loop) alSourcei(v.source, AL_LOOPING, s.loop = loop);
    }
};

namespace {

std::string HrtfStatusText(ALCint status) {
    switch (status) {
    case ALC_HRTF_ENABLED_SOFT: return "on";
    case ALC_HRTF_REQUIRED_SOFT: return "on (required by the device)";
    case ALC_HRTF_HEADPHONES_DETECTED_SOFT: return "on (headphones detected)";
    case ALC_HRTF_DENIED_SOFT: return "off (turned off in the OpenAL configuration)";
    case ALC_HRTF_UNSUPPORTED_FORMAT_SOFT: return "off (the output is not stereo)";
    case ALC_HRTF_DISABLED_SOFT:
    default: return "off";
    }
}

} // namespace

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}
OpenAlAudioBackend::~OpenAlAudioBackend() = default;

namespace {

// Makes the context, the voices and the listener settings on an open device;
// the device is closed on failure.
std::unique_ptr<OpenAlAudioBackend::Impl> MakeContext(ALCdevice* device, bool loopback, const OpenAlOptions& options,
                                                      const std::vector<ALCint>& attributes, std::string& error) {
    auto impl = std::make_unique<OpenAlAudioBackend::Impl>();
    // The Impl owns the device from here on, so each early return below closes it through ~Impl.
    impl->device = device;
    impl->loopback = loopback;
    impl->context = alcCreateContext(device, attributes.data());
    if (!impl->context) {
        error = "OpenAL cannot make a context on the device";
        return nullptr;
    }
    // The extension query and the al calls below need a current context.
    alcMakeContextCurrent(impl->context);
    if (!alIsExtensionPresent("AL_EXT_FLOAT32")) {
        error = "the OpenAL device does not take float samples (AL_EXT_FLOAT32)";
        return nullptr;
    }
    alDistanceModel(AL_NONE); // the distance gain is the voice's own
    alDopplerFactor(0.0f);    // so is the Doppler shift

    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    impl->sampleRate = rate > 0 ? rate : options.sampleRate;
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
        ALCint on = ALC_FALSE, status = ALC_HRTF_DISABLED_SOFT;
        alcGetIntegerv(device, ALC_HRTF_SOFT, 1, &on);
        alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
        impl->hrtf = on == ALC_TRUE;
        // While HRTF is off the text starts as plain "off"; the check further down replaces it
        // when the status gives a reason.
        impl->hrtfText = HrtfStatusText(impl->hrtf ? status : ALC_HRTF_DISABLED_SOFT);
        if (impl->hrtf)
            if (const ALCchar* name = alcGetString(device, ALC_HRTF_SPECIFIER_SOFT); name && *name)
                impl->hrtfText += std::string(", ") + name;
        if (!impl->hrtf && status != ALC_HRTF_DISABLED_SOFT) impl->hrtfText = HrtfStatusText(status);
    } else {
        impl->hrtfText = "off (not offered by the device)";
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    impl->deviceName = loopback ? "loopback" : (name ? name : "default");

    // Clears any older error, which would otherwise end the loop at its first source.
    alGetError();
    for (std::size_t i = 0; i < options.voices; ++i) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break; // the device's limit
        // Positions are then taken from the listener, as Apply computes them.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        Voice v;
        v.source = source;
        impl->voices.push_back(v);
    }
    // Fewer voices than asked for are accepted; only none at all is a failure.
    if (impl->voices.empty()) {
        error = "OpenAL gives no sources";
        return nullptr;
    }
    // Filled from the highest index down, so voice 0 is taken first. The list now has room for
    // every index, so Release never has to grow it.
    for (std::uint32_t i = static_cast<std::uint32_t>(impl->voices.size()); i-- > 0;) impl->freeVoices.push_back(i);
    return impl;
}

} // namespace

namespace {

// While it lives, what the process writes to stderr is dropped. The sound
// libraries report each step of their search for a device there (a dozen
// lines on a machine with none); the game says what came of it in one.
class QuietStderr {
public:
    QuietStderr() {
        // Text buffered earlier is written out before the switch, so that it is not dropped too.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Without a saved copy stderr could not be restored, so it is then left as it is.
        if (m_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        // Text still buffered from the quiet time has to go to /dev/null before the real stderr is
        // back.
        std::fflush(stderr);
        if (m_saved < 0) return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

} // namespace

// The device chooses its own rate; options.sampleRate serves only when the device does not report
// one.
std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::OpenDevice(const OpenAlOptions& options, std::string& error) {
    ALCdevice* device = nullptr;
    {
        QuietStderr quiet;
        device = alcOpenDevice(nullptr);
    }
    if (!device) {
        error = "no audio output device";
        return nullptr;
    }
    std::vector<ALCint> attributes;
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, options.hrtf ? ALC_TRUE : ALC_FALSE});
    // OpenAL reads the attributes as pairs up to a closing 0.
    attributes.push_back(0);
    auto impl = MakeContext(device, false, options, attributes, error);
    if (!impl) return nullptr;
    return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(impl)));
}

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::OpenLoopback(const OpenAlOptions& options, std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    if (options.sampleRate < 8000 || options.sampleRate > 192000) {
        error = "the loopback rate must be between 8000 and 192000 Hz, got " + std::to_string(options.sampleRate);
        return nullptr;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        error = "OpenAL cannot open its loopback device";
        return nullptr;
    }
    if (!alcIsRenderFormatSupportedSOFT(device, options.sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        // No Impl owns the device yet, so it is closed by hand here.
        alcCloseDevice(device);
        error = "the loopback device cannot render stereo float at " + std::to_string(options.sampleRate) + " Hz";
        return nullptr;
    }
    std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                      ALC_FLOAT_SOFT,           ALC_FREQUENCY,   options.sampleRate};
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, options.hrtf ? ALC_TRUE : ALC_FALSE});
    attributes.push_back(0);
    auto impl = MakeContext(device, true, options, attributes, error);
    if (!impl) return nullptr;
    // EndFrame counts frames at the rate that was asked for.
    impl->sampleRate = options.sampleRate;
    return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(impl)));
}

bool OpenAlAudioBackend::IsLoopback() const { return m->loopback; }
int OpenAlAudioBackend::SampleRate() const { return m->sampleRate; }
bool OpenAlAudioBackend::HrtfEnabled() const { return m->hrtf; }

std::string OpenAlAudioBackend::Description() const {
    return "OpenAL Soft on " + m->deviceName + ", " + std::to_string(m->sampleRate) + " Hz, " +
           std::to_string(m->voices.size()) + " voices, HRTF " + m->hrtfText;
}

// On a real device, or for 0 frames, out is left untouched.
void OpenAlAudioBackend::Render(float* out, std::size_t frames) {
    if (!m->loopback || frames == 0) return;
    m->Use();
    alcRenderSamplesSOFT(m->device, out, static_cast<ALCsizei>(frames));
}

void OpenAlAudioBackend::SetCapture(CaptureFn capture) { m->capture = std::move(capture); }
// An empty function brings back the default, so the clock can be called without a check.
void OpenAlAudioBackend::SetClock(ClockFn clock) { m->clock = clock ? std::move(clock) : ClockFn(RunningWorldTime); }

// The buffer comes before the voice, so a clip that cannot be uploaded does not use one up.
// Returns 0 when the clip is null, empty or refused, or when no voice is free.
AudioVoiceId OpenAlAudioBackend::Start(const AudioVoiceParams& params) {
    if (!params.clip || params.clip->IsEmpty()) return 0;
    m->Use();
    const ALuint buffer = m->BufferFor(*params.clip);
    if (!buffer) return 0;
    std::uint32_t index = 0;
    if (!m->TakeVoice(index)) {
        // Warned once in the backend's life, or a busy scene would fill the log.
        if (!m->warnedFull)
            Log::Warning("Audio: all " + std::to_string(m->voices.size()) +
                         " voices are playing; clips started now are not heard until one ends");
        m->warnedFull = true;
        return 0;
    }
    Voice& v = m->voices[index];
    // After 2^32 - 1 the count wraps past 0, which Find treats as no voice.
    if (++v.generation == 0) v.generation = 1;
    v.used = true;
    v.paused = false;
    v.clip = params.clip;
    v.stereo = params.clip->Channels() == 2;
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    // Settings go out before the source plays, so its first samples do not sound with those of the
    // voice's previous sound.
    m->Apply(v, params, true);
    alSourcePlay(v.source);
    return (static_cast<AudioVoiceId>(v.generation) << 32) | index;
}

void OpenAlAudioBackend::Stop(AudioVoiceId voice) {
    if (!m->Find(voice)) return;
    m->Use();
    m->Release(static_cast<std::uint32_t>(voice));
}

void OpenAlAudioBackend::SetParams(AudioVoiceId voice, const AudioVoiceParams& params) {
    Voice* v = m->Find(voice);
    if (!v) return;
    m->Use();
    m->Apply(*v, params, false);
}

void OpenAlAudioBackend::SetPaused(AudioVoiceId voice, bool paused) {
    Voice* v = m->Find(voice);
    if (!v || v->paused == paused) return;
    m->Use();
    // A voice that has run out is left alone: playing a stopped source would start the clip again
    // from its beginning.
    const ALint state = m->State(*v);
    if (paused && state == AL_PLAYING) alSourcePause(v->source);
    if (!paused && state == AL_PAUSED) alSourcePlay(v->source);
    v->paused = paused;
}

bool OpenAlAudioBackend::IsActive(AudioVoiceId voice) const {
    Voice* v = m->Find(voice);
    if (!v) return false;
    m->Use();
    // A paused voice still counts as active.
    return m->State(*v) != AL_STOPPED;
}

double OpenAlAudioBackend::Position(AudioVoiceId voice) const {
    Voice* v = m->Find(voice);
    if (!v) return 0.0;
    m->Use();
    ALfloat seconds = 0.0f;
    // The offset is in seconds of the clip, whatever the pitch, and starts again on each pass of a
    // loop.
    alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

// Only stores the pose and the speed; a voice follows the new pose at its next SetParams. The
// first pose gives speed 0, having nothing to be measured against.
void OpenAlAudioBackend::SetListener(const AudioListenerPose& pose) {
    const double now = m->clock();
    if (!m->listenerSet)
        m->listenerVelocity = glm::vec3(0.0f);
    else if (now > m->listenerTime)
        m->listenerVelocity = (pose.position - m->listener.position) / static_cast<float>(now - m->listenerTime);
    m->listener = pose;
    m->listenerTime = now;
    m->listenerSet = true;
}

void OpenAlAudioBackend::Prepare(const AudioClip& clip) {
    m->Use();
    m->BufferFor(clip);
}

void OpenAlAudioBackend::Forget(const AudioClip& clip) {
    const auto it = m->buffers.find(&clip);
    if (it == m->buffers.end()) return;
    m->Use();
    // The voices let go of the buffer first, since OpenAL does not delete one in use. The clip
    // serves only as an address here, so this also works while it is being destroyed.
    for (std::uint32_t i = 0; i < m->voices.size(); ++i)
        if (m->voices[i].used && m->voices[i].clip == &clip) m->Release(i);
    alDeleteBuffers(1, &it->second);
    m->buffers.erase(it);
}

void OpenAlAudioBackend::EndFrame(float seconds) {
    // Written this way round, the test also turns away NaN.
    if (!m->loopback || !(seconds > 0.0f)) return;
    m->renderedTime += seconds;
    // Rounding the running total, not each frame, keeps the sound in step with the clock. At 44100
    // Hz, frames of 1/32 s are 1378.125 samples long, and the first four render 1378, 1378, 1378
    // and 1379.
    const long long target = std::llround(m->renderedTime * m->sampleRate);
    const long long frames = target - m->renderedFrames;
    if (frames <= 0) return;
    m->renderedFrames = target;
    m->renderBuffer.resize(static_cast<std::size_t>(frames) * 2);
    // Rendered even without a capture, since the voices of a loopback device advance only by
    // rendering. The capture's pointer holds only until the next EndFrame reuses the buffer.
    Render(m->renderBuffer.data(), static_cast<std::size_t>(frames));
    if (m->capture) m->capture(m->renderBuffer.data(), static_cast<std::size_t>(frames));
}

} // namespace eng
