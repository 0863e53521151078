/*
 * Drives a whole play session by setting simulated head and hand poses and trigger states, then
 * stepping the world one fixed frame at a time. Run waits for the menu, then alternates between
 * choosing an object there and handing the puzzle to an AutoPlayer, and the scene that loads next
 * decides where the loop goes. A subscription to scene loads keeps the latest name in m_scene,
 * which the waits and the puzzle loop watch. Time limits are counted in frames, not on the clock,
 * and a quit request cuts the stepping loops short.
 */
#include "app/SessionPlayer.h"

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/DesktopPointing.h"
#include "app/Game.h"
#include "app/SessionPanelSteps.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/xr/ScriptedXrBackend.h"
#include "engine/xr/XrInput.h"
#include "menu/Menu_ObjectPack.h"
#include "menu/Menu_ObjectSlot.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "mesh_scene/SO_MeshState.h"
#include "scenes/SceneAssets.h"

#include <glm/gtx/quaternion.hpp>

namespace app {
namespace {

constexpr float kFrame = 1.0f / 90.0f;
constexpr glm::vec3 kEyes{0, eng::kDesktopEyeHeight, 0};
constexpr double kSceneWait = 20;      // seconds for a scene to come
constexpr double kHandBackWait = 120;  // for a scene that hands back to the menu by itself (the credits)
constexpr double kGrowIn = 2.5;        // the menu's objects growing in
constexpr double kPuzzleSeconds = 900; // one puzzle, solved and its sequence over

// Searches roots only, not their children, and passes over an inactive one even if its name
// matches. The scene keeps ownership of the result.
eng::GameObject* FindRoot(eng::World& world, const std::string& name) {
    for (eng::Scene* s : world.LoadedScenes())
        for (const auto& root : s->Roots())
            if (root->Name() == name && root->ActiveInHierarchy()) return root.get();
    return nullptr;
}

} // namespace

SessionPlayer::SessionPlayer(Game& game, eng::ScriptedXrBackend& xr, Vorn::MeshScene::SO_MeshState& state,
                             std::uint64_t seed, std::FILE* out)
    : m_game(game), m_world(game.World()), m_xr(xr), m_state(state), m_seed(seed), m_out(out) {
    // The callback captures this, so the destructor has to give the token back before the object
    // goes.
    m_token = m_world.SubscribeSceneLoaded([this](eng::Scene& s, eng::LoadMode) {
        m_scene = s.Name();
        Print("scene " + m_scene);
    });
}

SessionPlayer::~SessionPlayer() { m_world.UnsubscribeSceneLoaded(m_token); }

void SessionPlayer::Print(const std::string& line) {
    if (!m_out) return;
    std::fprintf(m_out, "%s\n", line.c_str());
    std::fflush(m_out);
}

void SessionPlayer::Step() { m_world.Step(kFrame); }

void SessionPlayer::Frames(int n) {
    for (int i = 0; i < n && !m_world.QuitRequested(); ++i) Step();
}

void SessionPlayer::Seconds(double seconds) { Frames(int(seconds / kFrame + 0.5)); }

bool SessionPlayer::WaitFor(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < int(seconds / kFrame) && !m_world.QuitRequested(); ++i) {
        if (done()) return true;
        Step();
    }
    // The loop tests before each step, so what the final frame brought is only seen by this last
    // test.
    return done();
}

bool SessionPlayer::WaitForScene(const std::string& name, double seconds) {
    // Being loaded is not enough: the scene must also be the latest to load, so one still present
    // from earlier does not count once another has followed it.
    return WaitFor([&] { return m_world.FindLoadedScene(name) != nullptr && m_scene == name; }, seconds);
}

void SessionPlayer::PointAt(glm::vec3 world, eng::XrNode hand) {
    // Poses are given in tracking space, so the world position is brought there first.
    const glm::mat4 toTracking = glm::inverse(TrackingToWorld(m_world));
    const glm::vec3 target = glm::vec3(toTracking * glm::vec4(world, 1));
    const glm::vec3 from = kEyes + glm::vec3(hand == eng::XrNode::RightHand ? 0.15f : -0.15f, -0.3f, 0.3f);
    m_xr.SetPose(eng::XrNode::Head, {kEyes, glm::quat(1, 0, 0, 0)});
    // A hand points along +Z at identity, so the rotation is the one that turns +Z onto the line
    // from hand to target. glm::rotation needs unit vectors, and the target must not lie at the
    // hand itself.
    m_xr.SetPose(hand, {from, glm::rotation(glm::vec3(0, 0, 1), glm::normalize(target - from))});
}

