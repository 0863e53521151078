// The command line as a whole: each argument list, its exit status and what
// it says; and a line that is refused leaves nothing behind, not even the
// data directory.
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Files under `dir`, for a message when there should be none.
std::string Listing(const fs::path& dir) {
    // Stays empty when the directory holds nothing. The walk goes into subfolders and lists
    // folders as well as files, so an empty data folder shows up too.
    std::string text;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) text += entry.path().string() + "\n";
    return text;
}

// Each row runs the game in a directory of its own, so rows do not depend on their order. The
// status picks the checks: 2 adds the one-line rule, and anything but 0 adds the rule that the
// directory stays empty.
TEST(CommandLine, EachArgumentListGivesItsStatusAndMessageAndRefusalsTouchNothing) {
    struct Case {
        std::vector<std::string> args; // "@" starts a path inside the test's directory
        // In the table, 2 goes with options that are refused, 1 with a scene, object, model or
        // asset folder that is not found, and 0 with a run that succeeds.
        int status;
        // Matched anywhere in the output, so a row can name just the telling part, such as
        // "missing.glb", without the path before it.
        const char* message; // in the output; for status 2 the whole output is this one line
    };
    const Case cases[] = {
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--frames"}, 2, "missing value for --frames"},
        {{"--frames", "ten"}, 2, "--frames needs a whole number of frames, got 'ten'"},
        {{"--frames", "-1"}, 2, "--frames needs a whole number"},
        {{"--seed", "1x"}, 2, "--seed needs a non-negative whole number"},
        {{"--scene", "--headless"}, 2, "missing value for --scene"},
        {{"--width", "8"}, 2, "--width needs a size from 16 to 8192 pixels"},
        {{"--seconds", "-2"}, 2, "--seconds needs a time from 0 to 3600"},
        {{"--language", "de"}, 2, "--language needs en, pt or es, got 'de'"},
        {{"--headless", "--moment", "panel"}, 2, "--moment panel needs --screenshot FILE.png"},
        {{"--headless", "--moment", "menu"}, 2, "--moment needs one of complete, fireworks, portal, end, panel"},
        {{"--headless", "--autoplay", "--object", "gem", "--screenshot", "a.png", "--moment", "panel"},
         2,
         "--moment panel is a picture of the hand panel, taken without --autoplay"},
        {{"--headless", "--scene", "Main"}, 2, "--scene Main needs --model FILE or --object NAME"},
        {{"--headless", "--frames", "1", "--language", "PT"}, 0, "ran 1 frames of scene Load"},
        {{"--headless", "--model", ""}, 2, "empty value for --model"},
        {{"--headless", "--object", ""}, 2, "empty value for --object"},
        {{"--headless", "--data-dir", ""}, 2, "empty value for --data-dir"},
        {{"--headless", "--assets", ""}, 2, "empty value for --assets"},
        {{"--headless", "--scene", ""}, 2, "empty value for --scene"},
        {{"--headless", "--screenshot", ""}, 2, "empty value for --screenshot"},
        {{"--headless", "--gallery", ""}, 2, "empty value for --gallery"},
        {{"--headless", "--autoplay"}, 2, "--autoplay needs --model FILE, --object NAME or --session N"},
        {{"--headless", "--session", "3"}, 2, "--session needs --autoplay"},
        {{"--headless", "--autoplay", "--session", "0"}, 2, "--session needs a number of puzzles from 1 to 1000"},
        {{"--headless", "--autoplay", "--session", "2", "--object", "object_gem"},
         2,
         "--session plays from a cold start"},
        {{"--headless", "--pack", "-1"}, 2, "--pack needs the place of a pack from 0"},
        {{"--autoplay", "--object", "object_gem"}, 2, "--autoplay needs --headless"},
        {{"--headless", "--screenshot", "@/shot.jpg"}, 2, "--screenshot writes a PNG picture"},
        {{"--headless", "--gallery", "@/all.png.txt"}, 2, "--gallery writes a PNG picture"},
        {{"--headless", "--screenshot", "png"}, 2, "the file name must end in .png, got 'png'"},
        {{"--screenshot", "@/shot.png"}, 2, "--screenshot needs --headless"},
        {{"--gallery", "@/all.png", "--data-dir", "@/D"}, 2, "--gallery needs --headless"},
        {{"--headless", "--gallery", "@/all.png", "--screenshot", "@/shot.png"},
         2,
         "--gallery and --screenshot cannot be used together"},
        {{"--headless", "--gallery", "@/all.png", "--autoplay", "--object", "object_gem"},
         2,
         "--gallery and --autoplay cannot be used together"},
        {{"--model", "@/a.obj", "--object", "object_gem"}, 2, "--model and --object cannot be used together"},
        {{"--headless", "--screenshot", "@/nowhere/shot.png"}, 2, "the folder"},
        {{"--headless", "--gallery", "@"}, 2, "--gallery writes a PNG picture"},
        {{"--headless", "--scene", "Nowhere"}, 1, "Scene not found: Nowhere"},
        {{"--headless", "--object", "object_nowhere"}, 1, "No object named 'object_nowhere'"},
        {{"--headless", "--model", "@/missing.glb"}, 1, "missing.glb"},
        {{"--headless", "--assets", "@/no assets"}, 1, "Asset folder not found"},
        {{"--help"}, 0, "usage: pelmora"},
        {{"--version"}, 0, "pelmora "},
        {{"--headless", "--frames", "2"}, 0, "ran 2 frames of scene Load"},
        {{"--headless", "--frames", "2", "--object", "object_gem"}, 0, "ran 2 frames of scene Main"},
        {{"--headless", "--screenshot", "@/shot.PNG", "--width", "64", "--height", "48"}, 0, "wrote "},
    };
    for (const Case& c : cases) {
        // Starts empty for every row, which is what gives the emptiness check at the end its
        // meaning.
        TempDir dir;
        std::vector<std::string> args;
        // Keeps the "@" form instead of the real path, so a failing row reads as it does in the
        // table.
        std::string shown;
        for (const std::string& a : c.args) {
            // Only a leading "@" is replaced: "@/shot.png" becomes the directory followed by
            // "/shot.png", and "@" alone becomes the directory itself. An empty argument has no
            // match at position 0 and is passed on as it is, which the "empty value" rows rely on.
            args.push_back(a.rfind('@', 0) == 0 ? dir.Path().string() + a.substr(1) : a);
            // The quotes keep an empty argument visible in the trace, as ''.
            shown += " '" + a + "'";
        }
        SCOPED_TRACE("pelmora" + shown);
        // The data folder is only named here, not created. If it exists after a refusal, the run
        // made it.
        const app_test::GameRun run = app_test::RunGame(args, dir.Path() / "data");
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        if (c.status == 2) {
            // Exactly one newline: a second line, such as a usage text after the error, would
            // fail, and so would a message without its line end.
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
            // With the newline count above, this ties the single line to the program's own prefix,
            // so the row's message has to stand in that same line.
            EXPECT_EQ(run.out.rfind("pelmora: ", 0), 0u) << run.out;
        }
        // Covers status 1 as well as 2: a run that fails on a missing scene or model must also
        // leave nothing. Successful runs are exempt because they may write, as the row with
        // "@/shot.PNG" does.
        if (c.status != 0) {
            // The listing is built only when the check fails, so it costs nothing on a passing
            // row.
            EXPECT_TRUE(fs::is_empty(dir.Path())) << Listing(dir.Path());
        }
    }
}

} // namespace
