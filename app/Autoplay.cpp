#include "app/AutoPlayer.h"
#include "app/FrameFigures.h"
#include "app/Frontends.h"
#include "app/Game.h"
#include "engine/base/Log.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/Renderer.h"
#include "engine/xr/XrInput.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "mesh_scene/Mesh_SceneManager.h"
#include "scenes/SceneAssets.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace app {
namespace {

constexpr float kFrame = 1.0f / 90.0f;
using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// What the chain reports of one puzzle.
struct ChainPuzzle {
    std::string object;
    int faces = 0, total = 0, lines = 0;
    long frames = 0;
    bool complete = false;
    bool newlySolved = false;
    bool zoomed = false; // the two-grip gesture changed the player's scale
    bool thrown = false; // the model was held, then let go
    std::string next;    // the scene that followed; empty when none came in time
};

// Seconds a puzzle's completion may take to lead to the next scene: the
// portal or the end sequence, with room to spare.
constexpr double kSequenceSeconds = 60;

// Plays options.chain puzzles in a row through the scene flow: each puzzle
// is solved, then the scene's own sequence runs (the scripted player zooms
// and turns once after solving, and throws the model in an end sequence)
// until the scene manager loads what follows. Only the puzzle scene goes on
// to another puzzle; the menu or the credits end the chain.
int RunChain(Game& game, const Options& options, eng::ScriptedXrBackend& xr, Vorn::MeshScene::SO_MeshState& state) {
    eng::World& world = game.World();
    auto* starter = scenes::Find(game.Assets(), scenes::asset::SceneStarter);
    auto* newMesh = scenes::Find(game.Assets(), scenes::asset::HasCompletedNewMesh);
    auto* delay = scenes::Find(game.Assets(), scenes::asset::PortalSequenceStartDelay);
    auto* playerScale = scenes::Find(game.Assets(), scenes::asset::PlayerScale);
    auto* held = scenes::Find(game.Assets(), scenes::asset::MeshIsBeingGrabbed);
    if (!starter || !newMesh) {
        eng::Log::Error("A chain of puzzles needs the SceneStarter and hasCompletedNewMesh assets");
        return 1;
    }
    // Scenes the game does not have yet stand in empty, so that the run sees
    // them asked for and can say so.
    std::vector<std::string> standIns;
    for (const char* name : {Vorn::MeshScene::kMenuSceneName, Vorn::MeshScene::kCreditsSceneName})
        if (!world.HasScene(name)) {
            world.RegisterScene(name, [](eng::Scene&) {});
            standIns.emplace_back(name);
        }
    std::string loaded;
    const std::uint64_t token = world.SubscribeSceneLoaded([&](eng::Scene& s, eng::LoadMode) { loaded = s.Name(); });

    std::vector<double> frameMicros;
    const auto step = [&] {
        const auto t0 = Clock::now();
        world.Step(kFrame);
        frameMicros.push_back(Micros(t0, Clock::now()));
    };
    world.LoadScene(options.scene);
    step();
    loaded.clear();

    std::vector<ChainPuzzle> played;
    const float sequenceDelay = delay ? delay->RuntimeValue : 0.0f;
    while (static_cast<int>(played.size()) < options.chain && !world.QuitRequested()) {
        ChainPuzzle puzzle;
        const Vorn::Menu::SO_SceneObject* object = starter->SceneObject;
        puzzle.object = object ? object->Name() : "(none)";
        const long edges = object && object->MeshObject ? long(object->MeshObject->indices.size()) / 2 + 1 : 1;
        const long frameLimit = 2000 + edges * 120 + long(kSequenceSeconds / kFrame);
        AutoPlayer player(world, xr, state, options.seed + played.size(), nullptr);
        player.SetHeadSway(options.sway);
        double completedAt = -1;
        bool zoomPlanned = false, throwPlanned = false, holding = false;
        float scaleBefore = 1;
        loaded.clear();
        while (puzzle.frames < frameLimit && !world.QuitRequested()) {
            player.BeforeFrame();
            step();
            // The old scene is gone: what the player knew of it is too.
            if (!loaded.empty()) break;
            player.AfterFrame();
            ++puzzle.frames;
            if (player.IsComplete() && completedAt < 0) {
                completedAt = world.GetClock().Time();
                puzzle.complete = true;
                puzzle.newlySolved = newMesh->RuntimeValue;
            }
            if (player.IsSetUp()) {
                puzzle.faces = player.CompleteFaces();
                puzzle.total = player.TotalFaces();
                puzzle.lines = player.GetStats().lines;
            }
            if (zoomPlanned && playerScale && std::abs(playerScale->RuntimeValue - scaleBefore) > 0.01f)
                puzzle.zoomed = true;
            if (throwPlanned && held) {
                holding = holding || held->RuntimeValue;
                puzzle.thrown = puzzle.thrown || (holding && !held->RuntimeValue);
            }
            if (completedAt < 0 || !player.IsIdle()) continue;
            const double since = world.GetClock().Time() - completedAt;
            // Once after solving, while locomotion still answers the grips.
            if (!zoomPlanned) {
                scaleBefore = playerScale ? playerScale->RuntimeValue : 1.0f;
                player.PlanZoomAndTurn(0.1f, 20.0f);
                zoomPlanned = true;
            } else if (!puzzle.newlySolved && !throwPlanned && since > sequenceDelay + 0.3) {
                // The end sequence lets the player hold the model: take it and throw it.
                player.PlanGrabAndThrow(eng::XrNode::RightHand, {0.3f, 0.5f, 0.8f});
                throwPlanned = true;
            }
        }
        puzzle.next = loaded;
        played.push_back(puzzle);
        std::printf("chain %d/%d: %s faces=%d/%d lines=%d frames=%ld %s next=%s\n", int(played.size()), options.chain,
                    puzzle.object.c_str(), puzzle.faces, puzzle.total, puzzle.lines, puzzle.frames,
                    puzzle.newlySolved ? "new" : "repeat", puzzle.next.empty() ? "(none)" : puzzle.next.c_str());
        if (!puzzle.complete || puzzle.next != Vorn::MeshScene::kPuzzleSceneName) break;
    }
    world.UnsubscribeSceneLoaded(token);

    int complete = 0, fresh = 0, zooms = 0, throws = 0;
    for (const ChainPuzzle& p : played) {
        complete += p.complete ? 1 : 0;
        fresh += p.complete && p.newlySolved ? 1 : 0;
        zooms += p.zoomed ? 1 : 0;
        throws += p.thrown ? 1 : 0;
    }
    const ChainPuzzle* last = played.empty() ? nullptr : &played.back();
    const bool allComplete = complete == static_cast<int>(played.size()) && !played.empty();
    const bool followed = last && !last->next.empty();
    if (last && !last->complete) {
        std::printf("chain: %s was not solved within %ld frames\n", last->object.c_str(), last->frames);
    } else if (last && !followed) {
        std::printf("chain: no scene followed %s within %.0f s of its completion\n", last->object.c_str(),
                    kSequenceSeconds);
    } else if (last && last->next != Vorn::MeshScene::kPuzzleSceneName) {
        const bool standIn = std::find(standIns.begin(), standIns.end(), last->next) != standIns.end();
        std::printf("chain: %s follows%s: the chain ends here\n", last->next.c_str(),
                    standIn ? ", a scene this build does not have yet" : "");
    }
    long frames = 0;
    for (const ChainPuzzle& p : played) frames += p.frames;
    const FrameFigures f = FiguresOf(frameMicros);
    std::printf("chain: puzzles=%d/%d complete=%d new=%d repeat=%d zooms=%d throws=%d frames=%ld\n", int(played.size()),
                options.chain, complete, fresh, complete - fresh, zooms, throws, frames);
    std::printf("frame_us: median=%.0f p99=%.0f max=%.0f\n", f.median, f.p99, f.max);
    std::fflush(stdout);
    return allComplete && followed ? 0 : 1;
}

} // namespace

