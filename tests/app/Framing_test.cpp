// The player's first view of a puzzle: the whole model is in the picture at
// start, whatever the object, the field of view or the units of a model
// file; the picture's eye is the window's; faces show from behind.
//
// Framing is checked by projecting the vertices' world positions with the
// main camera at 1280 x 720, as the picture would show them: exact, and no
// pixels to read.
#include "app/CommandLine.h"
#include "app/Frontends.h"
#include "app/Game.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/Renderer.h"
#include "engine/scene/World.h"
#include "engine/xr/DesktopXrBackend.h"
#include "engine/xr/ScriptedXrBackend.h"
#include "engine/xr/XrInput.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"
#include "scenes/SceneAssets.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <fstream>
#include <memory>
#include <regex>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// No picture of this size is drawn in this file: the pair goes to CameraView::FromCamera for the
// projection. FacesShowFromBehind renders at 320 x 180, which has the same 16:9 shape.
constexpr int kWidth = 1280, kHeight = 720;

// A puzzle started as `pelmora --headless ARGS --screenshot` starts it, up to
// the moment the picture is taken.
struct StartedPuzzle {
    std::unique_ptr<app::Game> game;
    std::string out; // what start-up printed
    // Borrowed from the game's assets, so it must not be used once game has been reset.
    Vorn::MeshScene::SO_MeshState* state = nullptr;

    // Throws std::runtime_error when the arguments are refused or Init fails, so a test that gets
    // past this line has a started game.
    StartedPuzzle(std::vector<std::string> args, const fs::path& dataDir) {
        args.insert(args.begin(), "--headless");
        args.insert(args.end(), {"--data-dir", dataDir.string()});
        const app::ParseResult parsed = app::ParseCommandLine(args);
        if (!parsed.error.empty()) throw std::runtime_error(parsed.error);
        game = std::make_unique<app::Game>(parsed.options);
        // googletest allows one stdout capture at a time, so the capture is ended before the
        // failure throw below. Left open, it would abort the next test that starts one.
        testing::internal::CaptureStdout();
        const bool ready = game->Init();
        if (ready) app::PlayToPicture(*game, game->GetOptions());
        out = testing::internal::GetCapturedStdout();
        if (!ready) throw std::runtime_error("the game did not start: " + out);
        state = scenes::Find(game->Assets(), scenes::asset::MeshState);
    }

    eng::World& World() { return game->World(); }
    // World positions, in the order of the state's Vertexes. Empty entries are skipped, so an
    // index here equals the index in Vertexes only while there are none; FacesShowFromBehind looks
    // up triangle corners by that index.
    std::vector<glm::vec3> VertexPositions() const {
        std::vector<glm::vec3> out;
        for (const auto& v : state->Vertexes)
            if (const Vorn::MeshScene::Mesh_VertexData* vertex = v.get()) out.push_back(vertex->Owner().Position());
        return out;
    }
    // Built anew from the main camera on each call, so a view fetched earlier does not follow
    // later head movement.
    eng::CameraView View() {
        const eng::Camera* camera = eng::FindMainCamera(World());
        if (!camera) throw std::runtime_error("the puzzle scene has no main camera");
        return eng::CameraView::FromCamera(*camera, kWidth, kHeight);
    }
};

// The vertices that project outside the frame (or behind the eye), as text.
std::string OutsideTheFrame(StartedPuzzle& puzzle) {
    const glm::mat4 viewProjection = puzzle.View().ViewProjection();
    std::string outside;
    const std::vector<glm::vec3> positions = puzzle.VertexPositions();
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const glm::vec4 clip = viewProjection * glm::vec4(positions[i], 1);
        // Dividing by a negative w would mirror a point behind the eye and could land it inside
        // the frame, so such points get 9, which is outside on both axes. A clip position with x =
        // 3 and w = 2 gives 1.5 and is reported; x = 1 and w = 2 gives 0.5 and is not.
        const glm::vec2 ndc = clip.w > 0 ? glm::vec2(clip) / clip.w : glm::vec2(9);
        // A vertex exactly on the border counts as inside. Depth is not tested, so a vertex past
        // the near or far plane is not reported.
        if (std::abs(ndc.x) > 1 || std::abs(ndc.y) > 1)
            outside +=
                " vertex " + std::to_string(i) + " at (" + std::to_string(ndc.x) + ", " + std::to_string(ndc.y) + ")";
    }
    // Empty means nothing lies outside, which is also the answer for a model with no vertices; a
    // caller that needs more has to check the positions too.
    return outside;
}

