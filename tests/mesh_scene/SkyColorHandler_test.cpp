// The puzzle scene's sky: the opening blend from the sky carried on from the
// scene before, and the steps towards the object's end sky as faces close.
#include "tests/mesh_scene/ColourScene.h"

#include <glm/common.hpp>

namespace {

using colour_test::ColourScene;
using colour_test::Near;
using namespace colour_test;

glm::vec4 Top(const ColourScene& s) { return s.Sky().GetColor("_ColorT"); }

// The blend starts from the carried-on black sky, is on its way a few frames
// in (each frame moves from the present colour, so it is close to the
// target long before the end), and lands on the object's bands once
// SkyChangeTime is over.
TEST(SkyColorHandler, OpeningBlendGoesFromTheSkyBeforeToTheObjectsSky) {
    ColourScene s;
    const float blend = s.settings->SkyChangeTime;
    ASSERT_GT(blend, 1.0f);
    s.t.Seconds(0.1);
    const glm::vec4 early = Top(s);
    EXPECT_FALSE(Near(early, kBlack, 0.01f)) << "the blend did not start";
    EXPECT_FALSE(Near(early, kSky, 0.01f)) << "the blend did not start from the sky shown before";
    s.t.Seconds(blend * 0.5);
    EXPECT_FALSE(s.SkyHandler().IsDoneWithInitialSkyLerp());
    s.t.Seconds(blend * 0.5);
    EXPECT_TRUE(s.SkyHandler().IsDoneWithInitialSkyLerp());
    EXPECT_TRUE(Near(Top(s), kSky));
    const glm::vec4 mid = glm::mix(kSky, glm::vec4(1), s.settings->MidSkyBrightness);
    EXPECT_TRUE(Near(s.Sky().GetColor("_ColorM"), mid));
    EXPECT_TRUE(Near(s.Sky().GetColor("_ColorB"), kGround));
}

// A face closed during the opening blend leaves the sky alone; the next face
// after the blend moves the top band by C / T of the way to the end sky.
TEST(SkyColorHandler, OnlyFacesAfterTheOpeningBlendStepTheSky) {
    ColourScene s;
    s.t.Seconds(0.5);
    s.CloseFacesUpTo(1);
    ASSERT_EQ(s.Faces(), 1);
    s.t.Seconds(s.settings->SkyChangeTime);
    ASSERT_TRUE(s.SkyHandler().IsDoneWithInitialSkyLerp());
    EXPECT_TRUE(Near(Top(s), kSky)) << "a face during the opening blend changed the sky";

    s.CloseFacesUpTo(2);
    const int faces = s.Faces();
    ASSERT_GE(faces, 2);
    s.t.Seconds(1.05);
    const float share = float(faces) / float(s.TotalFaces());
    EXPECT_TRUE(Near(Top(s), glm::mix(kSky, kEndSky, share)));
    EXPECT_TRUE(Near(s.SkyHandler().CurrentSkyColor(), Top(s)));
    EXPECT_TRUE(Near(s.Sky().GetColor("_ColorB"), kGround)) << "a step touched the ground band";
}

// With half the triangles complete one step closes half the gap to the end
// sky in _skyChangeIncrementTime, and is still on its way half-way through;
// a step started during another carries on from the colour reached.
TEST(SkyColorHandler, StepClosesTheShareOfTheGapThatTheModelHasFilled) {
    ColourScene s;
    s.t.Seconds(s.settings->SkyChangeTime + 0.05);
    ASSERT_TRUE(s.SkyHandler().IsDoneWithInitialSkyLerp());
    const auto& triangles = *s.state->Triangles;
    for (std::size_t i = 0; i < triangles.size() / 2; ++i) s.state->CompleteTriangles.Add(triangles[i].get());
    ASSERT_EQ(2 * s.Faces(), s.TotalFaces());
    const float step = s.SkyHandler()._skyChangeIncrementTime;

    s.SkyHandler().OnUpdateMesh();
    s.t.Seconds(0.1);
    const glm::vec4 partway = Top(s);
    EXPECT_FALSE(Near(partway, kSky, 0.01f));
    EXPECT_FALSE(Near(partway, glm::mix(kSky, kEndSky, 0.5f), 0.01f));
    s.t.Seconds(step);
    const glm::vec4 half = glm::mix(kSky, kEndSky, 0.5f);
    EXPECT_TRUE(Near(Top(s), half));

    // Two steps in a row: the second replaces the first and starts where it got.
    s.SkyHandler().OnUpdateMesh();
    s.t.Seconds(0.1);
    const glm::vec4 reached = s.SkyHandler().CurrentSkyColor();
    s.SkyHandler().OnUpdateMesh();
    s.t.Frame();
    EXPECT_TRUE(Near(Top(s), reached, 0.02f)) << "a replacing step jumped";
    s.t.Seconds(step + 0.05);
    EXPECT_TRUE(Near(Top(s), glm::mix(reached, kEndSky, 0.5f)));
}

// A solved model ends with the top band on the end sky exactly.
TEST(SkyColorHandler, SolvedModelShowsTheEndSky) {
    ColourScene s;
    s.t.Seconds(s.settings->SkyChangeTime + 0.05);
    s.Solve();
    ASSERT_EQ(s.Faces(), s.TotalFaces());
    s.t.Seconds(1.05);
    EXPECT_TRUE(Near(Top(s), kEndSky));
}

// A tutorial run blends to the tutorial's sky and its faces leave it be.
TEST(SkyColorHandler, TutorialRunKeepsTheTutorialSky) {
    ColourScene s(true);
    s.t.Seconds(s.settings->SkyChangeTime + 0.05);
    EXPECT_TRUE(Near(Top(s), s.tutorial->SkyColor));
    EXPECT_TRUE(Near(s.Sky().GetColor("_ColorB"), s.tutorial->GroundColor));
    s.SkyHandler().OnUpdateMesh();
    s.t.Seconds(1.05);
    EXPECT_TRUE(Near(Top(s), s.tutorial->SkyColor));
}

// The next scene's sky starts from what this one showed.
TEST(SkyColorHandler, NextSceneStartsFromTheSkyThisOneShowed) {
    ColourScene s;
    s.t.Seconds(s.settings->SkyChangeTime + 0.05);
    s.Solve();
    s.t.Seconds(1.05);
    ASSERT_TRUE(Near(Top(s), kEndSky));
    s.object->SkyColor = kBlack;
    s.t.world.LoadScene("Main");
    s.t.Frame();
    EXPECT_TRUE(Near(Top(s), kEndSky, 0.02f)) << "the new scene's sky did not start from the one shown before";
    s.t.Seconds(s.settings->SkyChangeTime + 0.05);
    EXPECT_TRUE(Near(Top(s), kBlack));
}

} // namespace
