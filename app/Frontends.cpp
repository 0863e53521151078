/*
 * Runs the game in two ways: as a desktop window with emulated headset input, and as an offscreen
 * run that ends in a PNG. The windowed loop measures real time and passes it from SDL events to
 * the controls, the input backend, the world step, the overlay and the buffer swap, in that order,
 * so a picture shows the input of its own frame. The picture run drives a scripted backend in
 * fixed steps instead, so its frame count follows from the requested seconds. Both need an OpenGL
 * context before the renderer starts, and both return 1 on failure and 0 on success.
 */
#include "app/Frontends.h"

#include "app/DesktopInput.h"
#include "app/DesktopPointing.h"
#include "app/Game.h"
#include "engine/audio/AudioListener.h"
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/Renderer.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/xr/DesktopXrBackend.h"
#include "engine/xr/ScriptedXrBackend.h"
#include "engine/xr/XrInput.h"
#include "menu/Menu_HandPannelHandler.h"
#include "scenes/MainScene.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
// Step length of the picture run and of the hand panel sequence, in seconds. The windowed loop
// does not use it; it steps by measured time.
constexpr float kFixedFrame = 1.0f / 90.0f;
// Largest accepted side, inclusive: 16384 passes the check in RunScreenshot and 16385 is refused.
constexpr int kMaxPictureSide = 16384;
// Also the origin of the hand rests: in PlayToPicture the hands start 0.35 m below this point and
// 0.3 m along +z from it.
constexpr glm::vec3 kStandingEyes{0, eng::kDesktopEyeHeight, 0};
constexpr glm::vec3 kLeftHandRest{-0.2f, -0.35f, 0.3f}; // from the eyes
constexpr glm::vec3 kRightHandRest{0.2f, -0.35f, 0.3f};

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A scene that brings no camera of its own gets a stand-in from the desktop
// frontend, so that the emulated headset and controllers can be seen and
// tried: a rig whose head holds the main camera and whose controllers follow
// the emulated devices, and, when there is no sky either, a sky and a floor
// grid to move about on.
void AddStandIn(eng::World& world, eng::Scene& scene, float fieldOfView) {
    // The head has to be a child of the rig: HeadRig takes the head's parent as the tracking
    // space, so moving the rig moves the head and both hands together.
    eng::GameObject& rig = scene.CreateObject("Desktop rig");
    eng::GameObject& head = rig.AddChild("Head");
    head.Add<eng::TrackedPoseDriver>(eng::XrNode::Head);
    head.Add<eng::Camera>().fieldOfView = fieldOfView;
    head.Add<eng::AudioListener>();
    for (eng::XrNode hand : {eng::XrNode::LeftHand, eng::XrNode::RightHand}) {
        eng::GameObject& o = rig.AddChild(hand == eng::XrNode::LeftHand ? "Left controller" : "Right controller");
        o.Add<eng::TrackedPoseDriver>(hand);
        o.Add<eng::ControllerVisual>(hand);
    }
    if (world.FindObjectOfType<eng::SkyMaterial>()) return;
    auto sky = std::make_shared<eng::Material>("Desktop sky", "Sky");
    sky->SetColor("_ColorT", {0.36f, 0.52f, 0.74f, 1});
    sky->SetColor("_ColorM", {0.80f, 0.84f, 0.88f, 1});
    sky->SetColor("_ColorB", {0.20f, 0.21f, 0.24f, 1});
    scene.CreateObject("Desktop sky").Add<eng::SkyMaterial>(sky);
    eng::GameObject& grid = scene.CreateObject("Desktop floor grid");
    constexpr int kHalf = 5; // metres each way
    // Runs from -5 to 5 inclusive, so 11 offsets in two directions give 22 lines over a 10 m
    // square. The two lines through the origin (i == 0) are twice as wide as the others.
    for (int i = -kHalf; i <= kHalf; ++i)
        for (bool alongZ : {true, false}) {
            auto& line = grid.AddChild("line").Add<eng::LineRenderer>();
            const float a = float(i), b = float(kHalf);
            line.positions =
                alongZ ? std::vector<glm::vec3>{{a, 0, -b}, {a, 0, b}} : std::vector<glm::vec3>{{-b, 0, a}, {b, 0, a}};
            line.startWidth = line.endWidth = i == 0 ? 0.02f : 0.01f;
            line.color = {0.55f, 0.58f, 0.64f, 1};
        }
}