std::vector<std::string> ObjectsInBothPacks(const fs::path& dataDir) {
    // Started only to have the assets loaded; which object it shows does not matter. The names are
    // copied into strings because the game is gone when this function returns.
    StartedPuzzle any({"--object", "gem"}, dataDir);
    std::vector<std::string> names;
    for (const Vorn::Menu::SO_ObjectPack* pack : Vorn::Menu::PacksInMenuOrder(any.game->Assets()))
        for (const Vorn::Menu::SO_SceneObject* object : pack->SceneObjects)
            if (object) names.push_back(object->Name());
    return names;
}

TEST(Framing, EveryVertexOfEveryPackObjectIsInThePictureAtStart) {
    TempDir dir;
    const std::vector<std::string> objects = ObjectsInBothPacks(dir.Path() / "data");
    // Without a lower bound, an empty or shortened list would let the loop below pass while
    // checking little or nothing.
    ASSERT_GE(objects.size(), 24u);
    for (const std::string& object : objects) {
        StartedPuzzle puzzle({"--object", object}, dir.Path() / "data");
        ASSERT_FALSE(puzzle.VertexPositions().empty()) << object;
        EXPECT_EQ(OutsideTheFrame(puzzle), "") << object;
    }
}

TEST(Framing, TheModelFitsAtTheEndsOfTheFieldOfViewRange) {
    TempDir dir;
    // The tallest and the widest objects, at the narrowest and widest views.
    for (const char* fov : {"30", "110"})
        for (const char* object : {"lighthouse", "tent", "umbrella"}) {
            StartedPuzzle puzzle({"--object", object, "--fov", fov}, dir.Path() / "data");
            // Shows that the flag reached the camera; otherwise a model that fits at the default
            // angle would pass for both ends of the range.
            EXPECT_NEAR(eng::FindMainCamera(puzzle.World())->fieldOfView, std::stof(fov), 1e-4f);
            EXPECT_EQ(OutsideTheFrame(puzzle), "") << object << " at " << fov << " degrees";
        }
}

TEST(Framing, ThePictureSeesFromTheWindowsEyesAndTheModelIsAtEyeHeight) {
    TempDir dir;
    eng::DesktopXrBackend window;
    window.Poll(1);
    eng::XrPose windowHead;
    ASSERT_TRUE(window.TryGetPose(eng::XrNode::Head, windowHead));

    StartedPuzzle puzzle({"--object", "house"}, dir.Path() / "data");
    const eng::CameraView view = puzzle.View();
    // The expected height comes from the desktop backend, not from a number written here, so the
    // test follows the window if its head height changes.
    EXPECT_NEAR(view.position.y, windowHead.position.y, 1e-4f) << "the picture and the window see from other heights";
    EXPECT_NEAR(eng::FindMainCamera(puzzle.World())->fieldOfView, scenes::kDefaultFieldOfView, 1e-4f);
    // The bounds start inside out, so the first vertex replaces both of them.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : puzzle.VertexPositions()) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The centre of the bounding box, not the mean of the vertices, so a crowd of vertices at one
    // end does not pull it that way.
    const glm::vec3 middle = (lo + hi) * 0.5f;
    EXPECT_NEAR(middle.y, view.position.y, 0.01f) << "the model is not at eye height";
    EXPECT_NEAR(middle.x, view.position.x, 0.01f) << "the model is not straight ahead";
    // In front, out of the player's face, within a step of a desk player.
    EXPECT_GT(middle.z - view.position.z, 0.4f);
    EXPECT_LT(middle.z - view.position.z, 1.5f);
}

