// The completion stages and the effects that answer them, on the real "Main"
// scene: which events each new face raises, the vertices' blink at half way,
// the stage pulses, the hint's unlock, and the controls taken away when the
// portal opens.
#include "blackboard/GameEventListener.h"
#include "blackboard/ValueVariables.h"
#include "engine/scene/World.h"
#include "menu/SO_SceneStarter.h"
#include "mesh_scene/Mesh_CompletionStageHandler.h"
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"
#include "mesh_scene/Mesh_FaceUpdator.h"
#include "mesh_scene/Mesh_HelpEnabler.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/Mesh_VertexResizer.h"
#include "mesh_scene/SO_MeshState.h"
#include "tests/support/PuzzleScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using testing_support::kFrame;
using testing_support::PuzzleScene;

// A fan of `triangles` faces around one centre vertex.
eng::Mesh Fan(int triangles) {
    eng::Mesh mesh;
    mesh.positions.push_back({0, 0, 0});
    for (int k = 0; k <= triangles; ++k) {
        const float a = 0.4f * float(k);
        mesh.positions.push_back({0.2f * std::cos(a), 0.2f * std::sin(a), 0});
    }
    for (int k = 0; k < triangles; ++k) {
        mesh.indices.push_back(0);
        mesh.indices.push_back(static_cast<unsigned>(k + 1));
        mesh.indices.push_back(static_cast<unsigned>(k + 2));
    }
    return mesh;
}

// Records the stage and completion events, one list per face update.
struct StageScene : PuzzleScene {
    std::vector<std::vector<std::string>> perFace;
    GameEvent* updateFace = scenes::Find(assets, scenes::asset::UpdateFace);

    explicit StageScene(int triangles, bool tutorial = false) : PuzzleScene(Fan(triangles)) {
        if (tutorial) scenes::Find(assets, scenes::asset::SceneStarter)->IsTutorial = true;
        eng::Scene& scene = *t.world.LoadedScenes().front();
        for (const auto& [assetRef, nameRef] : {std::pair{scenes::asset::FirstQuarterCompletion, "quarter"},
                                                std::pair{scenes::asset::MidPointCompletion, "half"},
                                                std::pair{scenes::asset::ThirdQuarterCompletion, "three quarters"},
                                                std::pair{scenes::asset::CompletePuzzle, "complete"}}) {
            const auto asset = assetRef;
            const char* name = nameRef;
            scene.CreateObject(name).Add<GameEventListener>([&, name](GameEventListener& l) {
                l.Event = scenes::Find(assets, asset);
                l.Response = {[this, name] { perFace.back().push_back(name); }};
            });
        }
    }
    // Closes the next face as a line does: the triangle becomes complete,
    // then the line raises its face update.
    void CloseFace(std::size_t i) {
        perFace.emplace_back();
        state->SetLevel(*(*state->Triangles)[i], 3);
        updateFace->Raise();
    }
};

using Faces = std::vector<std::vector<std::string>>;

