/*
 * Checks what the command line parser accepts and refuses, then what headless runs leave in their
 * data directory. The plain run goes through RunGame, which calls app::Main with the output
 * captured. The corrupt-save test builds app::Game itself, because it inspects the persistent
 * store while that game is still alive.
 */
#include "app/Game.h"
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(CommandLine, UnderstoodOptionsAndErrors) {
    const auto ok = app::ParseCommandLine(
        {"--headless", "--scene", "Main", "--object", "gem", "--frames", "12", "--seed", "7", "--data-dir", "/tmp/x"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.scene, "Main");
    EXPECT_EQ(ok.options.frames, 12);
    EXPECT_EQ(ok.options.seed, 7u);
    EXPECT_EQ(ok.options.dataDir, "/tmp/x");

    // The last two cases show that a number with trailing text is refused and that a flag is not
    // taken as another flag's value.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"}, {"--seed", "1x"}, {"--scene", "--headless"},
    };
    for (const auto& args : bad) EXPECT_FALSE(app::ParseCommandLine(args).error.empty()) << args[0];
}

TEST(Game, AHeadlessRunKeepsItsProgressInTheDataDirectory) {
    TempDir dir;
    const app_test::GameRun run = app_test::RunGame({"--headless", "--frames", "5"}, dir.Path() / "data");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "data" / "progress.db"));
}

TEST(Game, ACorruptSaveFileIsMovedAsideAndTheGameStartsFromDefaults) {
    // Created before the game so that errors logged during Init are counted.
    eng::RecordingLogSink log;
    TempDir dir;
    {
        // The enclosing block closes the file, so its contents are on disk before Init opens it.
        std::ofstream f(dir.Path() / "progress.db", std::ios::binary);
        f << "this is not a database, it is a shopping list";
    }
    app::Options o;
    o.headless = true;
    o.frames = 3;
    o.dataDir = dir.Path().string();
    app::Game game(o);
    ASSERT_TRUE(game.Init());
    EXPECT_EQ(game.RunHeadless(3), 0);
    EXPECT_GE(log.ErrorCount(), 1);
    EXPECT_FALSE(eng::PersistentStore().HasKey("Starter Pack"));
    int movedAside = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().filename().string().find("corrupt") != std::string::npos) ++movedAside;
    EXPECT_EQ(movedAside, 1);
    // Writing must work again after the damaged file was moved aside, not just reading defaults.
    eng::PersistentStore().SetInt("Starter Pack", 2);
    EXPECT_TRUE(eng::PersistentStore().Save());
}

} // namespace