// Update and render times over the last frames, for the F3 overlay.
class FrameTimes {
public:
    // Sums 30 frames, then publishes their means and starts again, so the figures hold still long
    // enough to be read. Until the 30th frame the text shows zeros.
    void Add(double update, double render, double frame) {
        m_update += update;
        m_render += render;
        m_frame += frame;
        if (++m_count < 30) return;
        m_shown = {m_update / m_count, m_render / m_count, m_frame / m_count};
        m_update = m_render = m_frame = 0;
        m_count = 0;
    }
    std::string Text() const {
        char line[160];
        // The frame rate comes from the mean frame time: 16.67 ms gives 60 fps. A mean of zero, as
        // before the first 30 frames, prints 0 fps instead of dividing by it.
        std::snprintf(line, sizeof line, "update %.2f ms   render %.2f ms   frame %.2f ms (%.0f fps)", m_shown[0],
                      m_shown[1], m_shown[2], m_shown[2] > 0 ? 1000.0 / m_shown[2] : 0.0);
        return line;
    }

private:
    // Running sums of the current batch in milliseconds, reset together with m_count.
    double m_update = 0, m_render = 0, m_frame = 0;
    int m_count = 0;
    // Means of the last full batch, in the order update, render, frame.
    std::array<double, 3> m_shown{};
};

// A filled rectangle of the overlay, `size` pixels from its top-left `at`:
// a panel behind one blank glyph, its margin taken off.
eng::OverlayText Box(glm::vec2 at, glm::vec2 size, glm::vec4 color) {
    // The margin is taken off here because the panel extends that far beyond its given size on
    // each side. A box of 20 x 4 at (100, 100) becomes a 18.8 x 2.8 panel at (100.6, 100.6). Sides
    // under 1.2 pixels clamp to zero, as a negative panel size would make no sense.
    constexpr float kGlyph = 1.0f, kPad = 0.6f * kGlyph; // the renderer's margin
    eng::OverlayText box{at + kPad, " ", kGlyph, glm::vec4(0), color};
    box.panelSize = glm::max(size - 2.0f * kPad, glm::vec2(0));
    return box;
}

// Where the cursor is and what it would touch, before the trigger goes down:
// a cross at the cursor (the accent colour while the trigger is held) and a
// square ring around the vertex or on the line under it.
// `flash` (0..1) is the strength of the last haptic pulse to the active hand,
// whose model is hidden: the cross grows and brightens with it.
void AddPointingMarks(std::vector<eng::OverlayText>& overlay, const eng::World& world, const glm::mat4& trackingToWorld,
                      const eng::DesktopXrBackend& backend, const eng::DesktopXrControls& controls, int width,
                      int height, float scale, float flash) {
    const eng::Camera* camera = eng::FindMainCamera(world);
    if (!camera || width < 1 || height < 1) return;
    const glm::vec2 c = controls.cursor.value_or(glm::vec2(0));
    // From -1..1 with y up to pixels with y down: in a 1280 x 720 picture (0, 0) lands on (640,
    // 360) and (1, 1) on (1280, 0). Without a cursor the cross sits in the centre.
    const glm::vec2 cursor{(c.x + 1) * 0.5f * float(width), (1 - c.y) * 0.5f * float(height)};
    const bool held = controls.buttons[int(eng::XrButton::Trigger)];
    const glm::vec4 base = held ? glm::vec4(0.25f, 0.78f, 1.0f, 0.95f) : glm::vec4(1, 1, 1, 0.9f);
    const glm::vec4 ink = glm::mix(base, glm::vec4(1, 1, 0.6f, 1), flash);
    // At scale 1 the arm grows from 7 to 12 pixels and the stroke from 1.5 to 2.5 as flash goes
    // from 0 to 1.
    const float arm = (7 + 5 * flash) * scale, thick = std::max(1.0f, (1.5f + flash) * scale);
    overlay.push_back(Box(cursor - glm::vec2(arm, thick / 2), {2 * arm, thick}, ink));
    overlay.push_back(Box(cursor - glm::vec2(thick / 2, arm), {thick, 2 * arm}, ink));
    // The cross is already queued, so pointing at nothing still shows the cursor and only leaves
    // out the ring.
    if (!backend.Pointed()) return;
    // Built with the same width and height as the cursor position, so that the ring and the cross
    // share one pixel space.
    const eng::CameraView view = eng::CameraView::FromCamera(*camera, width, height);
    const std::optional<PointedMark> mark = MarkOf(*backend.Pointed(), trackingToWorld, view);
    if (!mark) return;
    // Half the side of the ring, leaving a gap around the mark: a line's mark of radius 6 gives r
    // = 9 at scale 1, an 18-pixel square with 2-pixel strokes.
    const float r = mark->radius + 3 * scale, w = std::max(1.5f, 2 * scale);
    const glm::vec4 ring = mark->vertex ? glm::vec4(1.0f, 0.85f, 0.2f, 0.95f) : glm::vec4(1.0f, 0.45f, 0.35f, 0.95f);
    const glm::vec2 tl = mark->pixel - r;
    overlay.push_back(Box(tl, {2 * r, w}, ring));
    // The bottom side, and likewise the right one below, is moved in by its own thickness so that
    // its stroke ends on the square's edge and the corners meet.
    overlay.push_back(Box(tl + glm::vec2(0, 2 * r - w), {2 * r, w}, ring));
    overlay.push_back(Box(tl, {w, 2 * r}, ring));
    overlay.push_back(Box(tl + glm::vec2(2 * r - w, 0), {w, 2 * r}, ring));
}

