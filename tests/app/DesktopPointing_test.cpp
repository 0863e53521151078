// Desktop play as a new player meets it: the mouse points at what is seen,
// the left button draws, the keys the table lists do what it says. Driven
// with scripted cursor positions and synthetic SDL events: no window.
#include "app/DesktopInput.h"
#include "app/DesktopPointing.h"
#include "app/Game.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/scene/Collider.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"
#include "mesh_scene/Mesh_Triangle.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"
#include "scenes/MainScene.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

namespace {

using testing_support::TempDir;
using Vorn::MeshScene::Mesh_ControllerConnectionHandler;
using Vorn::MeshScene::Mesh_VertexData;
using Vorn::MeshScene::SO_MeshState;

constexpr float kFrame = 1.0f / 90.0f;
constexpr int kWidth = 1280, kHeight = 720;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// One puzzle played through the desktop backend as the window plays it:
// controls in, backend advanced, world stepped. The player only sees the
// picture: cursors come from where vertices show on the screen.
class DesktopSession {
public:
    DesktopSession(const std::string& object, const std::filesystem::path& dataDir) : m_game(Options(object, dataDir)) {
        m_ok = m_game.Init();
        if (!m_ok) return;
        auto backend = std::make_unique<eng::DesktopXrBackend>();
        m_backend = backend.get();
        World().SetInputBackend(std::move(backend));
        m_backend->SetPointer(app::MakeDesktopPointer(World(), 1u << scenes::kPuzzleLayer));
        m_probe = app::MakeDesktopPointer(World(), 1u << scenes::kPuzzleLayer);
        World().LoadScene(m_game.GetOptions().scene);
        // The vertices pop in over the first seconds.
        for (int i = 0; i < 360; ++i) Frame();
    }

    bool Ok() const { return m_ok; }
    eng::World& World() { return m_game.World(); }
    eng::DesktopXrBackend& Backend() { return *m_backend; }
    SO_MeshState& State() { return *m_game.Assets().Find<SO_MeshState>("MeshState"); }

