/*
 * Chooses where eng::AudioSystem sends its sound and, for a recording, ties a loopback device to a
 * WAV writer. Open settles on silence, a file or the system's device and installs the matching
 * backend, a null one standing for silence. Finish or the destructor takes the backend out again.
 * The writer has to outlive the backend, because the capture callback holds only a bare pointer to
 * it.
 */
#include "app/AudioOutput.h"

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/base/Log.h"

#include <cstdio>

namespace app {
namespace {

constexpr int kRecordingRate = 48000;

std::unique_ptr<eng::AudioBackend> OpenSystemDevice(std::string& error) {
    auto device = eng::OpenAlAudioBackend::OpenDevice({}, error);
    if (device) eng::Log::Info("Audio: " + device->Description());
    return device;
}

} // namespace

AudioOutput::~AudioOutput() {
    if (m_installed) eng::AudioSystem::Get().SetBackend(nullptr);
}

bool AudioOutput::Open(const Options& options, const eng::AssetDatabase& assets, const DeviceOpener& openDevice) {
    m_kind = Kind::Silent;
    std::unique_ptr<eng::AudioBackend> backend;
    // The order of the cases sets their priority: --no-audio wins over --audio-out, so a run given
    // both creates no file.
    if (options.noAudio) {
        eng::Log::Info("Audio: off (--no-audio)");
    } else if (!options.audioOut.empty()) {
        eng::OpenAlOptions settings;
        settings.sampleRate = kRecordingRate;
        std::string error;
        auto loopback = eng::OpenAlAudioBackend::OpenLoopback(settings, error);
        // Both failures here return before SetBackend, so m_installed stays false and a later
        // Finish has nothing to do.
        if (!loopback) {
            eng::Log::Error("--audio-out: cannot render the sound: " + error);
            return false;
        }
        auto writer = std::make_unique<eng::WavWriter>();
        if (!writer->Open(options.audioOut, 2, loopback->SampleRate(), error)) {
            eng::Log::Error("--audio-out: " + options.audioOut + ": " + error);
            return false;
        }
        // Moving the unique_ptr into m_writer below leaves the WavWriter at the same address, so
        // this pointer stays valid.
        eng::WavWriter* sink = writer.get();
        loopback->SetCapture([sink](const float* frames, std::size_t count) { sink->Write(frames, count); });
        eng::Log::Info("Audio: recording to " + options.audioOut + " with " + loopback->Description());
        m_writer = std::move(writer);
        m_file = options.audioOut;
        m_kind = Kind::Recording;
        backend = std::move(loopback);
    } else if (!options.headless) {
        std::string error;
        // A missing device is no failure: the backend stays null, the kind stays Silent and Open
        // still returns true.
        backend = openDevice ? openDevice(error) : OpenSystemDevice(error);
        if (backend)
            m_kind = Kind::Device;
        else
            eng::Log::Warning("No audio device (" + error + "): the game plays without sound");
    }
    eng::AudioSystem::Get().SetBackend(std::move(backend));
    m_installed = true;
    eng::PrepareAudioClips(assets);
    return true;
}

bool AudioOutput::Finish() {
    // A second call, or one after a failed Open, ends here and reports success.
    if (!m_installed) return true;
    // The backend goes first: it writes to the file until then.
    eng::AudioSystem::Get().SetBackend(nullptr);
    m_installed = false;
    const bool recording = m_kind == Kind::Recording;
    m_kind = Kind::Silent;
    if (!recording || !m_writer) return true;
    std::string error;
    // The count is taken while the writer still exists; it is gone by the time the length is
    // printed. 144000 frames at 48000 a second print as 3.00 s.
    const std::size_t frames = m_writer->Frames();
    const bool written = m_writer->Close(error);
    m_writer.reset();
    if (!written) {
        eng::Log::Error("--audio-out: " + m_file + " could not be written: " + error);
        return false;
    }
    std::printf("audio: %.2f s written to %s\n", double(frames) / kRecordingRate, m_file.c_str());
    return true;
}

} // namespace app