// The target's position is read once, so the hand does not follow it if it moves during these ten
// frames. Trigger down and trigger up each last three frames, so that the world steps with both
// states.
void SessionPlayer::Press(const eng::GameObject& target, const std::string& label) {
    PointAt(target.Position(), eng::XrNode::RightHand);
    Frames(4); // the pointer's ray finds it (and the target swells)
    Print("press " + label);
    ++m_presses;
    m_xr.SetButton(eng::XrNode::RightHand, eng::XrButton::Trigger, true);
    Frames(3);
    m_xr.SetButton(eng::XrNode::RightHand, eng::XrButton::Trigger, false);
    Frames(3);
}

// True means that a slot was pressed, not that its scene has loaded; Run waits for that.
bool SessionPlayer::PlayMenu(bool pageFirst) {
    auto* all = scenes::Find(m_game.Assets(), scenes::asset::AllPacksAvailable);
    auto* currentPack = scenes::Find(m_game.Assets(), scenes::asset::CurrentPack);
    if (!all || !currentPack) return false;
    Seconds(kGrowIn);
    const int packs = static_cast<int>(all->AllPackLayoutsLoaded.size());
    // Reports only that the arrow was found and pressed. Whether the pack changed is for the
    // caller to check.
    auto page = [&](bool forward) {
        eng::GameObject* arrow = FindRoot(m_world, forward ? "Arrow next" : "Arrow previous");
        if (!arrow) return false;
        Press(*arrow, forward ? "Arrow next" : "Arrow previous");
        Seconds(0.5);
        return true;
    };
    // Once a session: to the other pack and back, as a player looks around.
    if (pageFirst && packs > 1) {
        // On the last pack the look around goes back first: with 3 packs, pack 2 gives previous
        // then next, while packs 0 and 1 give next then previous.
        const bool forward = currentPack->RuntimeValue < packs - 1;
        if (page(forward)) page(!forward);
        Seconds(kGrowIn);
    }
    // The shown pack's next object, else the first pack that has one (paged to), else slot 0.
    auto nextIn = [&](int p) -> Vorn::Menu::Menu_ObjectSlot* {
        if (p < 0 || p >= packs) return nullptr;
        const auto* layout = all->AllPackLayoutsLoaded[std::size_t(p)].get();
        if (!layout) return nullptr;
        for (const auto& slot : layout->SceneObjectsSlots)
            if (slot && slot->_slotState == Vorn::Menu::SlotState::NextModel) return slot.get();
        return nullptr;
    };
    // Stays on the shown pack if no pack has a next object, which leaves the choice to the slot 0
    // fallback below.
    int target = currentPack->RuntimeValue;
    if (!nextIn(target))
        for (int p = 0; p < packs; ++p)
            if (nextIn(p)) {
                target = p;
                break;
            }
    while (currentPack->RuntimeValue != target && !m_world.QuitRequested()) {
        const int before = currentPack->RuntimeValue;
        // A press that leaves the pack unchanged ends the attempt; otherwise this loop could press
        // the arrow forever.
        if (!page(target > before) || currentPack->RuntimeValue == before) return false;
        if (currentPack->RuntimeValue == target) Seconds(kGrowIn);
    }
    Vorn::Menu::Menu_ObjectSlot* slot = nextIn(target);
    if (!slot && target >= 0 && target < packs && all->AllPackLayoutsLoaded[std::size_t(target)])
        if (const auto& slots = all->AllPackLayoutsLoaded[std::size_t(target)]->SceneObjectsSlots; !slots.empty())
            slot = slots.front().get();
    if (!slot) return false;
    const std::string name = slot->SceneObject ? slot->SceneObject->Name() : "an object";
    Press(slot->Owner(), "slot " + name);
    return true;
}