// The active controller's model would stand between the eye and what it
// touches: on the desk the cursor marks stand in for it. The models are
// looked for again only when a scene has loaded or the active hand changed.
class ControllerModels {
public:
    // Only marks the search as due; it happens in the next ShowInactiveOnly, once per call however
    // many scenes loaded before it.
    void Rescan() { m_rescan = true; }
    void ShowInactiveOnly(const eng::World& world, eng::XrNode active) {
        if (active != m_active) m_rescan = true;
        m_active = active;
        if (!m_rescan) return;
        m_rescan = false;
        // The equality holds just for visuals in the wrong state: the active hand's while enabled,
        // or the other hand's while disabled. Visuals that are already right are left untouched.
        for (eng::ControllerVisual* visual : world.FindObjectsOfType<eng::ControllerVisual>())
            if (visual->Enabled() == (visual->hand == active)) visual->SetEnabled(visual->hand != active);
    }

private:
    bool m_rescan = true;
    // Head is neither hand, so the first hand passed in counts as a change.
    eng::XrNode m_active = eng::XrNode::Head;
};

// Builds the text layer afresh for one frame: the help panel or the F1 hint, then the frame times
// if they are on. The pointing marks are appended by the caller, after these.
std::vector<eng::OverlayText> Overlay(const eng::Renderer& renderer, const DesktopInput& input,
                                      const eng::DesktopXrBackend& backend, const FrameTimes& times, int width,
                                      int height) {
    std::vector<eng::OverlayText> overlay;
    // Text keeps its size up to 720 pixels of height, then grows with the window: 1080 gives 1.5,
    // and 1440 or more gives 2.
    const float scale = std::clamp(float(height) / 720.0f, 1.0f, 2.0f);
    const glm::vec4 white{1, 1, 1, 1};
    if (input.HelpVisible()) {
        // Two columns: the font is proportional, so spaces cannot line them up.
        std::string keys = "Desktop controls\n", actions = "\n";
        // Each binding adds one line to both strings. The heading with its blank line is matched
        // by the newline that actions starts with, so row n of one column stays level with row n
        // of the other.
        for (const DesktopBinding& b : DesktopInput::Bindings()) {
            keys += std::string("\n") + b.keys;
            actions += std::string("\n") + b.action;
        }
        char status[128];
        std::snprintf(status, sizeof status, "\n\nActive controller: %s, reach %.2f m%s",
                      backend.ActiveHand() == eng::XrNode::LeftHand ? "left" : "right", backend.Reach(),
                      input.MouseLookLocked() ? ", mouse look on" : "");
        // Added after the rows and to the key column only, so the columns stay level. It must come
        // before the measuring below, since it can widen that column and adds to its height.
        keys += status;
        const float size = 11 * scale;
        const glm::vec2 at{24 * scale, 24 * scale};
        const glm::vec2 keysSize = renderer.MeasureOverlay(keys, size);
        const float gap = 2.5f * size;
        const glm::vec2 actionsSize = renderer.MeasureOverlay(actions, size);
        // This one panel backs both columns: its width is the keys, the gap and the actions. The
        // actions text therefore gets a fully transparent panel of its own.
        eng::OverlayText panel{at, keys, size, white, {0.02f, 0.03f, 0.06f, 0.78f}};
        panel.panelSize = {keysSize.x + gap + actionsSize.x, std::max(keysSize.y, actionsSize.y)};
        overlay.push_back(panel);
        overlay.push_back({at + glm::vec2(keysSize.x + gap, 0), actions, size, white, glm::vec4(0)});
    } else {
        overlay.push_back(
            {{12 * scale, float(height) - 26 * scale}, "F1  controls", 9 * scale, {1, 1, 1, 0.8f}, {0, 0, 0, 0.35f}});
    }
    if (input.FrameTimesVisible()) {
        eng::OverlayText t{
            {float(width) - 16 * scale, 14 * scale}, times.Text(), 10 * scale, {0.8f, 1, 0.8f, 1}, {0, 0, 0, 0.6f}};
        t.alignRight = true;
        overlay.push_back(t);
    }
    return overlay;
}

} // namespace

