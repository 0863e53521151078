/*
 * Drives the scripted player through a headless game, either to time and score a whole run or to
 * take one picture of it. Both functions need the scripted device backend and the mesh state
 * asset, and return 1 without them. They load the scene and step it once, because that first frame
 * builds the puzzle the player reads. After that each frame is BeforeFrame, World::Step,
 * AfterFrame, in that order: the devices are set before the game sees them, and new faces are
 * counted once it has reacted. The world, the backend and the state are shared with the player by
 * reference.
 */
#include "app/AutoPlayer.h"
#include "app/Frontends.h"
#include "app/Game.h"
#include "engine/base/Log.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/Renderer.h"
#include "engine/xr/XrInput.h"
#include "scenes/SceneAssets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace app {

int RunAutoplay(Game& game, const Options& options) {
    auto* xr = dynamic_cast<eng::ScriptedXrBackend*>(&game.World().Input().Backend());
    auto* state = scenes::Find(game.Assets(), scenes::asset::MeshState);
    if (!xr || !state) {
        eng::Log::Error("The scripted player needs a headless run and the MeshState asset");
        return 1;
    }
    eng::World& world = game.World();
    constexpr float kFrame = 1.0f / 90.0f;
    using Clock = std::chrono::steady_clock;
    const auto micros = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::micro>(b - a).count();
    };
    // Every frame of the run is timed, the set-up frame that builds the scene
    // and the puzzle first, the completion sequence last.
    const auto setupStart = Clock::now();
    world.LoadScene(options.scene);
    world.Step(kFrame);
    const double setupMicros = micros(setupStart, Clock::now());
    AutoPlayer player(world, *xr, *state, options.seed, stdout);
    player.SetHeadSway(options.sway);
    // A triangle has three edges and a closed mesh shares each edge between two triangles, hence
    // 3/2. With 20 triangles this gives 31 edges and a default limit of 2000 + 31 * 120 = 5720
    // frames. Triangles is read only now, after the set-up frame.
    const long edges = static_cast<long>(state->Triangles->size()) * 3 / 2 + 1;
    const long frameLimit = options.framesGiven ? options.frames : 2000 + edges * 120;
    std::vector<double> frameMicros;
    // The cap bounds only the memory reserved up front; a longer run still grows the vector.
    frameMicros.reserve(static_cast<std::size_t>(std::min(frameLimit, 2'000'000L)));
    // The set-up time is the first sample and counts as frame 1, so the list is never empty when
    // the percentiles index it.
    frameMicros.push_back(setupMicros);
    long frames = 1;
    // Until the completion sequence is over, so that its frames count too.
    while (!player.IsCompletionOver() && frames < frameLimit && !world.QuitRequested()) {
        player.BeforeFrame();
        // Only Step lies between the two clock readings, so the player's planning and the face
        // lines it prints stay out of the frame times.
        const auto t0 = Clock::now();
        world.Step(kFrame);
        frameMicros.push_back(micros(t0, Clock::now()));
        player.AfterFrame();
        ++frames;
    }

    std::sort(frameMicros.begin(), frameMicros.end());
    // Needs the sorted list. The index is rounded down: with 5 samples, 0.99 * 4 = 3.96 picks
    // index 3, and only q = 1 reaches the slowest frame.
    const auto at = [&](double q) {
        return frameMicros[std::min(frameMicros.size() - 1,
                                    static_cast<std::size_t>(q * double(frameMicros.size() - 1)))];
    };
    const auto& stats = player.GetStats();
    const int deletes = [&] {
        auto* data = scenes::Find(game.Assets(), scenes::asset::AllData);
        return data ? data->NumberOfLineDeletes : 0;
    }();
    std::printf("frame_us: median=%.0f p99=%.0f max=%.0f setup_us=%.0f\n", at(0.5), at(0.99), at(1.0), setupMicros);
    // Success depends on the faces alone, so a run stopped by its frame limit during the
    // completion sequence still returns 0.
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
    // Declared before the renderer, so it is destroyed after it. The check below also tests it
    // first, so Init does not run without a context.
    auto context = eng::GlContext::CreateOffscreen();
    eng::Renderer renderer;
    const eng::RendererSettings settings = RendererSettingsFor(game);
    if (!context || !renderer.Init(settings)) {
        eng::Log::Error("No picture written to " + options.screenshot + ": OpenGL is not available");
        return 1;
    }
    eng::World& world = game.World();
    world.LoadScene(options.scene);
    constexpr float kFrame = 1.0f / 90.0f;
    world.Step(kFrame);
    AutoPlayer player(world, *xr, *state, options.seed, nullptr);
    // The picture is taken after `seconds` of play, or once the puzzle is
    // complete and its lines have shrunk away, whichever comes first.
    const long frames = options.seconds > 0 ? long(options.seconds / kFrame) : 2'000'000L;
    // Negative until the puzzle is complete, then the number of frames still to play.
    long afterComplete = -1;
    for (long i = 0; i < frames && !world.QuitRequested(); ++i) {
        player.BeforeFrame();
        world.Step(kFrame);
        player.AfterFrame();
        // Set once, to four seconds of play or about 360 frames, which leaves the lines time to
        // shrink away before the picture.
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