    void Frame() {
        const eng::Camera* camera = eng::FindMainCamera(World());
        m_backend->SetView(camera ? camera->fieldOfView : 90.0f, float(kWidth) / float(kHeight));
        m_backend->Advance(controls, kFrame);
        World().Step(kFrame);
    }
    // Where a world point shows in the window, as a cursor (-1..1, y up).
    std::optional<glm::vec2> CursorAt(glm::vec3 world) {
        const eng::Camera* camera = eng::FindMainCamera(World());
        if (!camera) return std::nullopt;
        const auto pixel = eng::CameraView::FromCamera(*camera, kWidth, kHeight).WorldToPixel(world);
        if (!pixel) return std::nullopt;
        return glm::vec2(pixel->x / kWidth * 2 - 1, 1 - pixel->y / kHeight * 2);
    }
    // The cursor over a world point, turning the head first (as the arrow
    // keys do) while the point is off the edge of the picture.
    std::optional<glm::vec2> Look(glm::vec3 world) {
        for (int turn = 0; turn < 20; ++turn) {
            const std::optional<glm::vec2> at = CursorAt(world);
            if (!at) return std::nullopt;
            if (std::abs(at->x) < 0.9f && std::abs(at->y) < 0.9f) return at;
            controls.lookDegrees = glm::clamp(*at, glm::vec2(-1), glm::vec2(1)) * 10.0f;
            Frame();
            controls.lookDegrees = glm::vec2(0);
        }
        return std::nullopt;
    }
    // Glides the cursor to `to` over a few frames, as a hand on a mouse
    // does, and rests there while the touch volumes catch up: a hand placed
    // in a frame's update is tested at the next frame's physics step.
    void GlideTo(glm::vec2 to, int frames = 8) {
        const glm::vec2 from = controls.cursor.value_or(glm::vec2(0));
        for (int i = 1; i <= frames; ++i) {
            controls.cursor = glm::mix(from, to, float(i) / float(frames));
            Frame();
        }
        Frame();
        Frame();
    }
    void Trigger(bool down) {
        controls.buttons[int(eng::XrButton::Trigger)] = down;
        Frame();
        Frame();
    }
    // Whether the ray from the eye to `v` meets `v` before anything else:
    // what the player sees of it, not where it is.
    bool Sees(const Mesh_VertexData& v) {
        const eng::Camera* camera = eng::FindMainCamera(World());
        if (!camera) return false;
        const glm::mat4 toTracking = glm::inverse(app::TrackingToWorld(World()));
        const glm::vec3 eye = camera->Owner().Position();
        const glm::vec3 origin = glm::vec3(toTracking * glm::vec4(eye, 1));
        const glm::vec3 along = glm::vec3(toTracking * glm::vec4(v.Owner().Position() - eye, 0));
        const auto hit = m_probe(origin, glm::normalize(along));
        const eng::Collider* collider = hit ? app::PointedCollider(*hit) : nullptr;
        return collider && collider->Owner().Get<Mesh_VertexData>() == &v;
    }
    // Steps about as W A S D and Q E do, and turns, until both vertices show
    // on the screen at once, neither behind another vertex. False when no
    // place tried shows them.
    bool StandToSee(const Mesh_VertexData& a, const Mesh_VertexData& b) {
        const glm::vec3 steps[] = {{0, 0, 0}, {1, 0, 0},  {-1, 0, 0}, {0, 1, 0},   {0, -1, 0},
                                   {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {0, 0, -1}};
        auto walk = [&](glm::vec3 move, int frames) {
            controls.move = move;
            for (int i = 0; i < frames; ++i) Frame();
            controls.move = glm::vec3(0);
        };
        auto onScreen = [&](glm::vec3 p) {
            const auto at = CursorAt(p);
            return at && std::abs(at->x) < 0.95f && std::abs(at->y) < 0.95f;
        };
        for (const glm::vec3& step : steps) {
            walk(step, 12);
            const glm::vec3 pa = a.Owner().Position(), pb = b.Owner().Position();
            if (Look((pa + pb) * 0.5f) && onScreen(pa) && onScreen(pb) && Sees(a) && Sees(b)) return true;
            walk(-step, 12);
        }
        return false;
    }
    // Press on `a`, one quick move to `b`, release: a slow glide over a
    // third vertex would draw through it, as a hand passing through one does.
    bool Draw(const Mesh_VertexData& a, const Mesh_VertexData& b) {
        if (!StandToSee(a, b)) return false;
        GlideTo(*CursorAt(a.Owner().Position()));
        Trigger(true);
        GlideTo(*CursorAt(b.Owner().Position()), 1);
        Trigger(false);
        return true;
    }
    Mesh_ControllerConnectionHandler* ActiveHandler() {
        for (auto* h : World().FindObjectsOfType<Mesh_ControllerConnectionHandler>())
            if (h->_hand == m_backend->ActiveHand()) return h;
        return nullptr;
    }

    eng::DesktopXrControls controls;

private:
    static app::Options Options(const std::string& object, const std::filesystem::path& dataDir) {
        app::Options o;
        o.headless = true;
        o.object = object;
        o.dataDir = dataDir.string();
        o.seed = 7;
        return o;
    }
    app::Game m_game;
    eng::DesktopXrBackend* m_backend = nullptr;
    eng::DesktopXrBackend::Pointer m_probe;
    bool m_ok = false;
};

TEST(DesktopPointing, EveryVertexOfARealObjectIsTouchedByPointingAtItAndADragDrawsALine) {
    TempDir dir;
    DesktopSession play("object_gem", dir.Path());
    ASSERT_TRUE(play.Ok());
    SO_MeshState& state = play.State();
    ASSERT_GT(state.Vertexes.size(), 3u);
    for (const auto& ref : state.Vertexes) {
        Mesh_VertexData* v = ref.get();
        ASSERT_NE(v, nullptr);
        SCOPED_TRACE("vertex " + std::to_string(v->VertexID));
        // A vertex hidden behind another is seen after a step aside.
        ASSERT_TRUE(play.StandToSee(*v, *v));
        play.GlideTo(*play.CursorAt(v->Owner().Position()), 4);
        const auto& pointed = play.Backend().Pointed();
        ASSERT_TRUE(pointed);
        const eng::Collider* collider = app::PointedCollider(*pointed);
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->Owner().Get<Mesh_VertexData>(), v);
        eng::XrPose hand;
        ASSERT_TRUE(play.Backend().TryGetPose(play.Backend().ActiveHand(), hand));
        ExpectNear(glm::vec3(app::TrackingToWorld(play.World()) * glm::vec4(hand.position, 1)), v->Owner().Position());
        EXPECT_EQ(play.ActiveHandler()->_vertexInCollider.get(), v);
    }

