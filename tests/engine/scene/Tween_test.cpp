#include "engine/scene/Tween.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using testing_support::TestWorld;

TEST(Tween, ReachesItsTargetExactlyAndCallsCompletionOnce) {
    TestWorld t(0.1f);
    eng::GameObject& o = t.NewScene().CreateObject("o");
    int completed = 0;
    // The 0.4 s run takes four frames. An elastic ease swings around its target, so the exact
    // comparison below needs the last step to write the target value itself.
    eng::TweenLocalScale(o, glm::vec3(2), 0.4f).SetEase(eng::Ease::OutElastic).OnComplete([&] { ++completed; });
    t.Frame(2);
    EXPECT_NE(o.LocalScale().x, 2.0f);
    t.Frame(2);
    EXPECT_EQ(o.LocalScale(), glm::vec3(2));
    EXPECT_EQ(completed, 1);
    t.Frame(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t.world.Tweens().Count(), 0u);
}

TEST(Tween, DelayReadsTheStartValueWhenItBegins) {
    TestWorld t(0.1f);
    eng::GameObject& o = t.NewScene().CreateObject("o");
    eng::TweenLocalPosition(o, glm::vec3(10, 0, 0), 1.0f).SetDelay(0.5f);
    o.SetLocalPosition({5, 0, 0}); // moved before the tween begins
    // After 0.4 s the delay of 0.5 s is still running, so the tween has not touched the position.
    t.Frame(4);
    EXPECT_EQ(o.LocalPosition().x, 5.0f);
    t.Frame(6); // 0.5 s into the run, linear
    // Halfway from 5 to 10 is 7.5. A start value taken when the tween was created would have been
    // 0 and would give 5 here.
    EXPECT_NEAR(o.LocalPosition().x, 7.5f, 1e-4f);
}

TEST(Tween, PingPongRunsBackAndEndsAtTheStartAfterAnEvenCount) {
    TestWorld t(0.1f);
    eng::GameObject& o = t.NewScene().CreateObject("o");
    bool done = false;
    // Both passes take 0.5 s: frames 1 to 5 go up and frames 6 to 10 come back.
    eng::TweenHeight(o, 1.0f, 0.5f).SetLoops(2, eng::LoopType::PingPong).OnComplete([&] { done = true; });
    t.Frame(5);
    EXPECT_NEAR(o.Position().y, 1.0f, 1e-5f);
    t.Frame(2);
    // Two frames into the return is 0.2 of 0.5 s, or 40 percent of the way down from 1.
    EXPECT_NEAR(o.Position().y, 0.6f, 1e-4f);
    t.Frame(3);
    EXPECT_TRUE(done);
    EXPECT_EQ(o.Position().y, 0.0f);
}

TEST(Tween, CancelStopsWhereItStandsAndADestroyedTargetEndsQuietly) {
    TestWorld t(0.1f);
    eng::Scene& s = t.NewScene();
    eng::GameObject& a = s.CreateObject("a");
    eng::GameObject& b = s.CreateObject("b");
    int completions = 0;
    eng::TweenLocalPosition(a, glm::vec3(1), 1.0f).OnComplete([&] { ++completions; });
    eng::TweenLocalScale(a, glm::vec3(3), 1.0f).OnComplete([&] { ++completions; });
    auto mat = std::make_shared<eng::Material>();
    eng::TweenColor(b, mat, "_Color", glm::vec4(0), 1.0f).OnComplete([&] { ++completions; });
    t.Frame(5);
    // Ends both tweens on a without running their completion actions.
    eng::CancelTweens(a);
    const glm::vec3 stopped = a.LocalPosition();
    eng::Destroy(b);
    t.Frame(10);
    EXPECT_EQ(a.LocalPosition(), stopped);
    // Red falls from 1 by 0.1 per frame. Five frames bring it to 0.5, and the frame that carries
    // out the destroy still writes once more, giving 0.4.
    EXPECT_NEAR(mat->Color().r, 0.4f, 1e-4f) << "written until the end of the frame of the destroy, then no more";
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(t.world.Tweens().Count(), 0u);
}

TEST(Tween, CompletionMayStartTheNextTweenOnTheSameObject) {
    TestWorld t(0.1f);
    eng::GameObject& o = t.NewScene().CreateObject("o");
    eng::Ref<eng::GameObject> ref(o);
    // Captures a reference and tests it before use, so the action does nothing if the object is
    // gone by then.
    eng::TweenLocalScale(o, glm::vec3(1.1f), 0.1f).OnComplete([ref] {
        if (ref) eng::TweenLocalScale(*ref, glm::vec3(1), 0.2f).SetEase(eng::Ease::OutElastic);
    });
    t.Frame();
    // The second tween was created during this frame's update and has not stepped yet, so the
    // first one's end value is still in place.
    EXPECT_NEAR(o.LocalScale().x, 1.1f, 1e-6f);
    t.Frame(2);
    EXPECT_NEAR(o.LocalScale().x, 1.0f, 1e-6f);
}

