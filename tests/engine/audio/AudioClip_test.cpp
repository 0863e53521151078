/*
 * Checks that audio clips come out right from sound files and from tone settings, and that bad
 * input leaves an empty clip and one logged error. Tests write small sound files into a folder of
 * their own, load JSON that refers to them through an asset database, then examine the clip's
 * format and samples. Two kinds of failure are kept apart: an unreadable sound file is only
 * logged, while a bad path or setting also counts as a load error. Paths in the JSON are taken
 * relative to the JSON's own location.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes a sound file through libsndfile, as an artist's tool would.
void WriteSound(const fs::path& path, int format, int channels, int rate, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // An ASSERT leaves only this helper; the calling test goes on and then fails on the clip that
    // is not there.
    ASSERT_NE(f, nullptr) << path << ": " << sf_strerror(nullptr);
    // The count is in frames, not samples: 44100 interleaved stereo values are 22050 frames.
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(f);
}

// `frames` frames of a sine per channel: channel c at frequency (c + 1) * f.
std::vector<float> Sines(int channels, int frames, int rate, float f, float level = 0.5f) {
    // Samples are interleaved, with all channels of frame 0 first and then those of frame 1.
    std::vector<float> s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(level * std::sin(2.0f * 3.14159265f * f * float(c + 1) * float(i) / float(rate)));
    return s;
}

// Every test has its own database, with the audio types registered, and its own log. The folder is
// made when Dir is first called and removed in TearDown.
class AudioClipTest : public testing::Test {
protected:
    void SetUp() override { eng::RegisterAudioAssetTypes(db); }
    void TearDown() override {
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }
    const fs::path& Dir() {
        if (m_dir.empty()) {
            // Process id and test name together keep tests that run side by side out of each
            // other's files.
            m_dir = fs::temp_directory_path() / ("pelmora_audio_" + std::to_string(::getpid()) + "_" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
        }
        return m_dir;
    }
    // Binary mode keeps the bytes exactly as given; the stream closes at the end of the statement,
    // so the file can be loaded right after.
    void Write(const fs::path& relative, const std::string& bytes) {
        const fs::path path = Dir() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Loads one clip asset given as the JSON of its other keys.
    eng::AudioClip* LoadClip(const std::string& name, const std::string& keys, int* errors = nullptr) {
        // clips.json is never written. Its path only tells the database where relative sound files
        // are looked up and which file to name in errors. The name "blip" and the keys "tone": {}
        // become {"type": "AudioClip", "name": "blip", "tone": {}}.
        const int e = db.LoadText(R"({"type": "AudioClip", "name": ")" + name + "\", " + keys + "}",
                                  (Dir() / "clips.json").generic_string());
        if (errors) *errors = e;
        return db.Find<eng::AudioClip>(name);
    }

    eng::RecordingLogSink log;
    eng::AssetDatabase db;

private:
    fs::path m_dir;
};

TEST_F(AudioClipTest, SoundFilesNamedRelativeToTheirJsonKeepMonoAndStereo) {
    fs::create_directories(Dir() / "sounds/music");
    // 22050 frames at 44100 Hz last 0.5 seconds, the length expected below.
    const std::vector<float> stereo = Sines(2, 22050, 44100, 440.0f);
    WriteSound(Dir() / "sounds/music/theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, stereo);
    WriteSound(Dir() / "sounds/pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 48000, {0.25f, -0.5f, 0.0f, 1.0f});
    // The value 2 must survive although it is beyond full scale, and the one that is not a number
    // must become 0.
    WriteSound(Dir() / "sounds/float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, {0.25f, 2.0f, std::nanf("")});
    // One frame of four channels; their mean, (0.1 + 0.2 + 0.3 + 0.4) / 4, is the 0.25 expected
    // below.
    WriteSound(Dir() / "sounds/quad.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 4, 8000, {0.1f, 0.2f, 0.3f, 0.4f});
    // The JSON lies in sounds/, so "music/theme.ogg" means sounds/music/theme.ogg.
    Write("sounds/clips.json", R"({"assets": [
        {"type": "AudioClip", "name": "theme", "file": "music/theme.ogg"},
        {"type": "AudioClip", "name": "pcm24", "file": "pcm24.wav"},
        {"type": "AudioClip", "name": "float", "file": "music/../float.wav"},
        {"type": "AudioClip", "name": "quad", "file": "quad.wav"}
    ]})");
    EXPECT_EQ(db.LoadDirectory(Dir()), 0);
    EXPECT_EQ(log.ErrorCount(), 0);

    const eng::AudioClip* theme = db.Find<eng::AudioClip>("theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->Channels(), 2);
    EXPECT_EQ(theme->SampleRate(), 44100);
    EXPECT_EQ(theme->FrameCount(), 22050u);
    EXPECT_DOUBLE_EQ(theme->Length(), 0.5);
    // Vorbis is lossy: the channels are told apart by their pitch (440 and 880 Hz).
    int changes[2] = {0, 0};
    // A sine changes sign twice in each cycle, so half a second gives as many changes as its
    // frequency: 440 on the left and 880 on the right. Swapped or mixed channels would miss these
    // numbers by far more than 12.
    for (std::size_t i = 1; i < theme->FrameCount(); ++i)
        for (int c = 0; c < 2; ++c)
            changes[c] += (theme->Samples()[(i - 1) * 2 + c] < 0.0f) != (theme->Samples()[i * 2 + c] < 0.0f);
    EXPECT_NEAR(changes[0], 440, 12);
    EXPECT_NEAR(changes[1], 880, 12);

    const eng::AudioClip* pcm24 = db.Find<eng::AudioClip>("pcm24");
    ASSERT_NE(pcm24, nullptr);
    EXPECT_EQ(pcm24->Channels(), 1);
    EXPECT_EQ(pcm24->SampleRate(), 48000);
    ASSERT_EQ(pcm24->Samples().size(), 4u);
    EXPECT_NEAR(pcm24->Samples()[1], -0.5f, 1e-6f);
    EXPECT_NEAR(pcm24->Samples()[3], 1.0f, 1e-6f);

    const eng::AudioClip* floats = db.Find<eng::AudioClip>("float");
    ASSERT_NE(floats, nullptr) << "a path that comes back into the folder is fine";
    EXPECT_EQ(floats->Samples(), (std::vector<float>{0.25f, 2.0f, 0.0f})) << "a sample that is not a number is 0";

    const eng::AudioClip* quad = db.Find<eng::AudioClip>("quad");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->Channels(), 1) << "more than two channels are mixed down to mono";
    ASSERT_EQ(quad->Samples().size(), 1u);
    EXPECT_FLOAT_EQ(quad->Samples()[0], 0.25f);
}

TEST_F(AudioClipTest, AFileThatCannotBeLoadedIsOneErrorByNameAndTheLoadGoesOn) {
    struct Case {
        const char* file;
        std::string bytes; // not written when empty
        const char* reason;
    };
    // The length 6 given for the start of broken.ogg keeps its zero byte, at which a plain C
    // string would end. It begins like an Ogg file and goes on with rubbish.
    const Case cases[] = {
        {"missing.ogg", "", "cannot open the file"},
        {"text.wav", "hello, not a sound", "not a sound file"},
        {"broken.ogg", std::string("OggS\0\2", 6) + std::string(200, '\x7f'), "not a sound file"},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) Write(c.file, c.bytes);
        // Cleared for each case, so that exactly one error can be asked for.
        log.Clear();
        // Starts at -1, so the 0 expected below must come from the load.
        int errors = -1;
        const eng::AudioClip* clip =
            LoadClip(fs::path(c.file).stem().string(), std::string(R"("file": ")") + c.file + "\"", &errors);
        ASSERT_NE(clip, nullptr) << c.file;
        EXPECT_TRUE(clip->IsEmpty()) << c.file;
        EXPECT_EQ(clip->Length(), 0.0) << c.file;
        // The failure goes to the log but not into the load's error count, unlike the refused
        // paths in the next test.
        EXPECT_EQ(errors, 0) << c.file << ": the game plays on without the clip";
        ASSERT_EQ(log.ErrorCount(), 1) << c.file;
        const std::string& text = log.Entries().back().text;
        EXPECT_NE(text.find((Dir() / c.file).generic_string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }

    log.Clear();
    // A clip made in code reports the same way, through the result of LoadFile and an error with
    // its name.
    eng::AudioClip& coded = db.Create<eng::AudioClip>("coded");
    EXPECT_FALSE(coded.LoadFile(Dir() / "missing.ogg"));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "AudioClip 'coded': cannot load"), 1);
}

TEST_F(AudioClipTest, PathsOutsideTheJsonFolderAreRefused) {
    // A file that exists outside the folder, so only the path rule can refuse it.
    WriteSound(Dir().parent_path() / "pelmora_outside.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, {0.5f});
    const std::string outside = (Dir().parent_path() / "pelmora_outside.wav").generic_string();
    // In the last path "a/.." cancels out and the second ".." leaves the folder, so looking only
    // at how a path begins would not be enough.
    const std::pair<std::string, const char*> cases[] = {
        {outside, "is an absolute path"},
        {"../pelmora_outside.wav", "leaves this file's folder"},
        {"a/../../pelmora_outside.wav", "leaves this file's folder"},
    };
    int n = 0;
    for (const auto& [file, message] : cases) {
        log.Clear();
        int errors = 0;
        const eng::AudioClip* clip = LoadClip("out" + std::to_string(++n), R"("file": ")" + file + "\"", &errors);
        ASSERT_NE(clip, nullptr) << file;
        EXPECT_TRUE(clip->IsEmpty()) << file;
        // A refused path is an error in the JSON and is counted, whereas a file that cannot be
        // read is not.
        EXPECT_EQ(errors, 1) << file;
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, message), 1) << file;
    }
    // The file lies beside the test's folder, so TearDown would not remove it.
    fs::remove(outside);
}

// The largest distance from zero on either side; no samples give 0.
float Peak(const std::vector<float>& s) {
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::abs(v));
    return peak;
}

// Zeros are skipped and the last other value is remembered: 0.5, 0, -0.5 is one change, and 0.5,
// 0, 0.5 is none. The first value that is not zero does not count as a change.
int SignChanges(const std::vector<float>& s) {
    int changes = 0;
    float previous = 0.0f;
    for (float v : s) {
        if (v == 0.0f) continue;
        if (previous != 0.0f && (v > 0.0f) != (previous > 0.0f)) ++changes;
        previous = v;
    }
    return changes;
}

TEST_F(AudioClipTest, GeneratedTonesHaveTheirLengthLevelPitchAndEnvelope) {
    struct Case {
        const char* name;
        const char* tone;
        std::size_t samples;
        float minPeak, maxPeak;
        int signChanges; // -1: not checked
    };
    // Sample counts are duration times rate: 0.15 s at 44100 Hz is 6615. Sign changes are two per
    // cycle: 2 * 440 * 0.15 = 132 for the sine and 2 * 200 * 0.1 = 40 for the square. The glide's
    // 190 fits a rise by equal ratios from 440 to 880 Hz, with a mean of about 635 Hz; a linear
    // rise would give 198. For the blip, attack and release together are longer than the tone, and
    // it must still begin and end quietly.
    const Case cases[] = {
        {"sine", R"("frequency": 440, "duration": 0.15, "shape": "sine")", 6615, 0.79f, 0.8f, 132},
        {"glide", R"("frequency": 440, "duration": 0.15, "sweep": 2)", 6615, 0.79f, 0.8f, 190},
        {"square", R"("frequency": 200, "duration": 0.1, "shape": "square", "amplitude": 0.5)", 4410, 0.5f, 0.5f, 40},
        {"noise", R"("frequency": 2000, "duration": 0.2, "shape": "noise", "sampleRate": 22050)", 4410, 0.4f, 0.8f, -1},
        {"chord", R"("frequency": 261.63, "chord": [329.63, 392], "duration": 1.5, "release": 0.5)", 66150, 0.3f, 0.8f,
         -1},
        {"blip", R"("frequency": 1000, "duration": 0.01, "attack": 0.02, "release": 0.02)", 441, 0.3f, 0.8f, -1},
    };
    for (const Case& c : cases) {
        int errors = 0;
        const eng::AudioClip* clip = LoadClip(c.name, std::string(R"("tone": {)") + c.tone + "}", &errors);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(errors, 0) << c.name;
        ASSERT_EQ(clip->Samples().size(), c.samples) << c.name;
        EXPECT_NEAR(clip->Length(), static_cast<double>(c.samples) / clip->SampleRate(), 1e-12) << c.name;
        const float peak = Peak(clip->Samples());
        EXPECT_GE(peak, c.minPeak) << c.name;
        // The small allowance is for rounding, as the upper limits are the amplitudes themselves.
        EXPECT_LE(peak, c.maxPeak + 1e-6f) << c.name;
        EXPECT_EQ(clip->Samples().front(), 0.0f) << c.name << ": starts from silence";
        EXPECT_LT(std::abs(clip->Samples().back()), 0.01f) << c.name << ": released to silence";
        // Three changes either way are allowed; noise, chord and blip have no simple count to
        // compare with.
        if (c.signChanges >= 0) {
            EXPECT_NEAR(SignChanges(clip->Samples()), c.signChanges, 3) << c.name;
        }
    }
    EXPECT_EQ(log.ErrorCount(), 0);

    // The same settings under another name must give the same samples, so the noise may depend on
    // neither the clip's name nor an earlier generation.
    const eng::AudioClip* again = LoadClip("noise_again", R"("tone": {"frequency": 2000, "duration": 0.2,
        "shape": "noise", "sampleRate": 22050})");
    EXPECT_EQ(again->Samples(), db.Find<eng::AudioClip>("noise")->Samples()) << "generation is deterministic";
}

TEST_F(AudioClipTest, BadToneSettingsAndMissingSourcesAreReportedAndLeaveTheClipEmpty) {
    struct Case {
        const char* keys;
        const char* message;
    };
    // Each entry breaks one rule. The last two concern the source: a clip needs a file or a tone,
    // and must not have both.
    const Case cases[] = {
        {R"("tone": {"frequency": 0})", "key 'tone.frequency': must be above 0 Hz"},
        {R"("tone": {"chord": [440, -1]})", "key 'tone.chord': every frequency must be above 0 Hz"},
        {R"("tone": {"duration": -1})", "key 'tone.duration'"},
        {R"("tone": {"duration": 100})", "key 'tone.duration'"},
        {R"("tone": {"shape": "saw"})", "key 'tone.shape': expected \"sine\", \"square\" or \"noise\""},
        {R"("tone": {"sweep": 0})", "key 'tone.sweep'"},
        {R"("tone": {"amplitude": 1.5})", "key 'tone.amplitude'"},
        {R"("tone": {"sampleRate": 100})", "key 'tone.sampleRate'"},
        {R"("tone": {"attack": -0.1})", "key 'tone.attack'"},
        {R"("tone": 440)", "key 'tone': expected an object"},
        {R"("volume": 1)", "needs \"file\" (a sound file) or \"tone\""},
        {R"("file": "a.wav", "tone": {})", "not both"},
    };
    int n = 0;
    for (const Case& c : cases) {
        log.Clear();
        // A name of its own for each clip, so that Find returns this case's clip and the error can
        // be matched to its asset.
        const std::string name = "bad" + std::to_string(++n);
        int errors = 0;
        const eng::AudioClip* clip = LoadClip(name, c.keys, &errors);
        // The asset exists even when its settings are refused; it just has no samples.
        ASSERT_NE(clip, nullptr) << c.keys;
        EXPECT_TRUE(clip->IsEmpty()) << c.keys;
        EXPECT_EQ(errors, 1) << c.keys;
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, c.message), 1) << c.keys;
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "asset '" + name + "'"), 1) << c.keys;
    }

    log.Clear();
    eng::AudioClip& coded = db.Create<eng::AudioClip>("coded");
    // The default settings are valid by themselves, which gives the clip samples for the failure
    // below to clear.
    eng::ToneSettings tone;
    EXPECT_TRUE(coded.Generate(tone));
    EXPECT_FALSE(coded.IsEmpty());
    // Infinity is above 0, so a test for a positive frequency alone would let it through.
    tone.frequency = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(coded.Generate(tone));
    EXPECT_TRUE(coded.IsEmpty()) << "a failed generation does not keep the old samples";
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "AudioClip 'coded': tone frequency"), 1);
}

} // namespace