int RunAutoplay(Game& game, const Options& options) {
    auto* xr = dynamic_cast<eng::ScriptedXrBackend*>(&game.World().Input().Backend());
    auto* state = scenes::Find(game.Assets(), scenes::asset::MeshState);
    if (!xr || !state) {
        eng::Log::Error("The scripted player needs a headless run and the MeshState asset");
        return 1;
    }
    if (options.chain > 0) return RunChain(game, options, *xr, *state);
    eng::World& world = game.World();
    const auto micros = Micros;
    // Every frame of the run is timed, the set-up frame that builds the scene
    // and the puzzle first, the completion sequence last.
    const auto setupStart = Clock::now();
    world.LoadScene(options.scene);
    world.Step(kFrame);
    const double setupMicros = micros(setupStart, Clock::now());
    AutoPlayer player(world, *xr, *state, options.seed, stdout);
    player.SetHeadSway(options.sway);
    const long edges = static_cast<long>(state->Triangles->size()) * 3 / 2 + 1;
    const long frameLimit = options.framesGiven ? options.frames : 2000 + edges * 120;
    std::vector<double> frameMicros;
    frameMicros.reserve(static_cast<std::size_t>(std::min(frameLimit, 2'000'000L)));
    frameMicros.push_back(setupMicros);
    long frames = 1;
    // The set-up: the frames until the last vertex is made (a large model's
    // are made over several), and the slowest of them.
    long setupFrames = 1;
    double setupMax = setupMicros;
    bool setUp = state->PuzzleSetUp;
    // Until the completion sequence is over, so that its frames count too.
    while (!player.IsCompletionOver() && frames < frameLimit && !world.QuitRequested()) {
        player.BeforeFrame();
        const auto t0 = Clock::now();
        world.Step(kFrame);
        frameMicros.push_back(micros(t0, Clock::now()));
        player.AfterFrame();
        ++frames;
        if (!setUp) {
            setUp = state->PuzzleSetUp;
            ++setupFrames;
            setupMax = std::max(setupMax, frameMicros.back());
        }
    }

    const FrameFigures f = FiguresOf(frameMicros);
    const auto& stats = player.GetStats();
    const int deletes = [&] {
        auto* data = scenes::Find(game.Assets(), scenes::asset::AllData);
        return data ? data->NumberOfLineDeletes : 0;
    }();
    std::printf("frame_us: median=%.0f p99=%.0f max=%.0f setup_us=%.0f max_at=%zu over_11ms=%zu setup_frames=%ld "
                "setup_max_us=%.0f\n",
                f.median, f.p99, f.max, setupMicros, f.maxAt, f.overFrame, setupFrames, setupMax);
    const bool complete = player.IsComplete();
    std::printf("%s: faces=%d/%d lines=%d false_lines=%d deletes=%d frames=%ld\n", complete ? "complete" : "incomplete",
                player.CompleteFaces(), player.TotalFaces(), stats.lines, stats.falseLines, deletes, frames);
    std::fflush(stdout);
    return complete ? 0 : 1;
}

