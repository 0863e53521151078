// Sizing and placing the puzzle model: models with nothing to size are left
// alone, any model fits the view it is framed for, and a tutorial is framed
// for every shape it will show from the same spot.
#include "engine/base/Random.h"
#include "engine/render/CameraView.h"
#include "engine/xr/DesktopXrBackend.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_ModelFraming.h"
#include "scenes/MainScene.h"
#include "scenes/SceneAssets.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace Vorn::MeshScene;

// The largest |x| or |y| of the points' normalised device coordinates seen
// through `view` from the origin of `at`; infinity when one is behind.
float Farthest(const std::vector<glm::vec3>& points, glm::vec3 at, const eng::CameraView& view) {
    // Starts at 0, so an empty list passes any upper bound. The result counts in halves of the
    // view: 1 is its edge and 0.5 is halfway out from the middle.
    float farthest = 0;
    for (const glm::vec3& p : points) {
        const glm::vec4 clip = view.ViewProjection() * glm::vec4(at + p, 1);
        // Tested before the division: a negative w flips the signs of x and y and can still give a
        // small quotient, so a point behind the eye would pass for one inside the view.
        if (clip.w <= 0) return std::numeric_limits<float>::infinity();
        farthest = std::max({farthest, std::abs(clip.x / clip.w), std::abs(clip.y / clip.w)});
    }
    return farthest;
}

TEST(ModelFraming, AModelWithNothingToSizeIsLeftAsItIs) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::vector<glm::vec3> positions;
    } cases[] = {
        {"no position", {}},
        {"one point", {{1, 2, 3}}},
        {"one point three times", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"a position not a number", {{0, 0, 0}, {1, 0, 0}, {nan, 0, 0}}},
        {"an endless position", {{0, 0, 0}, {1, 0, 0}, {0, inf, 0}}},
    };
    for (const auto& c : cases) {
        eng::Mesh mesh;
        mesh.positions = c.positions;
        const PlaySpaceFit fit = FitModelToPlaySpace(mesh);
        EXPECT_EQ(fit.scale, 1.0f) << c.name;
        ASSERT_EQ(mesh.positions.size(), c.positions.size()) << c.name;
        // Compared byte by byte because nan is unequal to itself: EXPECT_EQ on the vectors would
        // fail even for an untouched position.
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(std::memcmp(&mesh.positions[i], &c.positions[i], sizeof(glm::vec3)), 0) << c.name;
        // The mesh still carries its nan or inf here, and the first case has no points at all, so
        // framing must come to a finite position without leaning on the bounds.
        const glm::vec3 at = FramedModelPosition(mesh, {{0, 1.6f, 0}});
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << c.name;
    }
}

TEST(ModelFraming, AnyModelFitsTheViewItIsFramedFor) {
    // The fixed seed makes a failing round repeat. All draws come from this one generator, so
    // adding a draw changes the models and views that follow it.
    eng::Random random(7);
    for (int round = 0; round < 200; ++round) {
        // Long, flat or round, far off its own origin, in some unit.
        const float unit = std::pow(10.0f, random.Range(-3.0f, 3.0f));
        // Sides can differ by up to 20 to 1. The offset reaches 5 on an axis while the half-size
        // is at most 1, so the origin often lies outside the points and can't stand in for their
        // middle.
        const glm::vec3 stretch{random.Range(0.05f, 1.0f), random.Range(0.05f, 1.0f), random.Range(0.05f, 1.0f)};
        const glm::vec3 offset{random.Range(-5.0f, 5.0f), random.Range(-5.0f, 5.0f), random.Range(-5.0f, 5.0f)};
        eng::Mesh mesh;
        for (int i = 0; i < 30; ++i)
            mesh.positions.push_back(unit *
                                     (offset + stretch * glm::vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f),
                                                                   random.Range(-1.0f, 1.0f))));
        const PlaySpaceFit fit = FitModelToPlaySpace(mesh);
        ASSERT_NEAR(fit.sizeAfter, kPlaySpaceModelSize, 1e-4f) << "round " << round;
        const FramingView view{{0, eng::kDesktopEyeHeight, 0}, random.Range(30.0f, 110.0f), random.Range(0.5f, 2.5f)};
        const glm::vec3 at = FramedModelPosition(mesh, view, 0.02f);
        // The width in pixels is rounded, 360 for an aspect of 0.5 and 1800 for 2.5, so the
        // camera's aspect is off from the framed one by at most half a pixel in 720.
        const eng::CameraView camera = eng::CameraView::FromPose(view.eye, {1, 0, 0, 0}, view.verticalFovDegrees, 0.01f,
                                                                 200.0f, int(std::lround(720 * view.aspect)), 720);
        // The bound is below 1, so the model must clear the edge of the view by a twentieth of the
        // half-width or half-height, not merely touch it.
        EXPECT_LT(Farthest(mesh.positions, at, camera), 0.95f)
            << "round " << round << " at " << view.verticalFovDegrees << " degrees, aspect " << view.aspect;
    }
}

TEST(ModelFraming, ATutorialIsFramedForEveryShapeItShows) {
    // The puzzle scene as a tutorial run builds it.
    eng::AssetDatabase assets;
    scenes::RegisterAssetTypes(assets);
    assets.LoadDirectory(testing_support::AssetDirectory());
    auto* starter = scenes::Find(assets, scenes::asset::SceneStarter);
    auto* tutorial = scenes::Find(assets, scenes::asset::TutorialSettings);
    ASSERT_TRUE(starter && tutorial);
    // With a single shape the test could not tell framing for all shapes from framing for the
    // first.
    ASSERT_GE(tutorial->TutorialMeshes.size(), 2u);
    // Set before the scene is loaded, because the builder works from these same assets when it
    // runs.
    starter->IsTutorial = true;
    // Declared after the assets, so the world goes first at the end of the test; the scene builder
    // registered below holds a reference to them.
    testing_support::TestWorld t;
    t.world.RegisterScene("Main", [&](eng::Scene& s) { scenes::BuildMainScene(s, assets); });
    t.world.LoadScene("Main");
    t.Frame();
    const Mesh_MeshInitializer* initializer = t.world.FindObjectOfType<Mesh_MeshInitializer>();
    ASSERT_NE(initializer, nullptr);
    const eng::GameObject* model = &initializer->Owner();
    const eng::CameraView view = eng::CameraView::FromPose({0, eng::kDesktopEyeHeight, 0}, {1, 0, 0, 0},
                                                           scenes::kDefaultFieldOfView, 0.01f, 200.0f, 1280, 720);
    // No frame runs inside the loop, so the shapes are all measured from the one position the
    // model was given at the start.
    for (std::size_t i = 0; i < tutorial->TutorialMeshes.size(); ++i)
        EXPECT_LT(Farthest(tutorial->TutorialMeshes[i]->positions, model->Position(), view), 1.0f) << "shape " << i;
}

} // namespace
