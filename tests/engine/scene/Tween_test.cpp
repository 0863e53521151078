#include "engine/scene/Tween.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestWorld;

TEST(Tween, ReachesItsTargetExactlyAndCallsCompletionOnce) {
    TestWorld t(0.1f);
    eng::GameObject& o = t.NewScene().CreateObject("o");
    int completed = 0;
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
    t.Frame(4);
    EXPECT_EQ(o.LocalPosition().x, 5.0f);
    t.Frame(6); // 0.5 s into the run, linear
    EXPECT_NEAR(o.LocalPosition().x, 7.5f, 1e-4f);
}

TEST(Tween, PingPongRunsBackAndEndsAtTheStartAfterAnEvenCount) {
    TestWorld t(0.1f);
    eng::GameObject& o = t.NewScene().CreateObject("o");
    bool done = false;
    eng::TweenHeight(o, 1.0f, 0.5f).SetLoops(2, eng::LoopType::PingPong).OnComplete([&] { done = true; });
    t.Frame(5);
    EXPECT_NEAR(o.Position().y, 1.0f, 1e-5f);
    t.Frame(2);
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
    eng::CancelTweens(a);
    const glm::vec3 stopped = a.LocalPosition();
    eng::Destroy(b);
    t.Frame(10);
    EXPECT_EQ(a.LocalPosition(), stopped);
    EXPECT_NEAR(mat->Color().r, 0.4f, 1e-4f) << "written until the end of the frame of the destroy, then no more";
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(t.world.Tweens().Count(), 0u);
}

TEST(Tween, CompletionMayStartTheNextTweenOnTheSameObject) {
    TestWorld t(0.1f);
    eng::GameObject& o = t.NewScene().CreateObject("o");
    eng::Ref<eng::GameObject> ref(o);
    eng::TweenLocalScale(o, glm::vec3(1.1f), 0.1f).OnComplete([ref] {
        if (ref) eng::TweenLocalScale(*ref, glm::vec3(1), 0.2f).SetEase(eng::Ease::OutElastic);
    });
    t.Frame();
    EXPECT_NEAR(o.LocalScale().x, 1.1f, 1e-6f);
    t.Frame(2);
    EXPECT_NEAR(o.LocalScale().x, 1.0f, 1e-6f);
}

} // namespace
