// --chain: puzzles played one after another through the real scene flow, as
// a player who never leaves the headset would, with the progress kept.
#include "app/CommandLine.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using app_test::Lines;

// The number goes in as text and is not checked here, so a bad count would reach the parser
// unchanged.
std::vector<std::string> Chain(int n, const std::string& object) {
    return {"--headless", "--autoplay", "--object", object, "--chain", std::to_string(n)};
}

TEST(Chain, FiveNewObjectsInARowThenTheSameFiveAgainAsRepeats) {
    // One directory serves both passes of the loop below: the second pass counts as repeats only
    // because it finds the progress the first one stored. A directory made inside the loop would
    // make both passes "new".
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    // Listed in the order of play: entry i must appear in output line i + 1, so "chain 2/5:
    // object_tent" is the second.
    const char* objects[] = {"object_gem", "object_tent", "object_star", "object_crystal", "object_heart"};
    struct Run {
        const char* kind;
        const char* summary;
        int total;
    };
    // A repeat's end sequence is where the model is thrown; every puzzle
    // zooms and turns once.
    const Run runs[] = {{"new", "complete=5 new=5 repeat=0 zooms=5 throws=0", 5},
                        {"repeat", "complete=5 new=0 repeat=5 zooms=5 throws=5", 10}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.kind);
        const app_test::GameRun run = app_test::RunGame(Chain(5, "gem"), data);
        ASSERT_EQ(run.status, 0) << run.out;
        const std::vector<std::string> puzzles = Lines(run.out, "chain ");
        // This has to stop the test, since the loop below indexes five entries.
        ASSERT_EQ(puzzles.size(), 5u) << run.out;
        for (std::size_t i = 0; i < 5; ++i) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; what follows "faces=" is left open.
            EXPECT_EQ(puzzles[i].rfind("chain " + std::to_string(i + 1) + "/5: " + objects[i] + " faces=", 0), 0u)
                << puzzles[i];
            EXPECT_NE(puzzles[i].find(std::string(" ") + r.kind + " next=Main"), std::string::npos) << puzzles[i];
        }
        EXPECT_NE(run.out.find(r.summary), std::string::npos) << run.out;
        const auto store = eng::OpenPersistentStore(data);
        // The pack's progress stays at 5 after the repeats, while the total grows from 5 to 10.
        // The default of -1 tells a key that was never stored from a stored zero.
        EXPECT_EQ(store->GetInt("Starter Pack", -1), 5);
        EXPECT_EQ(store->GetInt("TotalNumberOfCompleted", -1), r.total);
    }
}

TEST(Chain, TheCreditsOrTheMenuEndTheChain) {
    struct Case {
        const char* object;
        int explorerProgress; // stored before the run
        const char* next;
        const char* kind;
    };
    const Case cases[] = {
        {"cup", 6, "Credits", "new"},         // the twentieth of the whole list, solved for the first time
        {"snowman", 14, "MainMenu", "repeat"} // the last of the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // A directory for each case, so that progress stored for one cannot change whether the
        // next counts as new.
        testing_support::TempDir dir;
        const std::filesystem::path data = dir.Path() / "data";
        {
            // The inner block ends this handle's life before the game opens the same folder.
            const auto store = eng::OpenPersistentStore(data);
            store->SetInt("Explorer Pack", c.explorerProgress);
            ASSERT_TRUE(store->Save() && store->Flush());
        }
        // Three puzzles are asked for but one is expected: stopping early still gives status 0,
        // and the summary reads 1/3.
        const app_test::GameRun run = app_test::RunGame(Chain(3, c.object), data);
        EXPECT_EQ(run.status, 0) << run.out;
        const std::vector<std::string> puzzles = Lines(run.out, "chain ");
        ASSERT_EQ(puzzles.size(), 1u) << run.out;
        EXPECT_NE(puzzles[0].find(std::string(c.kind) + " next=" + c.next), std::string::npos) << puzzles[0];
        EXPECT_EQ(Lines(run.out, std::string("chain: ") + c.next + " follows").size(), 1u) << run.out;
        EXPECT_NE(run.out.find("chain: puzzles=1/3 complete=1"), std::string::npos) << run.out;
    }
}

TEST(Chain, TheFlagNeedsAnObjectToStartFromAndAWholeNumber) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--headless", "--chain", "2", "--object", "gem"}, "--chain needs --autoplay"},
        {{"--headless", "--autoplay", "--model", "m.obj", "--chain", "2"}, "--chain needs --object NAME"},
        {{"--headless", "--autoplay", "--object", "gem", "--chain", "0"}, "--chain needs a number of puzzles"},
        {{"--headless", "--autoplay", "--object", "gem", "--chain", "x"}, "--chain needs a number of puzzles"},
        {{"--headless", "--autoplay", "--object", "gem", "--chain"}, "missing value for --chain"},
    };
    for (const auto& [args, error] : cases) {
        const app::ParseResult r = app::ParseCommandLine(args);
        // Only the start of the error is compared, so the parser may add detail after it. An empty
        // error fails, because each expected text is non-empty.
        EXPECT_EQ(r.error.rfind(error, 0), 0u) << r.error;
    }
    // The counterpart to the refusals: a well-formed list from the same helper gives no error.
    EXPECT_EQ(app::ParseCommandLine(Chain(2, "gem")).error, "");
}

} // namespace