bool SessionPlayer::PlayPuzzle(int number, int puzzles, std::string& next) {
    auto* starter = scenes::Find(m_game.Assets(), scenes::asset::SceneStarter);
    auto* newMesh = scenes::Find(m_game.Assets(), scenes::asset::HasCompletedNewMesh);
    const std::string object = starter && starter->SceneObject ? starter->SceneObject->Name() : "(none)";
    // Each puzzle gets its own seed: with a session seed of 7, puzzles 1 and 2 play with 8 and 9.
    AutoPlayer player(m_world, m_xr, m_state, m_seed + std::uint64_t(number), nullptr);
    const std::string entered = m_scene;
    bool complete = false, fresh = false;
    m_scene.clear(); // the next load names what followed
    const int frameLimit = int(kPuzzleSeconds / kFrame);
    for (int i = 0; i < frameLimit && !m_world.QuitRequested(); ++i) {
        player.BeforeFrame();
        Step();
        // Checked before AfterFrame, so the player does no more work once another scene has
        // loaded.
        if (!m_scene.empty()) break;
        player.AfterFrame();
        if (!complete && player.IsComplete()) {
            complete = true;
            // Read once, in the frame where the puzzle is first seen complete, so later changes to
            // the flag do not alter the report.
            fresh = newMesh && newMesh->RuntimeValue;
        }
    }
    next = m_scene;
    // Nothing followed, so the name is put back for CurrentScene, while next stays empty to tell
    // Run.
    if (m_scene.empty()) m_scene = entered;
    Print("puzzle " + std::to_string(number) + "/" + std::to_string(puzzles) + ": " + object + " " +
          (complete ? (fresh ? "new" : "repeat") : "unsolved") + " next=" + (next.empty() ? "(none)" : next));
    return complete && !next.empty();
}

int SessionPlayer::Run(const std::string& startScene, int puzzles) {
    m_world.LoadScene(startScene);
    Step();
    // "Load" and "MainMenu" come to the menu within seconds; a session may
    // also start at a scene that takes longer to hand over (the credits).
    const double startWait = startScene == "Load" || startScene == "MainMenu" ? kSceneWait : kHandBackWait;
    if (!WaitForScene("MainMenu", startWait)) {
        Print("session: the menu did not open within " + std::to_string(int(startWait)) + " s");
        return 1;
    }
    int played = 0;
    bool paged = false;
    std::string next = "MainMenu";
    while (played < puzzles && !m_world.QuitRequested()) {
        if (next == "MainMenu") {
            if (!PlayMenu(!paged)) {
                Print("session: nothing to choose in the menu");
                return 1;
            }
            paged = true;
            if (!WaitForScene("Main", kSceneWait)) {
                Print("session: the chosen puzzle did not load");
                return 1;
            }
        }
        if (!PlayPuzzle(played + 1, puzzles, next)) {
            Print("session: the puzzle was not solved or nothing followed it");
            return 1;
        }
        ++played;
        // Leaves before any return to the menu, so the quit step starts from whichever scene
        // followed the last puzzle.
        if (played == puzzles) break;
        // Without the hook, next stays "Main" and the loop goes straight to PlayPuzzle, skipping
        // the menu.
        if (next == "Main" && returnToMenu) {
            if (!returnToMenu(*this) || !WaitForScene("MainMenu", kSceneWait)) {
                Print("session: could not return to the menu");
                return 1;
            }
            next = "MainMenu";
        } else if (next != "Main" && next != "MainMenu") {
            // The credits, say: they hand back to the menu themselves.
            if (!WaitForScene("MainMenu", kHandBackWait)) {
                Print("session: " + next + " did not return to the menu");
                return 1;
            }
            next = "MainMenu";
        }
    }
    if (quit) {
        if (!quit(*this)) {
            Print("session: could not quit");
            return 1;
        }
    } else {
        Print("quit");
        m_world.RequestQuit();
    }
    Print("session: puzzles=" + std::to_string(played) + "/" + std::to_string(puzzles) +
          " presses=" + std::to_string(m_presses));
    // Fewer puzzles than asked for get this far only when a quit request ended the loop early.
    return played == puzzles ? 0 : 1;
}

int RunSession(Game& game, const Options& options) {
    // The cast gives null when the world's input runs on another backend, which has no poses or
    // buttons to script.
    auto* xr = dynamic_cast<eng::ScriptedXrBackend*>(&game.World().Input().Backend());
    auto* state = scenes::Find(game.Assets(), scenes::asset::MeshState);
    if (!xr || !state) {
        eng::Log::Error("The session player needs a headless run and the MeshState asset");
        return 1;
    }
    SessionPlayer player(game, *xr, *state, options.seed, stdout);
    // Has to come before Run, which consults the hooks as it plays.
    AddHandPanelSteps(player);
    return player.Run(options.scene, options.session);
}

} // namespace app
