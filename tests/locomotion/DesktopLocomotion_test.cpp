// Moving, zooming and turning at a desk, through the real puzzle scene: SDL
// events into the desktop controls, the emulated controllers advanced, the
// world stepped, as the window does it. No window: the cursor is set here.
#include "app/DesktopInput.h"
#include "app/DesktopPointing.h"
#include "blackboard/GameEvent.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "mesh_scene/Mesh_ControllerGrabber.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "scenes/MainScene.h"
#include "tests/support/PuzzleScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using testing_support::kFrame;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event Wheel(float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event Motion(int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

float YawOf(const eng::GameObject& o) {
    const glm::vec3 f = o.Rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

struct Desk {
    testing_support::PuzzleScene puzzle{eng::MakeCube()};
    eng::World& world = puzzle.t.world;
    eng::DesktopXrBackend* backend = nullptr;
    app::DesktopInput input{nullptr};
    std::optional<glm::vec2> cursor; // no window: the test moves the cursor
    eng::GameObject* rig = nullptr;
    eng::GameObject* left = nullptr;
    eng::GameObject* right = nullptr;
    FloatVariable* playerScale = scenes::Find(puzzle.assets, scenes::asset::PlayerScale);

    Desk() {
        auto owned = std::make_unique<eng::DesktopXrBackend>();
        backend = owned.get();
        world.SetInputBackend(std::move(owned));
        backend->SetPointer(app::MakeDesktopPointer(world, 1u << scenes::kPuzzleLayer));
        for (auto* driver : world.FindObjectsOfType<eng::TrackedPoseDriver>()) {
            if (driver->node == eng::XrNode::Head) rig = driver->Owner().Parent();
            if (driver->node == eng::XrNode::LeftHand) left = &driver->Owner();
            if (driver->node == eng::XrNode::RightHand) right = &driver->Owner();
        }
        Frames(180);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            eng::DesktopXrControls c = input.TakeControls(kFrame);
            c.cursor = cursor;
            backend->Advance(c, kFrame);
            world.StepFrames(1);
        }
    }
    glm::vec3 Middle() const { return 0.5f * (left->Position() + right->Position()); }
};

TEST(DesktopLocomotion, SpaceWithTheWheelAndTheMouseZoomsAndTurnsAboutTheHandsMiddle) {
    Desk d;
    ASSERT_TRUE(d.rig && d.left && d.right && d.playerScale);
    d.input.HandleEvent(Key(SDLK_SPACE, true));
    d.Frames(3);
    const glm::vec3 middle = d.Middle();
    EXPECT_FLOAT_EQ(d.rig->LocalScale().x, 1);

    // Five notches forward: the hands 1.1 times apart each, the player smaller.
    for (int i = 0; i < 5; ++i) {
        d.input.HandleEvent(Wheel(1));
        d.Frames(1);
    }
    d.Frames(3);
    const float zoomed = 1.0f / std::pow(1.1f, 5.0f);
    EXPECT_NEAR(d.rig->LocalScale().x, zoomed, 1e-3f);
    EXPECT_FLOAT_EQ(d.playerScale->RuntimeValue, d.rig->LocalScale().x);
    ExpectNear(d.Middle(), middle, 1e-3f);

    // 100 pixels to the right: the hands turn 30 degrees right, the world
    // with them, so the rig turns 30 degrees left; 40 pixels down brings
    // them together by two notches.
    d.input.HandleEvent(Motion(100, 40));
    d.Frames(3);
    EXPECT_NEAR(YawOf(*d.rig), -30, 0.05f);
    EXPECT_NEAR(d.rig->LocalScale().x, zoomed * 1.1f * 1.1f, 1e-3f);
    ExpectNear(d.Middle(), middle, 1e-3f);

    // Letting go leaves the player where the gesture left them.
    const glm::vec3 position = d.rig->Position();
    const float scale = d.rig->LocalScale().x;
    d.input.HandleEvent(Key(SDLK_SPACE, false));
    d.Frames(10);
    ExpectNear(d.rig->Position(), position, 1e-5f);
    EXPECT_NEAR(d.rig->LocalScale().x, scale, 1e-5f);
    EXPECT_NEAR(YawOf(*d.rig), -30, 0.05f);
}

TEST(DesktopLocomotion, FHeldAndTheMouseMovedPullsThePlayerAlongTheWorld) {
    Desk d;
    d.cursor = glm::vec2(0.6f, -0.6f); // empty space, below right of the model
    d.Frames(60);                      // the hand comes to rest there
    eng::GameObject& hand = d.backend->ActiveHand() == eng::XrNode::RightHand ? *d.right : *d.left;
    d.input.HandleEvent(Key(SDLK_f, true));
    d.Frames(2);
    const glm::vec3 rigStart = d.rig->Position();
    const glm::vec3 held = hand.Position();
    for (int i = 1; i <= 30; ++i) {
        d.cursor = glm::vec2(0.6f - 0.04f * float(i), -0.6f);
        d.Frames(1);
    }
    d.Frames(60); // the hand's velocity settles
    // The hand moved left, the player moved right: the grabbed point stays.
    EXPECT_GT(d.rig->Position().x - rigStart.x, 0.2f);
    ExpectNear(hand.Position(), held, 2e-3f);
    d.input.HandleEvent(Key(SDLK_f, false));
    const glm::vec3 rigEnd = d.rig->Position();
    d.Frames(10);
    ExpectNear(d.rig->Position(), rigEnd, 1e-4f);
}

TEST(DesktopLocomotion, TheFinishedModelIsTakenWhereItIsPointedAtAndThrown) {
    Desk d;
    eng::GameObject& model = d.world.FindObjectOfType<Vorn::MeshScene::Mesh_MeshInitializer>()->Owner();
    scenes::Find(d.puzzle.assets, scenes::asset::EndSequence)->Raise();
    d.cursor = glm::vec2(0); // the model's middle: no vertex on that ray
    d.Frames(5);
    ASSERT_TRUE(d.backend->Pointed());
    eng::GameObject& hand = d.backend->ActiveHand() == eng::XrNode::RightHand ? *d.right : *d.left;
    d.input.HandleEvent(Key(SDLK_f, true));
    d.Frames(3);
    ASSERT_EQ(model.Parent(), &hand);
    // Swung to the right and let go while moving.
    for (int i = 1; i <= 10; ++i) {
        d.cursor = glm::vec2(0.03f * float(i), 0);
        d.Frames(1);
    }
    d.input.HandleEvent(Key(SDLK_f, false));
    d.cursor = glm::vec2(0.3f, 0);
    d.Frames(3);
    EXPECT_EQ(model.Parent(), d.rig);
    const glm::vec3 thrown = model.Position();
    d.Frames(90);
    const glm::vec3 drift = glm::inverse(d.rig->Rotation()) * (model.Position() - thrown);
    EXPECT_GT(drift.x, 0.02f) << "it drifts the way the hand went";
}

} // namespace