// Handles stay truthful while tweens are swept out and their places reused,
// including tweens made, killed or cancelled from inside a completion action.
TEST(Tween, HandlesOutliveTheSweepAndTweensMadeDuringTheUpdate) {
    TestWorld t(0.1f);
    eng::Scene& s = t.NewScene();
    eng::GameObject& a = s.CreateObject("a");
    eng::GameObject& b = s.CreateObject("b");
    eng::TweenHandle first = eng::TweenLocalPosition(a, glm::vec3(1), 0.1f);
    eng::TweenHandle longRun = eng::TweenLocalScale(b, glm::vec3(5), 1.0f);
    eng::TweenHandle made, killed;
    // Captures by reference, so the handles made inside the action can be examined after the
    // frame.
    first.OnComplete([&] {
        made = eng::TweenLocalPosition(a, glm::vec3(2), 0.2f);
        killed = eng::TweenLocalScale(a, glm::vec3(9), 0.2f);
        // Killed in the same update that created it, so it must neither step nor count as running.
        killed.Kill();
        eng::TweenHeight(b, 3.0f, 0.2f);
        eng::CancelTweens(b); // ends the height tween just made and the long one
    });
    t.Frame();
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(made.IsActive());
    EXPECT_FALSE(killed.IsActive());
    EXPECT_FALSE(longRun.IsActive());
    // Of the five tweens started so far, the one behind made is the only one left.
    EXPECT_EQ(t.world.Tweens().Count(), 1u);
    EXPECT_EQ(a.LocalPosition(), glm::vec3(1)) << "a tween made in a completion starts the next frame";
    // A new tween may take the finished one's place: the old handle must not
    // reach it.
    eng::TweenHandle reuse = eng::TweenLocalRotation(b, glm::angleAxis(1.0f, glm::vec3(0, 1, 0)), 0.5f);
    // Both calls go through the handle of a finished tween and must do nothing. If they reached
    // the new tween, it would no longer be active on the next line.
    first.SetDelay(10.0f).Kill();
    EXPECT_TRUE(reuse.IsActive());
    t.Frame(2);
    EXPECT_NEAR(a.LocalPosition().x, 2.0f, 1e-5f);
    EXPECT_EQ(a.LocalScale(), glm::vec3(1));
    EXPECT_EQ(b.LocalScale(), glm::vec3(1)) << "cancelled before its first step";
    EXPECT_EQ(b.Position().y, 0.0f);
    EXPECT_TRUE(reuse.IsActive());
    // Together with the two frames above this makes 0.5 s, the full length of the rotation.
    t.Frame(3);
    EXPECT_FALSE(reuse.IsActive());
    EXPECT_NEAR(glm::angle(b.LocalRotation()), 1.0f, 1e-4f);
}

// Many tweens finishing on different frames: each target ends exactly on its
// value and the survivors keep animating in order after every sweep.
TEST(Tween, ManyTweensEndOnTheirValuesWhateverOrderTheyFinishIn) {
    TestWorld t(0.1f);
    eng::Scene& s = t.NewScene();
    std::vector<eng::GameObject*> objects;
    std::vector<eng::TweenHandle> handles;
    for (int i = 0; i < 200; ++i) {
        eng::GameObject& o = s.CreateObject("o");
        objects.push_back(&o);
        // Durations cycle from 0.1 to 0.7 s, so neighbours finish on different frames and gaps
        // open all through the set. For i = 9, 9 % 7 is 2, so it runs 0.3 s and ends on frame 3.
        handles.push_back(eng::TweenLocalPosition(o, glm::vec3(float(i)), 0.1f * float(1 + i % 7)));
    }
    for (int frame = 1; frame <= 7; ++frame) {
        t.Frame();
        for (int i = 0; i < 200; ++i) {
            const bool done = 1 + i % 7 <= frame;
            EXPECT_EQ(handles[std::size_t(i)].IsActive(), !done) << i;
            if (done) {
                // Finished targets are compared again on later frames, so a survivor writing to
                // the wrong object after a sweep would show up.
                EXPECT_EQ(objects[std::size_t(i)]->LocalPosition(), glm::vec3(float(i))) << i;
            }
        }
    }
    EXPECT_EQ(t.world.Tweens().Count(), 0u);
}

