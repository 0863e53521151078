// --session: a whole session from a cold start through the simulated
// controllers, puzzles chosen from the menu by pointing, progress kept.
#include "engine/storage/KeyValueStore.h"
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

TEST(Session, AFreshPlayerPagesAndBackThenChoosesTheNextObjectFromTheMenuAndQuits) {
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    const app_test::GameRun run =
        app_test::RunGame({"--headless", "--autoplay", "--session", "2", "--scene", "MainMenu"}, data);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> presses = Lines(run.out, "press ");
    ASSERT_GE(presses.size(), 3u) << run.out;
    EXPECT_EQ(presses[0], "press Arrow next");
    EXPECT_EQ(presses[1], "press Arrow previous");
    EXPECT_EQ(presses[2], "press slot object_gem"); // the Starter Pack's first: the next to solve
    EXPECT_EQ(Lines(run.out, "scene MainMenu").size(), 1u) << run.out;
    const std::vector<std::string> puzzles = Lines(run.out, "puzzle ");
    ASSERT_EQ(puzzles.size(), 2u) << run.out;
    EXPECT_EQ(puzzles[0], "puzzle 1/2: object_gem new next=Main");
    EXPECT_NE(run.out.find("session: puzzles=2/2"), std::string::npos) << run.out;
    const auto store = eng::OpenPersistentStore(data);
    EXPECT_EQ(store->GetInt("Starter Pack", -1), 2);
    EXPECT_EQ(store->GetInt("LastVisit_Starter Pack", -1), 0); // the menu showed the pack at 0
}

TEST(Session, AFinishedPackSendsThePlayerToThePackWithANextObject) {
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    {
        const auto store = eng::OpenPersistentStore(data);
        store->SetInt("Starter Pack", 13);
        store->SetInt("CompletedTutorial", 1);
        ASSERT_TRUE(store->Save() && store->Flush());
    }
    const app_test::GameRun run =
        app_test::RunGame({"--headless", "--autoplay", "--session", "1", "--scene", "MainMenu"}, data);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("press slot object_diamond"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("puzzle 1/1: object_diamond new"), std::string::npos) << run.out;
    EXPECT_EQ(eng::OpenPersistentStore(data)->GetInt("Explorer Pack", -1), 1);
}

} // namespace