int RunAutoplayScreenshot(Game& game, const Options& options) {
    auto* xr = dynamic_cast<eng::ScriptedXrBackend*>(&game.World().Input().Backend());
    auto* state = scenes::Find(game.Assets(), scenes::asset::MeshState);
    if (!xr || !state) {
        eng::Log::Error("The scripted player needs a headless run and the MeshState asset");
        return 1;
    }
    auto context = eng::GlContext::CreateOffscreen();
    eng::Renderer renderer;
    const eng::RendererSettings settings = RendererSettingsFor(game);
    if (!context || !renderer.Init(settings)) {
        eng::Log::Error("No picture written to " + options.screenshot + ": OpenGL is not available");
        return 1;
    }
    eng::World& world = game.World();
    world.LoadScene(options.scene);
    world.Step(kFrame);
    AutoPlayer player(world, *xr, *state, options.seed, nullptr);
    // The picture is taken after `seconds` of play, or once the puzzle is
    // complete and its lines have shrunk away, whichever comes first.
    const long frames = options.seconds > 0 ? long(options.seconds / kFrame) : 2'000'000L;
    long afterComplete = -1;
    for (long i = 0; i < frames && !world.QuitRequested(); ++i) {
        player.BeforeFrame();
        world.Step(kFrame);
        player.AfterFrame();
        if (player.IsComplete() && afterComplete < 0) afterComplete = long(4.0f / kFrame);
        if (afterComplete >= 0 && afterComplete-- == 0) break;
    }
    renderer.Render(world, options.width, options.height);
    if (!renderer.WritePng(options.screenshot)) return 1;
    std::printf("wrote %s (%d x %d) with %d/%d faces after %d frames\n", options.screenshot.c_str(), options.width,
                options.height, player.CompleteFaces(), player.TotalFaces(), int(world.GetClock().FrameCount()));
    return 0;
}

} // namespace app
