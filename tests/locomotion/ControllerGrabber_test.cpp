// Holding and throwing the finished model in the real puzzle scene, with the
// scripted controllers: poses, grips and velocities only.
#include "blackboard/GameEvent.h"
#include "blackboard/ValueVariables.h"
#include "engine/mesh/MeshGenerators.h"
#include "mesh_scene/Mesh_ControllerGrabber.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "tests/support/PuzzleScene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using eng::XrButton;
using eng::XrNode;
using Vorn::MeshScene::Mesh_ControllerGrabber;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct Scene {
    testing_support::PuzzleScene puzzle{eng::MakeCube()};
    testing_support::TestWorld& t = puzzle.t;
    eng::GameObject& model = t.world.FindObjectOfType<Vorn::MeshScene::Mesh_MeshInitializer>()->Owner();
    BoolVariable* grabbed = scenes::Find(puzzle.assets, scenes::asset::MeshIsBeingGrabbed);
    Mesh_ControllerGrabber* left = nullptr;
    Mesh_ControllerGrabber* right = nullptr;

    Scene() {
        for (auto* g : t.world.FindObjectsOfType<Mesh_ControllerGrabber>())
            (g->_handNode == XrNode::LeftHand ? left : right) = g;
        Move(XrNode::LeftHand, {-0.5f, 0.5f, 0});
        Move(XrNode::RightHand, {0.5f, 0.5f, 0});
        t.Seconds(2);
        t.xr->ClearImpulses();
    }
    // The rig stands at the origin unturned: tracking space is the world.
    void Move(XrNode hand, glm::vec3 world) { t.xr->SetPose(hand, {world, {1, 0, 0, 0}}); }
    void Grip(XrNode hand, bool held) {
        t.xr->SetButton(hand, XrButton::Grip, held);
        t.Frame(2); // read late in one frame, acted on in the next
    }
    void EndSequence() { scenes::Find(puzzle.assets, scenes::asset::EndSequence)->Raise(); }
    bool Pulsed(XrNode hand, float amplitude) const {
        const auto& all = t.xr->Impulses();
        return std::any_of(all.begin(), all.end(), [&](const eng::HapticImpulse& i) {
            return i.node == hand && i.channel == 0 && i.amplitude == amplitude && i.duration == 0.005f;
        });
    }
};

TEST(ControllerGrabber, OneHandHoldsTheFinishedModelAndThrowsItAlongHalfItsVelocity) {
    Scene s;
    ASSERT_TRUE(s.left && s.right && s.grabbed);
    const glm::vec3 centre = s.model.Position();
    // In the model with the grip before the scene allows it: nothing.
    s.Move(XrNode::RightHand, centre);
    s.t.Frame(2);
    s.Grip(XrNode::RightHand, true);
    EXPECT_EQ(s.model.Parent(), nullptr);
    s.Grip(XrNode::RightHand, false);

    // Allowed with the hand already in the model: the grip takes it.
    s.EndSequence();
    s.Grip(XrNode::RightHand, true);
    EXPECT_EQ(s.model.Parent(), &s.right->Owner());
    EXPECT_TRUE(s.grabbed->RuntimeValue);
    EXPECT_TRUE(s.Pulsed(XrNode::RightHand, 0.8f));

    // The other hand in the model, gripping, cannot take it.
    s.Move(XrNode::LeftHand, centre + glm::vec3(0.05f, 0, 0));
    s.t.Frame(2);
    s.Grip(XrNode::LeftHand, true);
    EXPECT_EQ(s.model.Parent(), &s.right->Owner());
    s.Grip(XrNode::LeftHand, false);
    EXPECT_EQ(s.model.Parent(), &s.right->Owner());
    EXPECT_TRUE(s.grabbed->RuntimeValue);

    // Carried, then let go while moving: it drifts half the hand's velocity
    // over 3 s, easing out, under the rig.
    s.Move(XrNode::RightHand, centre + glm::vec3(0, 0.2f, 0));
    s.t.Frame();
    ExpectNear(s.model.Position(), centre + glm::vec3(0, 0.2f, 0));
    const glm::vec3 velocity{0.6f, 0, -0.4f};
    s.t.xr->SetVelocity(XrNode::RightHand, velocity);
    s.t.xr->SetButton(XrNode::RightHand, XrButton::Grip, false);
    // The grip is read late: one more frame of glide with the model in hand.
    s.t.Frame();
    const glm::vec3 released = s.model.Position();
    s.t.Frame();
    s.t.xr->SetVelocity(XrNode::RightHand, glm::vec3(0));
    EXPECT_EQ(s.model.Parent(), s.right->_xrRig.get());
    EXPECT_FALSE(s.grabbed->RuntimeValue);
    EXPECT_TRUE(s.Pulsed(XrNode::RightHand, 0.5f));
    s.t.Seconds(0.5);
    const float early = glm::length(s.model.Position() - released) / glm::length(0.5f * velocity);
    EXPECT_GT(early, 0.5f) << "easing out: most of the way in the first sixth";
    EXPECT_LT(early, 1.0f);
    s.t.Seconds(2.6);
    ExpectNear(s.model.Position(), released + 0.5f * velocity);
}

TEST(ControllerGrabber, CatchingAThrownModelStopsItsDrift) {
    Scene s;
    s.EndSequence();
    const glm::vec3 centre = s.model.Position();
    s.Move(XrNode::LeftHand, centre);
    s.t.Frame(2);
    s.Grip(XrNode::LeftHand, true);
    ASSERT_EQ(s.model.Parent(), &s.left->Owner());
    s.t.xr->SetVelocity(XrNode::LeftHand, {0, 0, 1});
    s.Grip(XrNode::LeftHand, false);
    s.t.xr->SetVelocity(XrNode::LeftHand, glm::vec3(0));
    s.t.Seconds(0.2);
    // The right hand reaches into it on its way and grips.
    const glm::vec3 inFlight = s.model.Position();
    s.Move(XrNode::RightHand, inFlight);
    s.t.Frame(2);
    s.Grip(XrNode::RightHand, true);
    ASSERT_EQ(s.model.Parent(), &s.right->Owner());
    const glm::vec3 caught = s.model.Position();
    EXPECT_LT(glm::length(caught - centre), 0.5f);
    s.t.Seconds(3);
    ExpectNear(s.model.Position(), caught, 1e-5f);
}

TEST(ControllerGrabber, DisablingAHoldingGrabberLetsGoOfTheModel) {
    Scene s;
    s.EndSequence();
    s.Move(XrNode::RightHand, s.model.Position());
    s.t.Frame(2);
    s.Grip(XrNode::RightHand, true);
    ASSERT_EQ(s.model.Parent(), &s.right->Owner());
    s.right->SetEnabled(false);
    EXPECT_EQ(s.model.Parent(), s.right->_xrRig.get());
    EXPECT_FALSE(s.grabbed->RuntimeValue);
    // The other hand may take it now.
    s.Move(XrNode::LeftHand, s.model.Position());
    s.t.Frame(2);
    s.Grip(XrNode::LeftHand, true);
    EXPECT_EQ(s.model.Parent(), &s.left->Owner());
}

} // namespace
