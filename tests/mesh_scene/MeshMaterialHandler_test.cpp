// The model's colour by stage and at completion, and the completion's band
// of light, on the real puzzle scene.
#include "tests/mesh_scene/ColourScene.h"

#include "mesh_scene/Mesh_MeshMaterialHandler.h"
#include "scenes/SceneAssets.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>

namespace {

using namespace colour_test;
using Vorn::MeshScene::Mesh_MeshMaterialHandler;

constexpr float kRest = Mesh_MeshMaterialHandler::kShineRest;

TEST(MeshMaterialHandler, ModelStartsInItsStartColourOnAFaceMaterialOfItsOwn) {
    ColourScene s;
    EXPECT_EQ(s.Model().Shader(), "Face");
    EXPECT_TRUE(s.ModelRenderer().HasMaterialInstance());
    EXPECT_TRUE(Near(s.ModelColor(), kStart));
    EXPECT_FLOAT_EQ(s.Shine(), kRest);
}

// Solving the model for real: one second after the completion the faces are
// in the object's final colour, whatever stage change was running.
TEST(MeshMaterialHandler, SolvedModelIsInItsFinalColourOneSecondAfterCompletion) {
    ColourScene s;
    s.t.Seconds(0.3);
    s.Solve();
    ASSERT_EQ(s.Faces(), s.TotalFaces());
    s.t.Seconds(1.02);
    EXPECT_TRUE(Near(s.ModelColor(), kFinal));
    EXPECT_TRUE(Near(s.ModelHandler().CurrentModelColor(), kFinal));
    EXPECT_FALSE(s.ModelHandler().IsChangingColor());
}

// A stage change arriving during a running one replaces it: the half and
// three-quarter changes carry on from the colour reached, the first quarter
// always starts from the start colour.
TEST(MeshMaterialHandler, StageChangeReplacesTheRunningOneFromWhereItGot) {
    ColourScene s;
    Mesh_MeshMaterialHandler& h = s.ModelHandler();
    h.OnHalfCompletion();
    s.t.Seconds(0.5);
    const glm::vec4 reached = h.CurrentModelColor();
    ASSERT_FALSE(Near(reached, h.LerpedColorValue(0.5f), 0.01f));
    h.OnThirdQuarter();
    s.t.Frame();
    EXPECT_LT(glm::distance(h.CurrentModelColor(), reached), 0.02f) << "the replacing change jumped";
    s.t.Seconds(1.02);
    EXPECT_TRUE(Near(s.ModelColor(), h.LerpedColorValue(0.75f)));

    h.OnFirstQuarter();
    s.t.Frame();
    EXPECT_LT(glm::distance(h.CurrentModelColor(), kStart), 0.05f) << "the first quarter did not start from the start";
    s.t.Seconds(1.02);
    EXPECT_TRUE(Near(s.ModelColor(), glm::mix(kStart, kFinal, 0.25f)));
}

// The completion's change wins over a stage change in the same frame,
// whichever of the two answers first.
TEST(MeshMaterialHandler, CompletionColourWinsOverAStageChangeOfTheSameFrame) {
    for (const bool stageFirst : {true, false}) {
        SCOPED_TRACE(stageFirst ? "stage event first" : "completion first");
        ColourScene s;
        Mesh_MeshMaterialHandler& h = s.ModelHandler();
        if (stageFirst) h.OnThirdQuarter();
        h.OnPuzzleCompletion();
        if (!stageFirst) h.OnThirdQuarter();
        s.t.Seconds(1.02);
        EXPECT_TRUE(Near(s.ModelColor(), kFinal));
        h.OnResetPuzzle();
        h.OnHalfCompletion();
        s.t.Seconds(1.02);
        EXPECT_TRUE(Near(s.ModelColor(), h.LerpedColorValue(0.5f))) << "stage changes stayed off after a reset";
    }
}

// At completion the band rests while the colour changes, then sweeps twice,
// each sweep EndPuzzleTimer / 3 long, and ends past the top of the model.
TEST(MeshMaterialHandler, CompletionSweepsTheBandTwiceAfterTheColourLands) {
    ColourScene s;
    const float sweep = s.settings->EndPuzzleTimer / 3;
    ASSERT_GT(sweep, 1.2f);
    Mesh_MeshMaterialHandler& h = s.ModelHandler();
    h.OnPuzzleCompletion();
    s.t.Seconds(0.5);
    EXPECT_FLOAT_EQ(s.Shine(), kRest) << "the band moved during the colour change";
    s.t.Seconds(0.6);
    EXPECT_GT(s.Shine(), kRest);
    EXPECT_LT(s.Shine(), 1.0f);
    float highest = s.Shine();
    const int frames = int((2 * sweep) / testing_support::kFrame);
    for (int i = 0; i < frames; ++i) {
        s.t.Frame();
        highest = std::max(highest, s.Shine());
    }
    EXPECT_FLOAT_EQ(highest, 1.3f);
    EXPECT_FALSE(h.IsShining());
    EXPECT_FLOAT_EQ(s.Shine(), 1.3f);
}

TEST(MeshMaterialHandler, ResetPutsTheBandBackToRestAndStopsTheSweep) {
    ColourScene s;
    Mesh_MeshMaterialHandler& h = s.ModelHandler();
    h.OnPuzzleCompletion();
    s.t.Seconds(1.5);
    ASSERT_GT(s.Shine(), kRest);
    scenes::Find(s.assets, scenes::asset::ResetPuzzle)->Raise();
    EXPECT_FLOAT_EQ(s.Shine(), kRest);
    s.t.Frame(5);
    EXPECT_FLOAT_EQ(s.Shine(), kRest);
    EXPECT_FALSE(h.IsShining());
}

// A tutorial run keeps the tutorial colour through stages and completion;
// only the sweep plays.
TEST(MeshMaterialHandler, TutorialRunKeepsItsColourAndOnlySweeps) {
    ColourScene s(true);
    Mesh_MeshMaterialHandler& h = s.ModelHandler();
    const glm::vec4 colour = s.tutorial->TutorialMeshColor;
    EXPECT_TRUE(Near(s.ModelColor(), colour));
    h.OnHalfCompletion();
    h.OnPuzzleCompletion();
    s.t.Seconds(1.5);
    EXPECT_TRUE(Near(s.ModelColor(), colour));
    EXPECT_GT(s.Shine(), kRest);
}

} // namespace
