// Pictures of the celebration: --moment picks a time after the completion,
// and a moment the run cannot reach is refused with no picture written.
#include "app/CommandLine.h"
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;

TEST(MomentFlag, IsReadAndCheckedAgainstTheFlagsItNeeds) {
    struct Case {
        std::vector<std::string> args;
        const char* error; // empty when understood
    };
    const std::vector<std::string> run = {"--headless", "--autoplay", "--object", "diamond", "--screenshot", "a.png"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = run;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Case cases[] = {
        {with({"--moment", "complete"}), ""},
        {with({"--moment", "fireworks"}), ""},
        {with({"--moment", "portal"}), ""},
        {with({"--moment", "end"}), ""},
        {with({"--moment", "confetti"}),
         "--moment needs one of complete, fireworks, portal, end, panel; got 'confetti'"},
        {with({"--moment"}), "--moment"},
        {{"--headless", "--autoplay", "--object", "diamond", "--moment", "end"}, "--moment needs --screenshot"},
        {{"--headless", "--screenshot", "a.png", "--moment", "end"},
         "--moment needs --screenshot FILE.png and --autoplay"},
    };
    for (const Case& c : cases) {
        const app::ParseResult r = app::ParseCommandLine(c.args);
        if (*c.error == '\0') {
            EXPECT_EQ(r.error, "") << c.args.back();
            EXPECT_EQ(r.options.moment, c.args.back());
        } else {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        }
    }
}

// The end sequence needs a repeat: a fresh player's object is solved twice.
// The portal then cannot be shown for it, and says why instead of writing a
// picture of something else.
TEST(Moments, EndSolvesTwiceAndThePortalOfASolvedObjectIsRefused) {
    TempDir dir;
    const std::filesystem::path end = dir.Path() / "end.png", portal = dir.Path() / "portal.png";
    const app_test::GameRun first = app_test::RunGame(
        {"--headless", "--autoplay", "--object", "diamond", "--screenshot", end.string(), "--moment", "end"},
        dir.Path() / "data");
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_NE(first.out.find("after the repeat completion"), std::string::npos) << first.out;
    EXPECT_GT(std::filesystem::file_size(end), 1000u);

    const app_test::GameRun second = app_test::RunGame(
        {"--headless", "--autoplay", "--object", "diamond", "--screenshot", portal.string(), "--moment", "portal"},
        dir.Path() / "data");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.out.find("the portal opens for an object solved the first time"), std::string::npos) << second.out;
    EXPECT_FALSE(std::filesystem::exists(portal));
}

} // namespace