    // Press on one corner of a face, drag to another, release: one line.
    const auto& triangle = state.Triangles->front();
    Mesh_VertexData* a = state.Vertexes[triangle->x].get();
    Mesh_VertexData* b = state.Vertexes[triangle->y].get();
    const int numberAtA = a->NumberIndicator();
    ASSERT_TRUE(play.Draw(*a, *b));
    EXPECT_EQ(state.Lines.Count(), 1u);
    EXPECT_EQ(state.Lines.Between(a->VertexID, b->VertexID).size(), 1u);
    EXPECT_EQ(a->NumberIndicator(), numberAtA - 1);

    // Pointing at the line and pressing 2 for a frame deletes it.
    const glm::vec3 middle = (a->Owner().Position() + b->Owner().Position()) * 0.5f;
    play.GlideTo(*play.Look(middle));
    ASSERT_TRUE(play.Backend().Pointed());
    EXPECT_TRUE(app::PointedCollider(*play.Backend().Pointed())->Owner().CompareTag("Line"));
    play.controls.buttons[int(eng::XrButton::Secondary)] = true;
    play.Frame();
    play.controls.buttons[int(eng::XrButton::Secondary)] = false;
    for (int i = 0; i < 3; ++i) play.Frame();
    EXPECT_EQ(state.Lines.Count(), 0u);
}

// A few volumes in front of an eye at the rig's (1.6 m up, looking along
// +Z), the rig itself moved: the pointer takes tracking space to the world.
class PointerRules : public ::testing::Test {
protected:
    PointerRules() {
        eng::Scene& scene = w.NewScene();
        eng::GameObject& rig = scene.CreateObject("Rig");
        rig.SetLocalPosition(kRig);
        rig.AddChild("Head").Add<eng::TrackedPoseDriver>(eng::XrNode::Head);
        // Straight ahead: a lone vertex.
        Vertex(scene, At({0, 0, 1}, 1.0f));
        // Up: a line in front of a vertex. Down: a vertex in front of a line.
        Line(scene, At(kUp, 0.8f));
        Vertex(scene, At(kUp, 1.0f));
        Vertex(scene, At(kDown, 0.8f));
        Line(scene, At(kDown, 1.0f));
        // Right: a lone line. Left: a vertex on another layer before a vertex.
        Line(scene, At(kRight, 1.0f));
        Vertex(scene, At(kLeft, 0.7f), 3);
        Vertex(scene, At(kLeft, 1.2f));
        w.Frame(); // volumes enter the physics world
        pointer = app::MakeDesktopPointer(w.world, 1u << scenes::kPuzzleLayer);
    }
    // Positions are from the eye, in tracking space.
    void Vertex(eng::Scene& scene, glm::vec3 at, int layer = scenes::kPuzzleLayer) {
        eng::GameObject& o = scene.CreateObject("vertex");
        o.SetTag("Vertex");
        o.SetLayer(layer);
        o.SetLocalPosition(kRig + kEye + at);
        eng::Collider::AddSphere(o, 0.03f);
    }
    void Line(eng::Scene& scene, glm::vec3 at) {
        eng::GameObject& o = scene.CreateObject("line");
        o.SetTag("Line");
        o.SetLayer(scenes::kPuzzleLayer);
        o.SetLocalPosition(kRig + kEye + at);
        eng::Collider::AddBox(o, {0.1f, 0.004f, 0.004f});
    }

    static glm::vec3 At(glm::vec3 towards, float distance) { return glm::normalize(towards) * distance; }

