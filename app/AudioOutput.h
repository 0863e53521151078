#pragma once
// Where a run's sound goes, settled once from the command line:
// - --no-audio: nowhere (the silent backend, which keeps time as a device would);
// - the window: the system's audio device, with HRTF when it offers it, or,
//   when there is none (a server, a machine without a sound card), nowhere,
//   said once in the log;
// - --headless: nowhere, unless --audio-out FILE.wav is given: then OpenAL's
//   loopback device renders the sound of each fixed frame after its updates,
//   and it is written to the file as the run goes. The file is whole once
//   Finish has succeeded.
#include "app/CommandLine.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundFile.h"

#include <functional>
#include <memory>
#include <string>

namespace eng {
class AssetDatabase;
}

namespace app {

class AudioOutput {
public:
    enum class Kind { Silent, Device, Recording };
    // Opens the system's device; null, with `error` set, when there is none.
    using DeviceOpener = std::function<std::unique_ptr<eng::AudioBackend>(std::string& error)>;

    AudioOutput() = default;
    // Puts the process back on the silent backend.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Installs the run's backend in eng::AudioSystem and hands it the clips
    // of `assets`. A window's run asks `openDevice` (OpenAL's default device
    // when empty). False, with the reason in the log, only when the
    // --audio-out file cannot be created.
    bool Open(const Options& options, const eng::AssetDatabase& assets, const DeviceOpener& openDevice = {});
    // Ends the sound and, when recording, finishes the file. False, with the
    // reason in the log, when the file could not be written whole.
    bool Finish();
    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind = Kind::Silent;
    bool m_installed = false;
    std::string m_file;
    std::unique_ptr<eng::WavWriter> m_writer; // outlives the backend that writes to it
};

} // namespace app
