/*
 * Raises GameEvents and records which listeners answer, in what order, and how changes to the
 * listeners during a raise are handled. The fixture gives each listener a response that appends
 * its name to a shared list, so one comparison shows order, repeats and omissions together.
 * Listeners join the event when they come alive or are enabled, and leave it when disabled,
 * deactivated, destroyed or unloaded with their scene. The last test builds its listener through a
 * registered scene instead of the fixture.
 */
#include "blackboard/BlackboardAssets.h"
#include "blackboard/GameEventListener.h"
#include "blackboard/ValueVariables.h"
#include "engine/assets/AssetDatabase.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestWorld;

struct Fixture {
    eng::AssetDatabase assets; // outlives the world, whose listeners leave their events at teardown
    TestWorld t;
    // A pointer, because the event can be created only in the constructor body, after the asset
    // types have been registered.
    GameEvent* event;
    eng::Scene& scene = t.NewScene();
    std::vector<std::string> calls;

    Fixture() {
        RegisterBlackboardAssetTypes(assets);
        event = &assets.Create<GameEvent>("updateFace");
    }
    // Registered with the event as it comes alive, in the order made.
    GameEventListener& Listener(const std::string& name) {
        // The response captures name by value, since the reference parameter may be gone by the
        // time the event is raised. It also captures this, so the fixture must stay where it was
        // built.
        return scene.CreateObject(name).Add<GameEventListener>([&](GameEventListener& l) {
            l.Event = event;
            l.Response = {[this, name] { calls.push_back(name); }};
        });
    }
};

TEST(GameEvent, RaiseWithNoListenersDoesNothing) {
    Fixture f;
    f.event->Raise();
    EXPECT_TRUE(f.calls.empty());
}

TEST(GameEvent, ListenersAnswerInReverseOrderOfRegistrationAndResponsesInOrder) {
    Fixture f;
    f.Listener("A");
    auto& b = f.Listener("B");
    f.Listener("C");
    // This is added after B has registered and still runs, so the event reads a listener's
    // responses when raised and keeps no earlier copy.
    b.Response.push_back([&f] { f.calls.push_back("B2"); });
    f.event->Raise();
    EXPECT_EQ(f.calls, (std::vector<std::string>{"C", "B", "B2", "A"}));
}

TEST(GameEvent, AListenerDisablingItselfDuringRaiseLeavesTheOthersNotifiedOnce) {
    Fixture f;
    f.Listener("A");
    auto& b = f.Listener("B");
    f.Listener("C");
    eng::Ref<GameEventListener> self(b);
    // Assigning replaces the response made by Listener, so B is logged once per raise, by this
    // lambda.
    b.Response = {[&f, self] {
        f.calls.push_back("B");
        // B leaves the event while it is being raised. A, whose turn comes after B, must still be
        // reached, and C must not be called again.
        self->Owner().SetActive(false);
    }};
    f.event->Raise();
    EXPECT_EQ(f.calls, (std::vector<std::string>{"C", "B", "A"}));
    f.calls.clear();
    f.event->Raise();
    EXPECT_EQ(f.calls, (std::vector<std::string>{"C", "A"}));
}

TEST(GameEvent, AResponseRemovingSeveralListenersLeavesThemAbsent) {
    Fixture f;
    auto& a = f.Listener("A");
    auto& b = f.Listener("B");
    auto& c = f.Listener("C");
    f.Listener("D");
    eng::Ref<GameEventListener> ra(a), rc(c);
    // Calls run D, C, B, A. B removes C, which has already answered, and A, which has not, so A
    // must be skipped although it was registered when the raise began.
    b.Response = {[&f, ra, rc] {
        f.calls.push_back("B");
        ra->SetEnabled(false);
        rc->SetEnabled(false);
    }};
    f.event->Raise();
    EXPECT_EQ(f.calls, (std::vector<std::string>{"D", "C", "B"}));
}

TEST(GameEvent, AListenerAddedDuringRaiseWaitsForTheNextOne) {
    Fixture f;
    auto& a = f.Listener("A");
    bool added = false;
    a.Response = {[&f, &added] {
        f.calls.push_back("A");
        // The flag keeps the second raise from adding another listener.
        if (!added) f.Listener("late");
        added = true;
    }};
    f.event->Raise();
    EXPECT_EQ(f.calls, (std::vector<std::string>{"A"}));
    f.calls.clear();
    f.event->Raise();
    // "late" registered last, so in the next raise it answers before A.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"late", "A"}));
}

TEST(GameEvent, DisabledListenersMissEventsAndDestroyedOnesAreGone) {
    Fixture f;
    auto& a = f.Listener("A");
    f.Listener("B");
    a.SetEnabled(false);
    f.event->Raise();
    // A is enabled again before the list is compared, so a missed event delivered late would show
    // up here.
    a.SetEnabled(true);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"B"})) << "nothing is queued";
    eng::Destroy(a.Owner());
    // The frame lets the deferred destruction take effect before the next raise.
    f.t.Frame();
    f.calls.clear();
    f.event->Raise();
    EXPECT_EQ(f.calls, (std::vector<std::string>{"B"}));
    EXPECT_EQ(f.event->ListenerCount(), 1u);
}

TEST(GameEvent, ListenersBuiltInASceneRegisterWhenTheSceneStarts) {
    eng::AssetDatabase assets;
    TestWorld t;
    RegisterBlackboardAssetTypes(assets);
    auto& event = assets.Create<GameEvent>("puzzleComplete");
    auto& count = assets.Create<IntVariable>("completions");
    // The builder runs on each load, so every load makes a new listener. The event and the counter
    // live in assets, outside the scene, and keep their state across loads.
    t.world.RegisterScene("Main", [&](eng::Scene& s) {
        auto& l = s.CreateObject("listener").Add<GameEventListener>();
        l.Event = &event;
        l.Response = {[&count] { ++count.RuntimeValue; }};
    });
    t.world.LoadScene("Main");
    t.Frame();
    event.Raise();
    EXPECT_EQ(count.RuntimeValue, 1);
    t.world.LoadScene("Main");
    t.Frame();
    event.Raise();
    // Had the first scene's listener stayed registered, this raise would have counted twice and
    // given 3.
    EXPECT_EQ(count.RuntimeValue, 2) << "the unloaded scene's listener unregistered";
    EXPECT_EQ(event.ListenerCount(), 1u);
}

} // namespace
