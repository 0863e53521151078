// A scene's set-up may leave roots that move themselves as they come to life;
// every component of the scene still comes to life.
#include "engine/scene/GameObject.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

// Moves its own object under `parent` when it is enabled.
class MovesUnder final : public eng::Component {
public:
    eng::Ref<eng::GameObject> parent;
    void OnEnable() override {
        if (parent) Owner().SetParent(parent.get(), true);
    }
};

class Counts final : public eng::Component {
public:
    int* created = nullptr;
    void OnCreate() override { ++*created; }
};

TEST(SceneStart, ARootThatMovesUnderAnotherAsItStartsSkipsNoOtherRoot) {
    testing_support::TestWorld t;
    int created = 0;
    t.world.RegisterScene("Main", [&](eng::Scene& s) {
        eng::GameObject& rig = s.CreateObject("rig");
        for (int i = 0; i < 3; ++i) {
            s.CreateObject("moves").Add<MovesUnder>([&](MovesUnder& m) { m.parent = rig; });
            s.CreateObject("after").Add<Counts>([&](Counts& c) { c.created = &created; });
        }
    });
    t.world.LoadScene("Main");
    t.Frame();
    EXPECT_EQ(created, 3);
    EXPECT_EQ(t.world.LoadedScenes().front()->Roots().size(), 4u);
}

} // namespace