// Sets the font only when the file is there; otherwise the settings keep their default. The
// error_code overload makes a failed lookup count as no file rather than throw.
eng::RendererSettings RendererSettingsFor(const Game& game) {
    eng::RendererSettings settings;
    const std::filesystem::path font = game.AssetDirectory() / "fonts" / "DejaVuSans-Bold.ttf";
    std::error_code ec;
    if (std::filesystem::is_regular_file(font, ec)) settings.font = font;
    return settings;
}

int RunWindowed(Game& game, const Options& options) {
    eng::World& world = game.World();
    std::string noWindow;
    auto context = eng::GlContext::CreateWindowed({"Pelmora", 1280, 720, true, true}, &noWindow);
    if (!context) {
        // One line, with the ways to play or look at the game without a window.
        eng::Log::Error("Cannot show the game's window: " + noWindow +
                        ". The window needs a desktop session; without one, run `pelmora --headless`, take a "
                        "picture with `--headless --screenshot shot.png --seconds 4` or watch the scripted player "
                        "with `--headless --autoplay --object gem`");
        return 1;
    }
    // Declared after the context so that it is destroyed before it, while the context its GL
    // objects belong to still exists.
    eng::Renderer renderer;
    if (!renderer.Init(RendererSettingsFor(game))) return 1;
    eng::Log::Info("Rendering with " + context->Description());
    game.Audio().Open(options, game.Assets());

    // The world takes ownership, while the loop keeps this reference to feed controls in and take
    // impulses out. Replacing the world's backend during the loop would leave the reference
    // dangling.
    auto ownedBackend = std::make_unique<eng::DesktopXrBackend>();
    eng::DesktopXrBackend& backend = *ownedBackend;
    world.SetInputBackend(std::move(ownedBackend));
    backend.SetPointer(MakeDesktopPointer(world, 1u << scenes::kPuzzleLayer));
    // Subscribed before LoadScene so that the first scene is covered too. The check runs at every
    // load, so a rig is added only when no main camera exists at that moment.
    const std::uint64_t rigToken = world.SubscribeSceneLoaded([&world, &options](eng::Scene& scene, eng::LoadMode) {
        if (!eng::FindMainCamera(world)) AddStandIn(world, scene, options.fov);
    });
    world.LoadScene(options.scene);

    DesktopInput input(context->Window());
    ControllerModels controllerModels;
    // The handler refers to a local of this function, so it has to be unsubscribed before the
    // function returns.
    const std::uint64_t modelsToken =
        world.SubscribeSceneLoaded([&controllerModels](eng::Scene&, eng::LoadMode) { controllerModels.Rescan(); });
    FrameTimes times;
    // Without vsync, pace frames to the display's refresh rate.
    SDL_DisplayMode mode{};
    // SDL reports a refresh rate of 0 when it is unknown; that case and a failed query both fall
    // back to 60.
    const int refresh =
        SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(context->Window()), &mode) == 0 && mode.refresh_rate > 0
            ? mode.refresh_rate
            : 60;
    const auto framePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refresh));

    float cursorFlash = 0;
    HeadRig headRig;
    Clock::time_point last = Clock::now();
    while (!input.QuitRequested() && !world.QuitRequested()) {
        const Clock::time_point frameStart = Clock::now();
        // Measured from start to start, so it includes the last frame's swap and sleep. The first
        // value is close to zero.
        const float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        // The queue is emptied before TakeControls, so that everything gathered up to now goes
        // into this frame's controls.
        for (SDL_Event event; SDL_PollEvent(&event);) input.HandleEvent(event);
        if (const std::optional<bool> focus = input.TakeFocusChange())
            *focus ? world.Input().NotifyFocusAcquired() : world.Input().NotifyFocusLost();

        int width = 0, height = 0;
        // Asked for every frame because the window can be resized; pixels are needed here, which
        // may differ from window units on high-density displays.
        context->DrawableSize(width, height);
        // Looked up again each frame, since a scene load can replace the camera; without one the
        // view falls back to the field of view from the options.
        const eng::Camera* camera = eng::FindMainCamera(world);
        backend.SetView(camera ? camera->fieldOfView : options.fov, height > 0 ? float(width) / float(height) : 1.0f);
        const eng::DesktopXrControls controls = input.TakeControls(dt);
        // The devices move before the world steps, so scripts in this step read this frame's poses
        // and buttons, not the last one's.
        backend.Advance(controls, dt);
        world.Step(dt);
        // Comes after the step so that controllers from a scene loaded during it are handled
        // before the frame is drawn.
        controllerModels.ShowInactiveOnly(world, backend.ActiveHand());
        const Clock::time_point updated = Clock::now();

        const std::vector<eng::HapticImpulse> impulses = backend.TakeImpulses();
        // Fades by 8 per second, so a full flash is gone after 0.125 s. New pulses raise it to
        // their own strength rather than adding up, which keeps it within 0..1.
        cursorFlash = std::max(0.0f, cursorFlash - dt * 8.0f);
        for (const eng::HapticImpulse& impulse : impulses)
            if (impulse.node == backend.ActiveHand())
                cursorFlash = std::max(cursorFlash, std::clamp(impulse.amplitude, 0.0f, 1.0f));
        if (!impulses.empty())
            for (eng::ControllerVisual* visual : world.FindObjectsOfType<eng::ControllerVisual>())
                for (const eng::HapticImpulse& impulse : impulses)
                    if (impulse.node == visual->hand) visual->Pulse(impulse.amplitude, impulse.duration);

        std::vector<eng::OverlayText> overlay = Overlay(renderer, input, backend, times, width, height);
        // The rig transform is read after the step, so the marks line up with the picture about to
        // be drawn even if the rig moved.
        AddPointingMarks(overlay, world, headRig.TrackingToWorld(world), backend, controls, width, height,
                         std::clamp(float(height) / 720.0f, 1.0f, 2.0f), cursorFlash);
        renderer.SetOverlay(std::move(overlay));
        // With an empty drawable there is nothing to render, but input, game time and pacing go
        // on.
        if (width > 0 && height > 0) {
            renderer.Render(world, width, height);
            renderer.Present(width, height);
            // The overlay's render time includes the GPU's work.
            if (input.FrameTimesVisible()) glFinish();
        }
        const Clock::time_point rendered = Clock::now();
        context->SwapBuffers();
        // The deadline counts from the start of the frame, so work already done shortens the
        // sleep, and a frame that overran does not sleep.
        if (!context->HasVsync()) std::this_thread::sleep_until(frameStart + framePeriod);
        // The frame figure also covers the swap and the sleep, so it is usually larger than update
        // and render together and gives the real frame rate.
        times.Add(Milliseconds(updated - frameStart), Milliseconds(rendered - updated),
                  Milliseconds(Clock::now() - frameStart));
    }
    // Both handlers hold references to things that may not outlive this call, while the world
    // belongs to the game and does.
    world.UnsubscribeSceneLoaded(modelsToken);
    world.UnsubscribeSceneLoaded(rigToken);
    return 0;
}