    static constexpr glm::vec3 kUp{0, 0.3f, 1}, kDown{0, -0.3f, 1}, kRight{0.3f, 0, 1}, kLeft{-0.3f, 0, 1};
    static constexpr glm::vec3 kRig{2, 0, -1};
    static constexpr glm::vec3 kEye{0, 1.6f, 0};
    testing_support::TestWorld w;
    eng::DesktopXrBackend::Pointer pointer;
};

TEST_F(PointerRules, TheRayTakesTheNearestVertexOverLinesAndLinesOverNothing) {
    struct Case {
        const char* name;
        glm::vec3 towards;             // from the eye
        std::optional<glm::vec3> hand; // where the hand goes, from the eye; empty: nothing hit
        const char* tag;
    };
    const Case cases[] = {
        {"lone vertex: its centre", {0, 0, 1}, At({0, 0, 1}, 1.0f), "Vertex"},
        {"line in front of a vertex: the vertex", kUp, At(kUp, 1.0f), "Vertex"},
        {"vertex in front of a line: the vertex", kDown, At(kDown, 0.8f), "Vertex"},
        {"lone line: the point hit on its near side", kRight, At(kRight, 0.996f), "Line"},
        {"other layers are looked through", kLeft, At(kLeft, 1.2f), "Vertex"},
        {"nothing under the cursor", {0, 1, 1}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = pointer(kEye, glm::normalize(c.towards));
        ASSERT_EQ(target.has_value(), c.hand.has_value());
        if (!target) continue;
        ExpectNear(target->anchor, kEye + *c.hand, 2e-3f);
        const eng::Collider* collider = app::PointedCollider(*target);
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->Owner().CompareTag(c.tag));
    }
}

TEST_F(PointerRules, ADragIntoEmptySpaceKeepsTheDepthOfTheLastThingTouched) {
    eng::DesktopXrBackend backend;
    backend.SetView(90.0f, 1.0f);
    backend.SetPointer(pointer);
    eng::DesktopXrControls c;
    auto handFromEye = [&] {
        backend.Advance(c, kFrame);
        backend.Poll(0);
        eng::XrPose head, hand;
        backend.TryGetPose(eng::XrNode::Head, head);
        backend.TryGetPose(backend.ActiveHand(), hand);
        return hand.position - head.position;
    };
    // Down at the vertex 0.8 m away (90 degrees of view: the cursor's y is
    // the tangent of the angle below the view's centre).
    c.cursor = glm::vec2(0, -0.3f);
    ExpectNear(handFromEye(), At(kDown, 0.8f), 1e-3f);
    EXPECT_NEAR(backend.Reach(), 0.8f, 1e-3f);
    // Into the empty upper right: the same distance from the eye.
    c.cursor = glm::vec2(0.6f, 0.8f);
    EXPECT_NEAR(glm::length(handFromEye()), 0.8f, 1e-3f);
    EXPECT_FALSE(backend.Pointed());
    // The wheel still sets it by hand.
    c.reachSteps = 1;
    EXPECT_NEAR(glm::length(handFromEye()), 0.8f * 1.1f, 1e-3f);
}

SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event Mouse(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    return e;
}

TEST(DesktopInputKeys, APressShorterThanAFrameHoldsItsButtonForOneFrame) {
    struct Case {
        const char* name;
        SDL_Event down, up;
        eng::XrButton button;
    };
    const Case cases[] = {
        {"left button: trigger", Mouse(SDL_BUTTON_LEFT, true), Mouse(SDL_BUTTON_LEFT, false), eng::XrButton::Trigger},
        {"1: delete (primary)", Key(SDLK_1, true), Key(SDLK_1, false), eng::XrButton::Primary},
        {"2: delete (secondary)", Key(SDLK_2, true), Key(SDLK_2, false), eng::XrButton::Secondary},
        {"F: grip", Key(SDLK_f, true), Key(SDLK_f, false), eng::XrButton::Grip},
        {"middle button: grip", Mouse(SDL_BUTTON_MIDDLE, true), Mouse(SDL_BUTTON_MIDDLE, false), eng::XrButton::Grip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::DesktopInput input(nullptr);
        input.HandleEvent(c.down);
        input.HandleEvent(c.up);
        EXPECT_TRUE(input.TakeControls(kFrame).buttons[int(c.button)]);
        EXPECT_FALSE(input.TakeControls(kFrame).buttons[int(c.button)]);
        // Held across frames it stays held until released.
        input.HandleEvent(c.down);
        EXPECT_TRUE(input.TakeControls(kFrame).buttons[int(c.button)]);
        EXPECT_TRUE(input.TakeControls(kFrame).buttons[int(c.button)]);
        input.HandleEvent(c.up);
        EXPECT_FALSE(input.TakeControls(kFrame).buttons[int(c.button)]);
    }
}

TEST(DesktopInputKeys, TheTablePromisesNothingThatIsNotThereYet) {
    // The menu and the hand panel are there now: no row is left for later.
    for (const app::DesktopBinding& b : app::DesktopInput::Bindings())
        EXPECT_EQ(std::string(b.action).find("(later)"), std::string::npos) << b.keys;
}

TEST(DesktopInputKeys, TheReadmeTableIsTheHelpOverlaysList) {
    const char* assets = std::getenv("PELMORA_ASSETS");
    ASSERT_NE(assets, nullptr);
    std::ifstream readme(std::filesystem::path(assets) / ".." / "README.md");
    ASSERT_TRUE(readme);
    std::vector<std::string> rows;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("## ")) inSection = line == "## Desktop controls";
        if (inSection && line.starts_with("| ") && line != "| Keys | Action |" && line != "| --- | --- |")
            rows.push_back(line);
    }
    std::vector<std::string> expected;
    for (const app::DesktopBinding& b : app::DesktopInput::Bindings())
        expected.push_back(std::string("| ") + b.keys + " | " + b.action + " |");
    EXPECT_EQ(rows, expected);
}