TEST(Framing, FovTakesThirtyToOneHundredAndTenDegrees) {
    const struct {
        const char* value;
        bool accepted;
    } cases[] = {{"30", true},   {"110", true},   {"72.5", true}, {"29.9", false},
                 {"111", false}, {"wide", false}, {"nan", false}, {"-65", false}};
    // Both limits are accepted, and 29.9 and 111 fall just outside them. The nan case matters
    // because every ordered comparison with NaN is false, so a test of the form "below 30 or above
    // 110" would let it through.
    for (const auto& c : cases) {
        const app::ParseResult r = app::ParseCommandLine({"--fov", c.value});
        EXPECT_EQ(r.error.empty(), c.accepted) << c.value << ": " << r.error;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(r.options.fov, std::stof(c.value));
        } else {
            EXPECT_NE(r.error.find("--fov"), std::string::npos) << r.error;
        }
    }
    EXPECT_FLOAT_EQ(app::ParseCommandLine({}).options.fov, scenes::kDefaultFieldOfView);
}

// A cube of side `side` around (10, 10, 10) * side, as a modelling program
// in other units would export it: off its origin, its own units.
fs::path WriteCube(const fs::path& path, float side) {
    std::ofstream obj(path);
    // The three bits of i pick the corner: bit 0 moves along x, bit 1 along y, bit 2 along z. With
    // side 2, i = 5 gives (22, 20, 22).
    for (int i = 0; i < 8; ++i)
        obj << "v " << side * (10 + float(i & 1)) << ' ' << side * (10 + float((i >> 1) & 1)) << ' '
            << side * (10 + float((i >> 2) & 1)) << '\n';
    // OBJ counts vertices from 1, so index n means corner i = n - 1. Each side of the cube is two
    // triangles, wound counter-clockwise as seen from outside.
    const int faces[12][3] = {{1, 3, 2}, {2, 3, 4}, {5, 6, 7}, {6, 8, 7}, {1, 2, 5}, {2, 6, 5},
                              {3, 7, 4}, {4, 7, 8}, {1, 5, 3}, {3, 5, 7}, {2, 4, 6}, {4, 8, 6}};
    for (const auto& f : faces) obj << "f " << f[0] << ' ' << f[1] << ' ' << f[2] << '\n';
    // The stream closes as the function returns, so the file is complete before a game opens it.
    return path;
}

TEST(Framing, AModelFileOfAnyUnitsIsSizedToThePlaySpaceAndFramed) {
    TempDir dir;
    const struct {
        float side;
        const char* scale; // as printed
        const char* before;
    } cases[] = {{2.0f, "0.25", "2"}, {0.002f, "250", "0.002"}};
    // The expected scale is 0.5 divided by the side: 0.5 / 2 = 0.25 and 0.5 / 0.002 = 250. The
    // values are kept as text because they are compared with the printed line.
    for (const auto& c : cases) {
        const fs::path file = WriteCube(dir.Path() / ("cube_" + std::string(c.before) + ".obj"), c.side);
        StartedPuzzle puzzle({"--model", file.string()}, dir.Path() / "data");
        const std::string line = "model scale: " + std::string(c.scale) + " (bounds " + c.before + " m -> 0.5 m)";
        EXPECT_NE(puzzle.out.find(line + "\n"), std::string::npos) << puzzle.out;
        const std::vector<glm::vec3> positions = puzzle.VertexPositions();
        ASSERT_EQ(positions.size(), 8u) << "a sized cube welds to its eight corners";
        // The first two corners in the file differ only in x, so their distance is one side of the
        // cube. This relies on the vertices keeping the file's order.
        EXPECT_NEAR(glm::distance(positions[0], positions[1]), 0.5f, 1e-3f) << c.side;
        EXPECT_EQ(OutsideTheFrame(puzzle), "") << c.side;
    }
}

// A pixel of `color` under some light: a multiple of it, not much off.
bool LitShadeOf(glm::vec3 pixel, glm::vec3 color) {
    // k is the multiple of color closest to the pixel, and what remains after removing it must be
    // small. For color (0.8, 0.4, 0.2), pixel (0.4, 0.2, 0.1) gives k = 0.42 / 0.84 = 0.5 and no
    // remainder, a match; grey (0.3, 0.3, 0.3) also gives 0.5 but leaves about 0.24. The lower
    // limit on k keeps out near-black pixels, which lie close to a multiple of any color.
    const float k = glm::dot(pixel, color) / glm::dot(color, color);
    return k > 0.15f && k < 1.1f && glm::length(pixel - k * color) < 0.03f;
}

