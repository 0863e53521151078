/*
 * Drives the audio command end to end: each test renders into its own temporary directory, then
 * checks the exit code, the two text streams and the files left on disk. The Audio helper calls
 * the command in-process with string streams, so no child process is involved. The expected codes
 * are 0 for success, 1 when a clip fails and 2 when the arguments are refused.
 */
#include "tools/audio/AudioCommand.h"
#include "tools/audio/AudioFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using tools::audio::RunAudioCommand;

struct CommandRun {
    int code;
    std::string out, err;
};

CommandRun Audio(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunAudioCommand(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(AudioCommand, RendersTheNamedClipsReportsTheirLevelsAndWritesTheCatalogue) {
    testing_support::TempDir dir;
    // No --soundfont is given, so clip_key_3 renders only where the default soundfont can be
    // loaded.
    const auto run = Audio({"--out", dir.Path().string(), "--only", "clip_bubble_2,clip_key_3", "--catalogue",
                            (dir / "clips.json").string()});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    for (const char* file : {"effects/bubble_2.ogg", "music/key_3.ogg"}) {
        tools::audio::Signal s;
        std::string error;
        EXPECT_TRUE(tools::audio::ReadAudio(dir / file, s, error)) << error;
        EXPECT_EQ(s.channels, 1) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "effects/bubble_1.ogg")) << "only the named clips";
    EXPECT_NE(run.out.find("clip_bubble_2"), std::string::npos);
    // The leading newline pins the match to the start of a table row, and the trailing space ends
    // the family name there.
    EXPECT_NE(run.out.find("\nbubbles "), std::string::npos) << "a line per family:\n" << run.out;
    EXPECT_NE(run.out.find("clips=2 "), std::string::npos) << run.out;
    std::ifstream catalogue(dir / "clips.json");
    std::stringstream text;
    text << catalogue.rdbuf();
    // The catalogue covers the full clip list even though --only rendered two of them.
    EXPECT_EQ(text.str(), tools::audio::CatalogueJson());
}

TEST(AudioCommand, WithoutItsSoundfontTheMusicFailsByNameAndTheEffectsAreStillMade) {
    testing_support::TempDir dir;
    const auto run = Audio({"--out", dir.Path().string(), "--soundfont", (dir / "none.sf2").string(), "--only",
                            "clip_key_1,clip_warning_1"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("clip_key_1"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("none.sf2 is missing"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "effects/warning_1.ogg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "music/key_1.ogg"));

    // This file exists but holds plain text, so it reaches a different error from the missing path
    // above.
    const auto notSoundfont = dir.Write("text.sf2", "not a soundfont");
    const auto bad =
        Audio({"--out", dir.Path().string(), "--soundfont", notSoundfont.string(), "--only", "clip_key_1"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("not a SoundFont 2 file"), std::string::npos) << bad.err;
}

TEST(AudioCommand, BadUsageIsRefusedBeforeAnythingIsWritten) {
    testing_support::TempDir dir;
    const std::string out = (dir / "out").string();
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--out", out, "--loud"}, "unknown argument --loud"},
        {{"--out", out, "--only", "clip_nothing"}, "no clip is named clip_nothing"},
        {{"--out", out, "--soundfont"}, "--soundfont needs a value"},
    };
    for (const auto& c : cases) {
        const auto run = Audio(c.args);
        EXPECT_EQ(run.code, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // The shared output directory must not exist after three refusals, which shows that arguments
    // are checked before rendering starts.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));

    // A regular file stands where a parent directory is needed, so the write fails. The arguments
    // themselves are valid, hence code 1 and not 2.
    const auto unwritable = dir.Write("file", "x");
    const auto run = Audio({"--out", (unwritable / "sub").string(), "--only", "clip_bubble_1"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("bubble_1.ogg: cannot be written"), std::string::npos) << run.err;
}

} // namespace
