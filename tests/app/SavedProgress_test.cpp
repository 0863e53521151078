// A solved puzzle is kept from one run of the game to the next.
#include "engine/storage/KeyValueStore.h"
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

struct Progress {
    int starterPack = -1;
    int total = -1;
};

// What the data directory holds, read back through the store as the next run
// would read it.
Progress Stored(const std::filesystem::path& dataDir) {
    std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dataDir);
    return {store->GetInt("Starter Pack", -1), store->GetInt("TotalNumberOfCompleted", -1)};
}

TEST(SavedProgress, SolvingThePacksFirstObjectAdvancesItOnceAndCountsEveryRun) {
    testing_support::TempDir dir;
    const std::filesystem::path data = dir.Path() / "data";
    const std::vector<std::string> args = {"--headless", "--autoplay", "--object", "gem", "--seed", "2"};

    const app_test::GameRun first = app_test::RunGame(args, data);
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_TRUE(std::filesystem::exists(data / "progress.db"));
    Progress p = Stored(data);
    EXPECT_EQ(p.starterPack, 1);
    EXPECT_EQ(p.total, 1);

    // The same object again is a repeat: the pack stays, the total grows.
    const app_test::GameRun second = app_test::RunGame(args, data);
    ASSERT_EQ(second.status, 0) << second.out;
    p = Stored(data);
    EXPECT_EQ(p.starterPack, 1);
    EXPECT_EQ(p.total, 2);
}

} // namespace