int RunScreenshot(Game& game, const Options& options) {
    // Sizes and time are checked first, so bad options fail before a context is made or a scene is
    // played.
    if (options.width < 1 || options.height < 1 || options.width > kMaxPictureSide ||
        options.height > kMaxPictureSide) {
        eng::Log::Error("Cannot make a " + std::to_string(options.width) + " x " + std::to_string(options.height) +
                        " picture: each side must be 1 to " + std::to_string(kMaxPictureSide) + " pixels");
        return 1;
    }
    // The finite check is needed besides the sign: NaN is not less than 0, and neither it nor
    // infinity can be rounded to a frame count.
    if (!std::isfinite(options.seconds) || options.seconds < 0) {
        eng::Log::Error("Cannot play a negative or endless time before the picture");
        return 1;
    }
    auto context = eng::GlContext::CreateOffscreen();
    if (!context) {
        eng::Log::Error("No picture written to " + options.screenshot + ": OpenGL is not available");
        return 1;
    }
    eng::Renderer renderer;
    if (!renderer.Init(RendererSettingsFor(game))) {
        eng::Log::Error("No picture written to " + options.screenshot + ": the renderer could not start");
        return 1;
    }

    PlayToPicture(game, options);
    eng::World& world = game.World();
    // The panel is opened only for this moment, after the scene has been played. The extra steps
    // it takes count in the frames printed at the end.
    if (options.moment == kPanelMoment && !OpenHandPanelForPicture(world, "Music")) {
        eng::Log::Error("No picture written to " + options.screenshot + ": the scene " + options.scene +
                        " has no hand panel");
        return 1;
    }
    renderer.Render(world, options.width, options.height);
    if (!renderer.WritePng(options.screenshot)) return 1;
    // The scene shown: "Load" hands over to the menu and goes.
    const std::vector<eng::Scene*> loaded = world.LoadedScenes();
    const std::string shown = loaded.empty() ? options.scene : loaded.back()->Name();
    std::printf("wrote %s (%d x %d) of scene %s after %d frames\n", options.screenshot.c_str(), options.width,
                options.height, shown.c_str(), int(world.GetClock().FrameCount()));
    return 0;
}

