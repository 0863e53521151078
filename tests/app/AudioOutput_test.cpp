// Where a run's sound goes: the flags, the device a window asks for and what
// happens without one, and the recording of a headless run.
#include "app/AudioOutput.h"
#include "app/CommandLine.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SoundFile.h"
#include "engine/base/Log.h"
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;

// Covers single flags as well as pairs that conflict. The upper-case MIX.WAV row shows that the
// extension check ignores case.
TEST(AudioFlags, AreReadAndCheckedAgainstEachOther) {
    struct Case {
        std::vector<std::string> args;
        const char* error; // empty when understood
    };
    const Case cases[] = {
        {{"--no-audio"}, ""},
        {{"--headless", "--audio-out", "mix.wav"}, ""},
        {{"--headless", "--audio-out", "MIX.WAV"}, ""},
        {{"--headless", "--audio-out", "mix.ogg"}, "--audio-out writes a WAV file"},
        {{"--headless", "--audio-out"}, "missing value for --audio-out"},
        {{"--audio-out", "mix.wav"}, "--audio-out needs --headless"},
        {{"--headless", "--no-audio", "--audio-out", "mix.wav"}, "--audio-out and --no-audio cannot be used together"},
    };
    for (const Case& c : cases) {
        const app::ParseResult r = app::ParseCommandLine(c.args);
        // An accepted row must leave the error exactly empty, while a refused one needs just to
        // contain the expected text, so the wording around it may change.
        if (*c.error == '\0') {
            EXPECT_EQ(r.error, "") << c.args.back();
        } else {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
    const app::ParseResult r = app::ParseCommandLine({"--headless", "--audio-out", "out/mix.wav"});
    EXPECT_EQ(r.options.audioOut, "out/mix.wav");
    EXPECT_TRUE(app::ParseCommandLine({"--no-audio"}).options.noAudio);
}

// The pointer form of dynamic_cast yields null for another backend type, so this answers false
// instead of throwing. It looks at the process-wide audio system, which is why tests can call it
// after a run has ended.
bool OnSilentBackend() { return dynamic_cast<eng::NullAudioBackend*>(&eng::AudioSystem::Get().Backend()) != nullptr; }

// Runs the three combinations in which no device is obtained: a window whose device fails to open,
// a window with audio turned off, and a headless run without a recording. All must end up silent
// with no error logged, and just the first may ask for a device or warn.
TEST(AudioOutput, AWindowWithoutADeviceSaysSoOnceAndPlaysSilent) {
    struct Case {
        bool headless, noAudio;
        bool asksForDevice;
    };
    eng::AssetDatabase assets;
    for (const Case c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false}}) {
        // Created anew for each case, so the warning and error counts below belong to that case
        // alone.
        eng::RecordingLogSink log;
        app::Options options;
        options.headless = c.headless;
        options.noAudio = c.noAudio;
        int asked = 0;
        app::AudioOutput output;
        // Stands in for opening the real device: it counts the request, gives a reason and returns
        // no backend. The reason has to reappear in brackets in the warning checked below.
        EXPECT_TRUE(output.Open(options, assets, [&](std::string& error) {
            ++asked;
            error = "no sound card";
            return std::unique_ptr<eng::AudioBackend>();
        }));
        EXPECT_EQ(asked, c.asksForDevice ? 1 : 0) << c.headless << c.noAudio;
        EXPECT_EQ(output.GetKind(), app::AudioOutput::Kind::Silent);
        EXPECT_TRUE(OnSilentBackend());
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Warning, "No audio device (no sound card)"),
                  c.asksForDevice ? 1 : 0);
        EXPECT_EQ(log.ErrorCount(), 0);
        // Finishing succeeds although there is no recording to write.
        EXPECT_TRUE(output.Finish());
    }
}

// Plays a short headless run through the whole game, then reads the file back to check its format
// and its length.
TEST(AudioOutput, AHeadlessRunRecordsEveryFrameToTheFile) {
    TempDir dir;
    const std::string file = (dir / "mix.wav").string();
    const app_test::GameRun run =
        app_test::RunGame({"--headless", "--frames", "45", "--audio-out", file}, dir / "data");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("audio: 0.50 s written to " + file), std::string::npos) << run.out;
    eng::SoundData heard;
    std::string error;
    ASSERT_TRUE(eng::ReadSoundFile(file, heard, error)) << error;
    EXPECT_EQ(heard.channels, 2);
    EXPECT_EQ(heard.sampleRate, 48000);
    // 45 / 90 s is 0.5 s, which at 48000 Hz is 24000 samples per channel; the vector holds both
    // channels, hence 48000 values.
    EXPECT_EQ(heard.samples.size(), 2u * 24000u) << "45 frames of 1/90 s";
    EXPECT_TRUE(OnSilentBackend()) << "the loopback device is closed after the run";
}

// The two failures differ in exit status: a folder that does not exist gives 2, a file whose
// writes fail gives 1. In both, the output must name the cause.
TEST(AudioOutput, ARecordingThatCannotBeWrittenFailsTheRunWithItsReason) {
    TempDir dir;
    // A device the size of nothing, under a name the game accepts: every write fails.
    std::filesystem::create_symlink("/dev/full", dir / "full.wav");
    struct Case {
        std::string file;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {(dir / "no_such_folder" / "mix.wav").string(), 2, "the folder"},
        {(dir / "full.wav").string(), 1, "full.wav: cannot create the file: System error : No space left on device"},
    };
    for (const Case& c : cases) {
        const app_test::GameRun run =
            app_test::RunGame({"--headless", "--frames", "10", "--audio-out", c.file}, dir / "data");
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        // A failed recording must also leave the silent backend installed, so the next case starts
        // from the same state.
        EXPECT_TRUE(OnSilentBackend());
    }
}

} // namespace
