#pragma once
// One run of the game: the world, the authored data and the saved progress,
// set up from the command line.
#include "app/AudioOutput.h"
#include "app/CommandLine.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/scene/World.h"
#include "engine/storage/KeyValueStore.h"

#include <filesystem>
#include <memory>

namespace app {

class Game {
public:
    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Loads the authored data and checks it as --validate-content does,
    // registers the scenes, settles the puzzle and the start scene, and only
    // then opens the saved progress. False (with the reasons in the log, each
    // naming the file or asset at fault) when the game cannot start; nothing
    // has been created on disk then.
    bool Init();
    // Runs the start scene for the given number of fixed frames, or until
    // the game asks to quit. Returns the exit status.
    int RunHeadless(int frames);

    eng::World& World() { return m_world; }
    // The options as settled by Init (a --model or --object run starts "Main").
    const Options& GetOptions() const { return m_options; }
    eng::AssetDatabase& Assets() { return m_assets; }
    const std::filesystem::path& AssetDirectory() const { return m_assetDir; }
    // The run's sound: a headless run's is opened by Init, a window's by the
    // window; Main finishes it when the run ends.
    AudioOutput& Audio() { return m_audio; }

private:
    bool ChoosePuzzle();

    Options m_options;
    AudioOutput m_audio; // the last to go: clips and sources may still reach it
    // The world goes first: its scenes' components still reach assets (a
    // listener leaving its event) while they are torn down.
    eng::AssetDatabase m_assets;
    eng::World m_world;
    std::unique_ptr<eng::KeyValueStore> m_store;
    std::filesystem::path m_assetDir;
};

// The whole program: parses `args` (without the program name), runs, and
// returns the exit status (2 for a command line it does not understand).
int Main(const std::vector<std::string>& args);

} // namespace app