TEST(CompletionStages, EachStageOnceInOrderAndTheCompletionLast) {
    struct Case {
        int triangles;
        Faces expected; // events of each face update, in order
    };
    const Case cases[] = {
        // Every stage is passed on the only face: all of them, then the completion.
        {1, {{"quarter", "half", "three quarters", "complete"}}},
        {3, {{"quarter"}, {"half"}, {"three quarters", "complete"}}},
        {4, {{"quarter"}, {"half"}, {"three quarters"}, {"complete"}}},
        // Thresholds 2, 5 and 6: three times the quarter, not 3T/4.
        {10, {{}, {"quarter"}, {}, {}, {"half"}, {"three quarters"}, {}, {}, {}, {"complete"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.triangles);
        StageScene s(c.triangles);
        ASSERT_EQ(s.state->Triangles->size(), std::size_t(c.triangles));
        for (int i = 0; i < c.triangles; ++i) s.CloseFace(std::size_t(i));
        EXPECT_EQ(s.perFace, c.expected);
    }
}

TEST(CompletionStages, ATutorialShapeRaisesOnlyItsCompletion) {
    StageScene s(4, true);
    for (int i = 0; i < 4; ++i) s.CloseFace(std::size_t(i));
    EXPECT_EQ(s.perFace, (Faces{{}, {}, {}, {"complete"}}));
}

TEST(CompletionStages, HalfWayEveryVertexBlinksAndEachStagePulsesBothHands) {
    StageScene s(4);
    s.t.xr->ClearImpulses();
    s.CloseFace(0);
    s.t.Frame();
    s.CloseFace(1); // half way, a frame later
    std::vector<bool> blinked(s.state->Vertexes.size(), false);
    const auto lookAtVertices = [&] {
        for (std::size_t i = 0; i < blinked.size(); ++i) {
            const auto* v = s.state->Vertexes[i].get();
            blinked[i] = blinked[i] || v->_vertexRenderer->material == v->_blinkingVertexMaterial;
        }
    };
    for (int frame = 0; frame < 5; ++frame) {
        s.t.Frame();
        lookAtVertices();
    }
    EXPECT_TRUE(s.t.xr->Impulses().empty()) << "a pulse before its delay";
    for (int frame = 0; frame < 90; ++frame) {
        s.t.Frame();
        lookAtVertices();
    }
    EXPECT_EQ(std::count(blinked.begin(), blinked.end(), true), std::ptrdiff_t(blinked.size()));
    // Two stages a frame apart: two pulses of 0.7 for 0.01 s on each hand,
    // left first, 0.1 s after each stage.
    const auto& pulses = s.t.xr->Impulses();
    ASSERT_EQ(pulses.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pulses[i].node, i % 2 == 0 ? eng::XrNode::LeftHand : eng::XrNode::RightHand);
        EXPECT_FLOAT_EQ(pulses[i].amplitude, 0.7f);
        EXPECT_FLOAT_EQ(pulses[i].duration, 0.01f);
    }
    EXPECT_EQ(pulses[2].frame, pulses[0].frame + 1);
}

TEST(CompletionStages, TheHintUnlocksAfterTheWaitWithoutANewFaceAndStaysUnlocked) {
    StageScene s(10);
    auto* canSee = scenes::Find(s.assets, scenes::asset::CanSeeHelp);
    auto* progress = scenes::Find(s.assets, scenes::asset::HintLerpedTimer);
    auto* wait = scenes::Find(s.assets, scenes::asset::TimeToShowHelp);
    wait->RuntimeValue = 2;
    s.t.Seconds(1);
    EXPECT_NEAR(progress->RuntimeValue, 0.5f, 0.01f);
    s.CloseFace(0); // a new face starts the wait again
    s.t.Frame();
    EXPECT_NEAR(progress->RuntimeValue, kFrame / 2, 1e-4f);
    s.t.Seconds(1.9);
    EXPECT_FALSE(canSee->RuntimeValue);
    s.t.Seconds(0.2);
    EXPECT_TRUE(canSee->RuntimeValue);
    EXPECT_GE(progress->RuntimeValue, 1.0f);
    s.CloseFace(1);
    s.t.Seconds(0.5);
    EXPECT_TRUE(canSee->RuntimeValue); // never locks again
    EXPECT_NEAR(progress->RuntimeValue, 0.25f, 0.01f);
}

TEST(CompletionStages, ThePortalTakesTheEditingAndLocomotionAway) {
    StageScene s(4);
    eng::World& w = s.t.world;
    ASSERT_NE(w.FindObjectOfType<Vorn::MeshScene::Mesh_MeshInitializer>(), nullptr);
    scenes::Find(s.assets, scenes::asset::StartPortalSequence)->Raise();
    s.t.Frame();
    EXPECT_EQ(w.FindObjectOfType<Vorn::MeshScene::Mesh_MeshInitializer>(), nullptr);
    EXPECT_EQ(w.FindObjectOfType<Vorn::MeshScene::Mesh_FaceUpdator>(), nullptr);
    EXPECT_EQ(w.FindObjectOfType<Vorn::MeshScene::Mesh_ControllerConnectionHandler>(), nullptr);
    EXPECT_EQ(w.FindObjectOfType<Vorn::MeshScene::Mesh_VertexResizer>(), nullptr);
}

} // namespace