TEST(Framing, FacesShowFromBehind) {
    TempDir dir;
    // Declared before the renderer, so it is destroyed after it and the renderer's clean-up still
    // has a context.
    auto context = eng::GlContext::CreateOffscreen();
    if (!context) GTEST_SKIP() << "no OpenGL here";
    // Half solved: the faces turned to the player are complete. Seen from
    // behind, each of them shows its back.
    StartedPuzzle puzzle({"--object", "heart"}, dir.Path() / "data");
    // Taken before the head is moved: both the choice of faces and the point behind the model are
    // worked out from the starting eye.
    const glm::vec3 eye = puzzle.View().position;
    const std::vector<glm::vec3> positions = puzzle.VertexPositions();
    glm::vec3 middle(0);
    for (const glm::vec3& p : positions) middle += p / float(positions.size());
    int near = 0;
    for (const auto& t : *puzzle.state->Triangles) {
        const auto ids = t->ToInt();
        const glm::vec3 a = positions[ids[0]], b = positions[ids[1]], c = positions[ids[2]];
        // The cross product is the face's outward normal, and a positive dot product means it
        // points towards the eye. For a = (0, 0, 0), b = (0, 1, 0), c = (1, 0, 0) the normal is
        // (0, 0, -1), so an eye at (0, 0, -1) gives 1 and the face is kept.
        if (glm::dot(glm::cross(b - a, c - a), eye - a) <= 0) continue;
        puzzle.state->CompleteTriangles.Add(t.get());
        ++near;
    }
    ASSERT_GT(near, 3);

    eng::Renderer renderer;
    ASSERT_TRUE(renderer.Init(app::RendererSettingsFor(*puzzle.game)));
    // The cast to a reference throws std::bad_cast if the headless game runs on another backend.
    auto& xr = dynamic_cast<eng::ScriptedXrBackend&>(puzzle.World().Input().Backend());
    // The eye mirrored through the model's middle: with the eye at z = 0 and the middle at z = 1,
    // this is z = 2. The distance stays the same, and the half turn about y below makes the head
    // look back at the model.
    const glm::vec3 behind = middle + (middle - eye);
    xr.SetPose(eng::XrNode::Head, {behind, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0))});
    auto facePixels = [&] {
        // The world is stepped before rendering so that the new head pose, and later the raised
        // event, can take effect in the picture.
        puzzle.World().Step(1.0f / 90.0f);
        constexpr int w = 320, h = 180;
        renderer.Render(puzzle.World(), w, h);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(renderer.ReadPixels(rgba));
        const eng::MeshRenderer* faces = nullptr;
        for (const eng::MeshRenderer* r : puzzle.World().FindObjectsOfType<eng::MeshRenderer>())
            if (r->Owner().Name() == "Model") faces = r;
        EXPECT_NE(faces, nullptr);
        // The fallback color only lets the count go on without a null dereference; the expectation
        // above has already failed the test.
        const glm::vec3 color = faces ? glm::vec3(faces->material->GetColor("_MainColor")) : glm::vec3(1, 0, 1);
        int count = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            count += LitShadeOf(glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f, color);
        return count;
    };
    const int before = facePixels();
    // The triangles were put in the set before the first count, but the event is raised only now,
    // so the two counts differ by what the update draws.
    scenes::Find(puzzle.game->Assets(), scenes::asset::UpdateFace)->Raise();
    const int after = facePixels();
    // 320 * 180 / 50 is 1152 pixels, 2% of the picture. Taking the difference cancels pixels that
    // already resembled the face color.
    EXPECT_GT(after - before, 320 * 180 / 50) << "before the faces " << before << ", after " << after;
    // Locals are destroyed in reverse order, which would take the renderer before the game.
    // Resetting here ends the game while the renderer and the context still exist.
    puzzle.game.reset();
}

} // namespace