// Returns false before pressing anything when the backend is not the scripted one or the scene has
// no panel handler. An unknown button name still returns true: the panel opens, but the right hand
// is not moved.
bool OpenHandPanelForPicture(eng::World& world, const std::string& button) {
    auto* scripted = dynamic_cast<eng::ScriptedXrBackend*>(&world.Input().Backend());
    if (!scripted || !world.FindObjectOfType<Vorn::Menu::Menu_HandPannelHandler>()) return false;
    // Turns seconds into whole fixed steps, at least one: 0.4 s makes 36 steps and 1 s makes 90.
    auto step = [&](double seconds) {
        for (int i = 0; i < std::max(1, int(std::lround(seconds / double(kFixedFrame)))); ++i) world.Step(kFixedFrame);
    };
    // The press and the release each need steps after them; set back to back, the world would see
    // no change of the button.
    scripted->SetButton(eng::XrNode::LeftHand, eng::XrButton::Menu, true);
    step(0.05);
    scripted->SetButton(eng::XrNode::LeftHand, eng::XrButton::Menu, false);
    step(0.4); // the panel bounces open
    eng::GameObject* target = nullptr;
    // Looks at the direct children of each loaded scene's panel; if several share the name, the
    // last one found is used.
    for (eng::Scene* scene : world.LoadedScenes())
        if (eng::GameObject* panel = scene->FindRoot("Hand panel"))
            for (const auto& child : panel->Children())
                if (child->Name() == button) target = child.get();
    if (target) {
        eng::XrPose head;
        scripted->TryGetPose(eng::XrNode::Head, head);
        // The rest offset is added to the head's position without its rotation, so the hand stays
        // to the +x side whichever way the head faces. The ray is then turned from there toward
        // the button.
        const glm::vec3 from = head.position + kRightHandRest;
        scripted->SetPose(eng::XrNode::RightHand,
                          {from, glm::quatLookAtLH(glm::normalize(target->Position() - from), glm::vec3(0, 1, 0))});
    }
    step(1.0); // the button swells and its name fades in
    return true;
}

// Places the scripted devices, loads the scene and steps it for the requested time. Rendering is
// left to the caller.
void PlayToPicture(Game& game, const Options& options) {
    eng::World& world = game.World();
    // The player stands: devices of a headless run that nobody has placed
    // start at eye height and at rest in front of the body, not on the floor.
    if (auto* scripted = dynamic_cast<eng::ScriptedXrBackend*>(&world.Input().Backend())) {
        const std::pair<eng::XrNode, glm::vec3> rest[] = {{eng::XrNode::Head, kStandingEyes},
                                                          {eng::XrNode::LeftHand, kStandingEyes + kLeftHandRest},
                                                          {eng::XrNode::RightHand, kStandingEyes + kRightHandRest}};
        for (const auto& [node, position] : rest) {
            eng::XrPose pose;
            // Only a device exactly at the origin counts as not yet placed, so poses set by the
            // caller survive. Its rotation is kept either way.
            if (scripted->TryGetPose(node, pose) && pose.position == glm::vec3(0))
                scripted->SetPose(node, {position, pose.rotation});
        }
    }
    world.LoadScene(options.scene);
    // At least one frame: the scene is built at the start of the first.
    const int frames = std::max(1, int(std::lround(options.seconds / double(kFixedFrame))));
    // Four seconds make 360 steps and zero seconds one; a quit request from the game ends the run
    // early, and the picture is then of the state reached.
    for (int i = 0; i < frames && !world.QuitRequested(); ++i) world.Step(kFixedFrame);
}

} // namespace app