// The first objects of the first pack, solved by a player who only moves the
// cursor to where vertices show and presses the left button (stepping aside
// or turning, as a player does, when a vertex is hidden or off the screen):
// no reach, no depth. Edges come from the model's faces (a player sees the
// shape).
TEST(DesktopPointing, TheFirstObjectsOfTheFirstPackCanBeSolvedWithTheMouseAlone) {
    std::vector<std::string> objects;
    {
        TempDir probe;
        app::Options o;
        o.headless = true;
        o.dataDir = probe.Path().string();
        app::Game game(o);
        ASSERT_TRUE(game.Init());
        const auto packs = Vorn::Menu::PacksInMenuOrder(game.Assets());
        ASSERT_FALSE(packs.empty());
        for (const auto* object : packs.front()->SceneObjects)
            if (object && objects.size() < 3) objects.push_back(object->Name());
    }
    ASSERT_EQ(objects.size(), 3u);
    int solved = 0;
    for (const std::string& name : objects) {
        SCOPED_TRACE(name);
        TempDir dir;
        DesktopSession play(name, dir.Path());
        ASSERT_TRUE(play.Ok());
        SO_MeshState& state = play.State();
        std::set<std::pair<int, int>> edges;
        for (const auto& t : *state.Triangles)
            for (auto [p, q] : {std::pair{t->x, t->y}, std::pair{t->y, t->z}, std::pair{t->z, t->x}})
                edges.insert({std::min(p, q), std::max(p, q)});
        const std::size_t faces = state.Triangles->size();
        for (const auto& [p, q] : edges) {
            if (state.CompleteTriangles.Count() == faces) break;
            Mesh_VertexData* a = state.Vertexes[p].get();
            Mesh_VertexData* b = state.Vertexes[q].get();
            if (!a || !b || !state.Lines.Between(p, q).empty()) continue;
            play.Draw(*a, *b);
        }
        const bool complete = state.CompleteTriangles.Count() == faces;
        solved += complete;
        EXPECT_TRUE(complete) << state.CompleteTriangles.Count() << "/" << faces << " faces";
    }
    RecordProperty("solved", solved);
}

} // namespace
