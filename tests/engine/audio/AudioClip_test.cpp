/*
 * Builds WAV files byte by byte and tone settings as JSON, turns them into clips and checks the
 * resulting samples, or the error logged when a clip cannot be made. The byte helpers nest:
 * samples go into a chunk, chunks go into a RIFF file, and the fixture writes that file to a
 * temporary folder of its own. Clips then come through the asset database, which reports how many
 * errors it met, while a recording log sink keeps the messages. A few checks call the clip
 * directly, to cover use from code without JSON.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>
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

// Low byte first, as WAV stores numbers: 0x1234 becomes 34 12. The braces build a string of
// exactly two characters, so zero bytes are kept.
std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// The first cast keeps the low 16 bits, which go out before the high ones: 22050 is 0x5622 and
// becomes 22 56 00 00.
std::string Le32(std::uint32_t v) {
    return Le16(static_cast<std::uint16_t>(v)) + Le16(static_cast<std::uint16_t>(v >> 16));
}

// The size field holds claimedSize when it is not 0, which lets a test lie about the length; 0
// means the body's real size.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t claimedSize = 0) {
    std::string c = id + Le32(claimedSize ? claimedSize : static_cast<std::uint32_t>(body.size())) + body;
    // Chunks start at even offsets, and the pad byte is not counted in the size field: the body
    // "odd" has size 3 but takes 4 bytes.
    if (body.size() % 2) c += '\0';
    return c;
}

// The block size is the bytes of one sample across the channels: 2 channels of 16 bits give 4, and
// at 22050 Hz that makes 88200 bytes per second.
std::string Fmt(std::uint16_t code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                bool extensible = false) {
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    std::string body =
        Le16(extensible ? 0xFFFE : code) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) + Le16(bits);
    // In the extensible form the real format code moves from the front into the extension. The 22
    // counts the bytes after it: 2 + 4 + 2 + 14. The explicit length 14 is needed because the
    // literal contains zero bytes, which would otherwise end the string early.
    if (extensible)
        body += Le16(22) + Le16(bits) + Le32(0) + Le16(code) +
                std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return Chunk("fmt ", body);
}

// The RIFF size counts what follows the size field, so 4 is added for the "WAVE" tag.
std::string Riff(const std::string& chunks) {
    return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// The samples go out in the order given, so for stereo the caller lists left and right in turn.
// The cast keeps the bit pattern: -32768 is 0x8000 and becomes 00 80.
std::string Pcm16(std::initializer_list<std::int16_t> samples) {
    std::string s;
    for (std::int16_t v : samples) s += Le16(static_cast<std::uint16_t>(v));
    return s;
}

// memcpy takes the float's bits unchanged, a NaN's included, and Le32 then fixes the byte order:
// 0.25 is 0x3E800000 and becomes 00 00 80 3E.
std::string Float32(std::initializer_list<float> samples) {
    std::string s;
    for (float v : samples) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        s += Le32(bits);
    }
    return s;
}

// Gives each test a database that knows the audio asset types, a log to inspect, and a folder that
// exists only if the test asks for it.
class AudioClipTest : public testing::Test {
protected:
    void SetUp() override { eng::RegisterAudioAssetTypes(db); }
    void TearDown() override {
        if (!m_dir.empty()) fs::remove_all(m_dir);
    }
    // Creates the folder on the first call. The process id and test name keep tests running at the
    // same time apart, and removing the folder first clears leftovers of an earlier process with
    // the same id. It needs a running test, since it reads that test's name.
    const fs::path& Dir() {
        if (m_dir.empty()) {
            m_dir = fs::temp_directory_path() / ("pelmora_audio_" + std::to_string(::getpid()) + "_" +
                                                 testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
        }
        return m_dir;
    }
    // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of the
    // statement, so the file is complete before a test loads it.
    void Write(const fs::path& relative, const std::string& bytes) {
        const fs::path path = Dir() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Loads one clip asset given as the JSON of its other keys.
    eng::AudioClip* LoadClip(const std::string& name, const std::string& keys, int* errors = nullptr) {
        // The second argument only says where the text is supposed to come from; no clips.json is
        // written here. A relative "file" key is looked up next to that path, in Dir(). The clip
        // is found by name afterwards, so a test can inspect it even when loading reported errors.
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

TEST_F(AudioClipTest, WavFilesNamedRelativeToTheirJsonLoadMixedDownToMono) {
    // PCM 16-bit stereo with a chunk of odd size before the data, which must be skipped with its pad byte.
    Write("sounds/stereo.wav", Riff(Fmt(1, 2, 22050, 16) + Chunk("LIST", "odd") +
                                    Chunk("data", Pcm16({16384, -16384, 32767, 32767, -32768, 0}))));
    // Float 32-bit mono behind an extensible header.
    Write("sounds/more/mono.wav",
          Riff(Fmt(3, 1, 48000, 32, true) + Chunk("data", Float32({0.25f, -1.0f, 2.0f, std::nanf("")}))));
    // The file names are relative to the sounds folder that holds this JSON, not to the folder
    // passed to LoadDirectory.
    Write("sounds/clips.json", R"({"assets": [
        {"type": "AudioClip", "name": "stereo", "file": "stereo.wav"},
        {"type": "AudioClip", "name": "mono", "file": "more/mono.wav"}
    ]})");
    EXPECT_EQ(db.LoadDirectory(Dir()), 0);
    EXPECT_EQ(log.ErrorCount(), 0);

    const eng::AudioClip* stereo = db.Find<eng::AudioClip>("stereo");
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->SampleRate(), 22050);
    ASSERT_EQ(stereo->Samples().size(), 3u);
    // Each frame is the mean of its two channels over 32768: 16384 and -16384 cancel to 0, and
    // -32768 with 0 gives -0.5. Six stored values make three samples.
    EXPECT_FLOAT_EQ(stereo->Samples()[0], 0.0f);
    EXPECT_FLOAT_EQ(stereo->Samples()[1], 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(stereo->Samples()[2], -0.5f);
    EXPECT_DOUBLE_EQ(stereo->Length(), 3.0 / 22050.0);

    const eng::AudioClip* mono = db.Find<eng::AudioClip>("mono");
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->SampleRate(), 48000);
    // The 2.0 stays as it is: float samples outside -1 to 1 are not clamped on loading.
    EXPECT_EQ(mono->Samples(), (std::vector<float>{0.25f, -1.0f, 2.0f, 0.0f})) << "a sample that is not a number is 0";
}

TEST_F(AudioClipTest, AFileThatCannotBeLoadedIsReportedByNameAndLeavesTheClipEmpty) {
    struct Case {
        const char* file;
        std::string bytes; // not written when empty
        const char* reason;
    };
    // Valid sample data shared by the cases whose fault lies in the format chunk, so that fault is
    // the one reported.
    const std::string pcm = Chunk("data", Pcm16({1, 2}));
    // Each file has one fault. In past_end.wav the data chunk claims 4000 bytes but holds 4.
    const Case cases[] = {
        {"missing.wav", "", "cannot open the file"},
        {"text.wav", "hello, not a sound", "not a RIFF/WAVE file"},
        {"past_end.wav", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", Pcm16({1, 2}), 4000)), "runs past the end"},
        {"pcm24.wav", Riff(Fmt(1, 1, 8000, 24) + pcm), "unsupported sample format: PCM 24-bit"},
        {"float64.wav", Riff(Fmt(3, 1, 8000, 64) + pcm), "unsupported sample format: float 64-bit"},
        {"no_data.wav", Riff(Fmt(1, 1, 8000, 16)), "no data chunk"},
        {"no_fmt.wav", Riff(pcm), "no fmt chunk"},
        {"no_channels.wav", Riff(Fmt(1, 0, 8000, 16) + pcm), "no channels"},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) Write(c.file, c.bytes);
        // Cleared for each case, so the count of 1 below means this file's failure was logged
        // exactly once.
        log.Clear();
        int errors = 0;
        const eng::AudioClip* clip =
            LoadClip(fs::path(c.file).stem().string(), std::string(R"("file": ")") + c.file + "\"", &errors);
        ASSERT_NE(clip, nullptr) << c.file;
        EXPECT_TRUE(clip->IsEmpty()) << c.file;
        EXPECT_EQ(clip->Length(), 0.0) << c.file;
        EXPECT_EQ(errors, 1) << c.file;
        ASSERT_EQ(log.ErrorCount(), 1) << c.file;
        const std::string& text = log.Entries().back().text;
        EXPECT_NE(text.find((Dir() / c.file).generic_string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }

    // Loading from code has no asset entry to name, so the message has to identify the clip by its
    // own name.
    log.Clear();
    eng::AudioClip& coded = db.Create<eng::AudioClip>("coded");
    EXPECT_FALSE(coded.LoadWav(Dir() / "missing.wav"));
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "AudioClip 'coded': cannot load"), 1);
}

// Gives 0 for an empty list. A NaN would go unnoticed, because std::max keeps its first argument
// when the comparison fails.
float Peak(const std::vector<float>& s) {
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::abs(v));
    return peak;
}

// Counts crossings from one sign to the other, about two per cycle of a tone. Zeros are skipped,
// so 1, 0, -1 counts once and 1, 0, 1 not at all; the first sample that is not zero only sets the
// starting sign.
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
    // Without a "sampleRate" the counts imply 44100 Hz: 0.15 s gives 6615 samples. The sine runs
    // 440 * 0.15 = 66 cycles, so 132 sign changes. The glide's 190 fits a pitch rising to double
    // by a constant ratio, 66 / ln 2 = 95.2 cycles; a straight-line rise would give 198. The
    // blip's attack and release are each longer than the whole tone, yet it must still be heard
    // and end near silence.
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
        EXPECT_LE(peak, c.maxPeak + 1e-6f) << c.name;
        EXPECT_EQ(clip->Samples().front(), 0.0f) << c.name << ": starts from silence";
        EXPECT_LT(std::abs(clip->Samples().back()), 0.01f) << c.name << ": released to silence";
        if (c.signChanges >= 0) {
            // The tolerance of 3 leaves room for crossings lost or gained at the ends, yet still
            // tells the glide's 190 from 198.
            EXPECT_NEAR(SignChanges(clip->Samples()), c.signChanges, 3) << c.name;
        }
    }
    EXPECT_EQ(log.ErrorCount(), 0);

    // The same settings under another name, so the samples are generated afresh and compared with
    // the earlier clip's.
    const eng::AudioClip* again = LoadClip("noise_again", R"("tone": {"frequency": 2000, "duration": 0.2,
        "shape": "noise", "sampleRate": 22050})");
    EXPECT_EQ(again->Samples(), db.Find<eng::AudioClip>("noise")->Samples()) << "generation is deterministic";
}

TEST_F(AudioClipTest, BadToneSettingsAndMissingSourcesAreReportedAndLeaveTheClipEmpty) {
    struct Case {
        const char* keys;
        const char* message;
    };
    // The tone cases set one bad value and leave the other keys out, so the message must name that
    // key. The last two cover the choice of source: neither "file" nor "tone", and both at once.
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
        {R"("volume": 1)", "needs \"file\" (a WAV file) or \"tone\""},
        {R"("file": "a.wav", "tone": {})", "not both"},
    };
    int n = 0;
    for (const Case& c : cases) {
        log.Clear();
        // A new name for each case keeps the lookup from finding an earlier clip and ties the
        // logged asset name to this case.
        const std::string name = "bad" + std::to_string(++n);
        int errors = 0;
        const eng::AudioClip* clip = LoadClip(name, c.keys, &errors);
        ASSERT_NE(clip, nullptr) << c.keys;
        EXPECT_TRUE(clip->IsEmpty()) << c.keys;
        EXPECT_EQ(errors, 1) << c.keys;
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, c.message), 1) << c.keys;
        EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "asset '" + name + "'"), 1) << c.keys;
    }

    log.Clear();
    eng::AudioClip& coded = db.Create<eng::AudioClip>("coded");
    eng::ToneSettings tone;
    EXPECT_TRUE(coded.Generate(tone));
    EXPECT_FALSE(coded.IsEmpty());
    // Infinity is above 0, so a check of the lower bound alone would let it through.
    tone.frequency = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(coded.Generate(tone));
    EXPECT_TRUE(coded.IsEmpty()) << "a failed generation does not keep the old samples";
    EXPECT_EQ(log.CountContaining(eng::LogLevel::Error, "AudioClip 'coded': tone frequency"), 1);
}

} // namespace