// The goal is read on every frame: the object ends on where the goal stands
// at the end, and half-way it is half-way to where the goal is then, not to
// where it was when the tween began. A goal that goes leaves the tween on
// its last position, and the tween still completes.
TEST(Tween, PositionToFollowsAMovingGoalAndOutlivesIt) {
    TestWorld t(0.1f);
    eng::Scene& s = t.NewScene();
    eng::GameObject& o = s.CreateObject("o");
    eng::GameObject& goal = s.CreateObject("goal");
    goal.SetPosition({1, 0, 0});
    int completed = 0;
    eng::TweenPositionTo(o, goal, 1.0f).OnComplete([&] { ++completed; });
    goal.SetPosition({2, 0, 0});
    t.Frame(5); // linear: half-way
    EXPECT_NEAR(o.Position().x, 1.0f, 1e-4f) << "half-way to where the goal stands now";
    goal.SetPosition({4, 2, 0});
    t.Frame(5);
    EXPECT_EQ(o.Position(), glm::vec3(4, 2, 0));
    EXPECT_EQ(completed, 1);

    eng::GameObject& gone = s.CreateObject("gone");
    gone.SetPosition({0, 0, 6});
    eng::TweenPositionTo(o, gone, 0.4f).OnComplete([&] { ++completed; });
    t.Frame();
    eng::Destroy(gone);
    t.Frame(4);
    EXPECT_EQ(o.Position(), glm::vec3(0, 0, 6));
    EXPECT_EQ(completed, 2);
}

// Angle by angle: a 270-degree yaw passes 135 half-way (the long way), where
// the quaternion tween goes back by 90 and passes -45.
TEST(Tween, RotationAnglesTurnTheLongWayAsAuthored) {
    TestWorld t(0.1f);
    eng::Scene& s = t.NewScene();
    eng::GameObject& byAngles = s.CreateObject("angles");
    eng::GameObject& byQuat = s.CreateObject("quat");
    eng::TweenRotationAngles(byAngles, {0, 270, 0}, 1.0f);
    eng::TweenRotation(byQuat, eng::RotationFromEuler({0, 270, 0}), 1.0f);
    t.Frame(5);
    const float h = std::sqrt(0.5f);
    auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; };
    EXPECT_TRUE(near(byAngles.Forward(), {h, 0, -h})) << "yaw 135";
    EXPECT_TRUE(near(byQuat.Forward(), {-h, 0, h})) << "yaw -45";
    t.Frame(5);
    EXPECT_TRUE(near(byAngles.Forward(), {-1, 0, 0}));

    // Angles read back in [0, 360) and rebuild the rotation they came from.
    for (glm::vec3 e : {glm::vec3(10, 200, 350), glm::vec3(300, 45, 90), glm::vec3(90, 30, 0), glm::vec3(0)}) {
        const glm::quat q = eng::RotationFromEuler(e);
        const glm::vec3 back = eng::EulerAngles(q);
        EXPECT_NEAR(std::abs(glm::dot(eng::RotationFromEuler(back), q)), 1.0f, 1e-5f) << e.x << " " << e.y;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(back[i] >= 0 && back[i] < 360) << back[i];
    }
    EXPECT_NEAR(eng::EulerAngles(eng::RotationFromEuler({10, 200, 350})).y, 200.0f, 1e-3f);
}

// Scale y alone: x and z stay what another writer makes them.
TEST(Tween, LocalScaleYLeavesTheOtherAxesAndIsTweeningSeesEveryRunningTween) {
    TestWorld t(0.1f);
    eng::Scene& s = t.NewScene();
    eng::GameObject& o = s.CreateObject("o");
    eng::GameObject& other = s.CreateObject("other");
    o.SetLocalScale({1, 0, 1});
    EXPECT_FALSE(eng::IsTweening(o));
    eng::TweenLocalScaleY(o, 1.0f, 0.5f);
    eng::TweenFloat(other, 0, 1, 0.2f, [](float) {}).SetDelay(0.3f);
    EXPECT_TRUE(eng::IsTweening(o));
    EXPECT_TRUE(eng::IsTweening(other)) << "waiting out its delay counts";
    t.Frame(2);
    o.SetLocalScale({3, o.LocalScale().y, 2});
    t.Frame();
    EXPECT_NEAR(o.LocalScale().y, 0.6f, 1e-5f);
    EXPECT_EQ(o.LocalScale().x, 3.0f);
    EXPECT_EQ(o.LocalScale().z, 2.0f);
    t.Frame(2);
    EXPECT_EQ(o.LocalScale(), glm::vec3(3, 1, 2));
    EXPECT_FALSE(eng::IsTweening(o));
    EXPECT_TRUE(eng::IsTweening(other));
    eng::CancelTweens(other);
    EXPECT_FALSE(eng::IsTweening(other));
}

} // namespace
