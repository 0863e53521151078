/*
 * Builds callbacks from a member function and a target with CallOn, stores them as the responses
 * of a GameEventListener and raises the event to see which members run. Recorder components append
 * their name and the called method to one shared log, and the tests compare that log with the
 * expected calls. The scene is built first, then a frame runs, and then the event is raised.
 * Destroyed targets, null targets and targets inside a cloned template are covered as well as
 * plain ones.
 */
#include "blackboard/CallOn.h"

#include "blackboard/GameEventListener.h"
#include "engine/assets/AssetDatabase.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::TestWorld;

// Writes "name.method" into a shared log.
class Recorder final : public eng::Component {
public:
    // The recording methods dereference this without a check, so it must be set before any
    // response runs.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void First() { log->push_back(name + ".first"); }
    void Second() { log->push_back(name + ".second"); }
    // Being const and returning a value, this shows that CallOn accepts such a member and drops
    // its result to fit a void callback.
    int Counted() const {
        log->push_back(name + ".counted");
        return 1;
    }
};

struct Fixture {
    eng::AssetDatabase assets; // outlives the world, whose listeners leave their events at teardown
    TestWorld t;
    // The reference members are initialised in declaration order, so assets and t must stay above
    // them.
    GameEvent& event = assets.Create<GameEvent>("event");
    eng::Scene& scene = t.NewScene();
    std::vector<std::string> log;

    Recorder& Make(const std::string& name) {
        return scene.CreateObject(name).Add<Recorder>([&](Recorder& r) {
            r.log = &log;
            r.name = name;
        });
    }
    GameEventListener& Listen(std::vector<std::function<void()>> responses) {
        return scene.CreateObject("listener").Add<GameEventListener>([&](GameEventListener& l) {
            l.Event = &event;
            l.Response = std::move(responses);
        });
    }
    // The log is emptied first and returned by value, so each result holds the calls of one raise
    // and later raises leave it unchanged.
    std::vector<std::string> Raise() {
        log.clear();
        event.Raise();
        return log;
    }
};

TEST(CallOn, ResponsesCallTheirMembersInTheOrderBound) {
    Fixture f;
    Recorder& a = f.Make("a");
    Recorder& b = f.Make("b");
    // The bindings alternate between b and a, so calling by target or by order of creation would
    // give a different log.
    f.Listen({CallOn<&Recorder::Second>(b), CallOn<&Recorder::First>(a), CallOn<&Recorder::Counted>(b),
              CallOn<&Recorder::Second>(a)});
    f.t.Frame();
    EXPECT_EQ(f.Raise(), (std::vector<std::string>{"b.second", "a.first", "b.counted", "a.second"}));
    EXPECT_EQ(f.Raise(), (std::vector<std::string>{"b.second", "a.first", "b.counted", "a.second"}))
        << "a response is not used up by answering";
}

TEST(CallOn, AResponseWhoseTargetIsDestroyedDoesNothingAndTheOthersStillAnswer) {
    struct Case {
        const char* what;
        void (*destroy)(Recorder&);
    };
    const Case cases[] = {
        {"the component", [](Recorder& r) { eng::Destroy(r); }},
        {"its object", [](Recorder& r) { eng::Destroy(r.Owner()); }},
    };
    for (const Case& c : cases) {
        Fixture f;
        Recorder& a = f.Make("a");
        Recorder& b = f.Make("b");
        Recorder& d = f.Make("d");
        // The two responses of b sit between those of a and d, so the test sees whether skipping
        // them disturbs a neighbour on either side.
        f.Listen({CallOn<&Recorder::First>(a), CallOn<&Recorder::First>(b), CallOn<&Recorder::Second>(b),
                  CallOn<&Recorder::First>(d)});
        f.t.Frame();
        // Destruction is deferred: the raise before the next frame still reaches b, and the one
        // after it does not.
        c.destroy(b);
        EXPECT_EQ(f.Raise(), (std::vector<std::string>{"a.first", "b.first", "b.second", "d.first"}))
            << c.what << ": alive until the end of the frame it was destroyed in";
        f.t.Frame();
        EXPECT_EQ(f.Raise(), (std::vector<std::string>{"a.first", "d.first"})) << c.what;
    }
}

TEST(CallOn, AResponseBoundToNothingDoesNothing) {
    Fixture f;
    Recorder& a = f.Make("a");
    // The null binding comes first, so the log also shows that the responses after it still run.
    f.Listen({CallOn<&Recorder::First>(nullptr), CallOn<&Recorder::First>(a)});
    f.t.Frame();
    EXPECT_EQ(f.Raise(), (std::vector<std::string>{"a.first"}));
}

TEST(CallOn, ResponsesOnAClonedTemplateCallTheClones) {
    Fixture f;
    eng::GameObject& templ = f.scene.CreateTemplate("template");
    auto& target = templ.Add<Recorder>([&](Recorder& r) {
        r.log = &f.log;
        r.name = "template";
    });
    templ.Add<GameEventListener>([&](GameEventListener& l) {
        l.Event = &f.event;
        // The response is bound to the template's own Recorder, and cloning has to redirect the
        // copy to the clone's Recorder.
        l.Response = {CallOn<&Recorder::First>(target)};
    });
    f.t.Frame();
    eng::GameObject& clone = f.t.world.Clone(templ, nullptr);
    // Renaming the clone tells the two apart: "template.first" in the log would mean the copied
    // response still pointed at the template.
    clone.Get<Recorder>()->name = "clone";
    EXPECT_EQ(f.Raise(), (std::vector<std::string>{"clone.first"}));
}

} // namespace
