#pragma once
// The scripted player of a whole session: from a cold start, only through
// the simulated controllers (poses and buttons), as a person would play. It
// waits through the loading scene, pages to the next pack and back once,
// finds the next object in the menu by pointing and presses it, plays the
// puzzle with the puzzle player (AutoPlayer), and after `puzzles` puzzles
// quits. It prints each scene entered ("scene NAME") and each press ("press
// WHAT"), one line each, and a summary.
//
// The hand panel's steps plug in through the hooks: `returnToMenu` (from a
// puzzle scene back to the menu) and `quit` (from the menu, ending the run).
// Without them, a puzzle that moves straight on to the next object is played
// too, and the run ends by asking the world to quit.
#include <glm/vec3.hpp>

#include <cstdio>
#include <functional>
#include <string>

namespace eng {
class GameObject;
class ScriptedXrBackend;
class World;
enum class XrNode;
} // namespace eng
namespace Vorn::MeshScene {
class SO_MeshState;
}

namespace app {

class Game;
struct Options;

class SessionPlayer {
public:
    SessionPlayer(Game& game, eng::ScriptedXrBackend& xr, Vorn::MeshScene::SO_MeshState& state, std::uint64_t seed,
                  std::FILE* out);
    ~SessionPlayer();
    SessionPlayer(const SessionPlayer&) = delete;
    SessionPlayer& operator=(const SessionPlayer&) = delete;

    // Plays `puzzles` puzzles from `startScene`. 0 when they were all solved
    // and the run quit; 1 when something did not come (a scene, a puzzle's
    // end) within its time, with the reason printed.
    int Run(const std::string& startScene, int puzzles);

    std::function<bool(SessionPlayer&)> returnToMenu;
    std::function<bool(SessionPlayer&)> quit;

    // Building blocks for steps.
    eng::World& World() { return m_world; }
    std::FILE* Out() { return m_out; }
    // The scene loaded last (by name); empty before the first.
    const std::string& CurrentScene() const { return m_scene; }
    void Frames(int n);
    void Seconds(double seconds);
    // Steps frames until `done` or `seconds` have passed; whether it came.
    bool WaitFor(const std::function<bool()>& done, double seconds);
    bool WaitForScene(const std::string& name, double seconds);
    // Turns `hand` (0.3 m in front of the eyes) to point at a world position.
    void PointAt(glm::vec3 world, eng::XrNode hand);
    // Points the right hand at `target`, lets the pointer see it, presses and
    // releases the trigger, printing "press LABEL".
    void Press(const eng::GameObject& target, const std::string& label);

private:
    bool PlayMenu(bool pageFirst);
    bool PlayPuzzle(int number, int puzzles, std::string& next);
    void Step();
    void Print(const std::string& line);

    Game& m_game;
    eng::World& m_world;
    eng::ScriptedXrBackend& m_xr;
    Vorn::MeshScene::SO_MeshState& m_state;
    std::uint64_t m_seed;
    std::FILE* m_out;
    std::string m_scene;
    std::uint64_t m_token = 0;
    int m_presses = 0;
};

// --autoplay --session N: the session player on the game's world.
int RunSession(Game& game, const Options& options);

} // namespace app
