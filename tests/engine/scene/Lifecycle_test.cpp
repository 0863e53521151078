/*
 * Steps an engine world frame by frame and checks when component hooks run, from creation to
 * teardown. Recording components write a line to a journal in their hooks, and tests compare the
 * journal's full contents, so an extra, missing or reordered call fails. Queued scene loads and
 * destructions take effect during a frame, so a test steps the world before it reads their results
 * and clears the journal between phases. Other tests cover the configure step passed to Add,
 * lookup by type, references that empty themselves, and the update lists and routines when
 * hundreds of components come and go.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using testing_support::Journal;
using testing_support::TestWorld;

class Recorder : public eng::Component {
public:
    // The journal is borrowed, not owned, and Note uses it unchecked, so it must be non-null and
    // outlive the component, including the hooks run at teardown.
    Recorder(Journal* journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnUpdate() override { Note("Update"); }
    void OnLateUpdate() override { Note("Late"); }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }

private:
    void Note(const char* hook) { m_journal->Add(m_name + ":" + hook); }
    Journal* m_journal;
    std::string m_name;
};

using Entries = std::vector<std::string>;

TEST(Lifecycle, EveryCreateOfASceneRunsBeforeAnyStartAndUpdatesFollowInOrder) {
    Journal j; // outlives the world, whose teardown still reports
    TestWorld t;
    // The set-up function is stored here and runs later, inside the frame that carries out the
    // load, so whatever it captures by reference must still exist then.
    t.world.RegisterScene("S", [&](eng::Scene& s) {
        s.CreateObject("a").Add<Recorder>(&j, "a");
        s.CreateObject("b").AddChild("c").Add<Recorder>(&j, "c");
        j.Add("setup done");
    });
    t.world.LoadScene("S");
    EXPECT_TRUE(j.entries.empty()) << "loading waits for the frame boundary";
    t.Frame();
    // Create and Enable come as a pair for one component before the next gets its own, while
    // Start, Update and Late each run as a full pass over the components. Object b has no
    // recorder, so it leaves no entry.
    EXPECT_EQ(j.entries, (Entries{"setup done", "a:Create", "a:Enable", "c:Create", "c:Enable", "a:Start", "c:Start",
                                  "a:Update", "c:Update", "a:Late", "c:Late"}));
    j.Clear();
    t.Frame();
    EXPECT_EQ(j.entries, (Entries{"a:Update", "c:Update", "a:Late", "c:Late"}));
}

TEST(Lifecycle, InactiveObjectsAndDisabledComponentsWaitForTheirTurn) {
    Journal j; // outlives the world, whose teardown still reports
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& hidden = s.CreateObject("hidden");
    hidden.SetActive(false);
    hidden.Add<Recorder>(&j, "h");
    auto& off = s.CreateObject("off").Add<Recorder>(&j, "d");
    // The scene is already running, so d comes alive inside Add without a frame. The recorder on
    // the inactive object gets no hook, not even Create.
    EXPECT_EQ(j.entries, (Entries{"d:Create", "d:Enable"}));
    j.Clear();
    // Disabled before its first frame, d has had Create and Enable but still has its Start ahead
    // of it.
    off.SetEnabled(false);
    t.Frame();
    EXPECT_EQ(j.entries, (Entries{"d:Disable"})) << "a disabled component neither starts nor updates";
    j.Clear();
    hidden.SetActive(true);
    off.SetEnabled(true);
    t.Frame();
    // Two orders show here. Start goes d then h, the order in which they got Create; updates go h
    // then d, the order in which they were added.
    EXPECT_EQ(j.entries, (Entries{"h:Create", "h:Enable", "d:Enable", "d:Start", "h:Start", "h:Update", "d:Update",
                                  "h:Late", "d:Late"}));
    j.Clear();
    // Turning the object off and on within one frame reports both changes at once, but repeats
    // neither Create nor Start.
    hidden.SetActive(false);
    hidden.SetActive(true);
    t.Frame();
    EXPECT_EQ(j.entries, (Entries{"h:Disable", "h:Enable", "h:Update", "d:Update", "h:Late", "d:Late"}))
        << "start runs once";
}

TEST(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndStaleReferencesTestEmpty) {
    Journal j; // outlives the world, whose teardown still reports
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& o = s.CreateObject("o");
    auto& parentRec = o.Add<Recorder>(&j, "p");
    o.AddChild("child").Add<Recorder>(&j, "c");
    eng::Ref<eng::GameObject> ref(o);
    eng::Ref<Recorder> compRef(parentRec);
    eng::Ref<eng::GameObject> childRef(o.Child(0));
    t.Frame();
    j.Clear();

    eng::Destroy(o);
    // The second call must not queue a second teardown: the journal below holds one Disable and
    // one Destroy per component.
    eng::Destroy(o); // harmless
    EXPECT_TRUE(ref) << "still there for the rest of the frame";
    t.Frame();
    // Doomed objects still get this frame's updates. Teardown then covers the whole subtree in two
    // passes, with both Disable calls before the first Destroy, so a component's Destroy hook runs
    // when the others are already disabled.
    EXPECT_EQ(j.entries, (Entries{"p:Update", "c:Update", "p:Late", "c:Late", "p:Disable", "c:Disable", "p:Destroy",
                                  "c:Destroy"}));
    EXPECT_FALSE(ref);
    // Only the parent was passed to Destroy, yet references to its component and its child empty
    // as well.
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(s.Roots().size(), 0u);

    // A new object may reuse the slot; the old reference stays empty.
    eng::GameObject& fresh = s.CreateObject("fresh");
    // A reference must identify the object it was made from, not just a storage place; otherwise
    // it would now point at the new object.
    EXPECT_FALSE(ref);
    EXPECT_TRUE(eng::Ref<eng::GameObject>(fresh));
}

TEST(Lifecycle, DestroyingOneComponentLeavesItsObject) {
    Journal j; // outlives the world, whose teardown still reports
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& o = s.CreateObject("o");
    auto& a = o.Add<Recorder>(&j, "a");
    o.Add<Recorder>(&j, "b");
    t.Frame();
    j.Clear();
    eng::Destroy(a);
    t.Frame();
    // Component b gets no Disable or Destroy, since only a was handed to Destroy and their shared
    // object stays.
    EXPECT_EQ(j.entries, (Entries{"a:Update", "b:Update", "a:Late", "b:Late", "a:Disable", "a:Destroy"}));
    EXPECT_EQ(o.Components().size(), 1u);
}

TEST(Lifecycle, UnloadingASceneDisablesThenDestroysEverything) {
    Journal j; // outlives the world, whose teardown still reports
    TestWorld t;
    t.world.RegisterScene("A", [&](eng::Scene& s) { s.CreateObject("a").Add<Recorder>(&j, "a"); });
    t.world.RegisterScene("B", [&](eng::Scene& s) { s.CreateObject("b").Add<Recorder>(&j, "b"); });
    t.world.LoadScene("A");
    t.Frame();
    j.Clear();
    t.world.LoadScene("B");
    t.Frame();
    // The old scene is fully torn down before the new one is created, and a gets no update in this
    // frame. The new scene goes through Create, Enable, Start and its first updates within the
    // same frame.
    EXPECT_EQ(j.entries, (Entries{"a:Disable", "a:Destroy", "b:Create", "b:Enable", "b:Start", "b:Update", "b:Late"}));
    // This is an assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(t.world.LoadedScenes().size(), 1u);
    EXPECT_EQ(t.world.LoadedScenes()[0]->Name(), "B");
}

TEST(Lifecycle, ComponentsFoundByTypeOnObjectChildrenAndScenes) {
    struct Marker : eng::Component {
        int value = 0;
    };
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& root = s.CreateObject("root");
    eng::GameObject& child = root.AddChild("child");
    child.Add<Marker>().value = 1;
    eng::GameObject& hidden = root.AddChild("hidden");
    hidden.Add<Marker>().value = 2;
    hidden.SetActive(false);
    // Get looks at the object's own components only; the markers sit on its children.
    EXPECT_EQ(root.Get<Marker>(), nullptr);
    ASSERT_NE(root.GetInChildren<Marker>(), nullptr);
    EXPECT_EQ(root.GetInChildren<Marker>()->value, 1);
    EXPECT_EQ(root.GetAllInChildren<Marker>().size(), 1u);
    // Passing true also counts the marker on the inactive child; by default it is skipped, as the
    // line above shows.
    EXPECT_EQ(root.GetAllInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(t.world.FindObjectsOfType<Marker>().size(), 1u) << "inactive objects are not found";
    ASSERT_NE(t.world.FindObjectOfType<Marker>(), nullptr);
}

// Components that go give back what they kept aside (their places in the
// update lists, their routines) and new ones take it again: each new one is
// updated once a frame in order and owns exactly the routines it started.
TEST(Lifecycle, ComponentsMadeAfterOthersWentGetTheirOwnUpdatesAndRoutines) {
    struct Ticking : eng::Component {
        std::vector<int>* log = nullptr;
        int id = 0;
        int ticks = 0;
        void OnStart() override { StartRoutine(Count()); }
        void OnUpdate() override { log->push_back(id); }
        // Waits before it counts, so starting the routine adds no tick by itself and each later
        // resume adds one. The loop has no exit of its own; it ends when the owning object is
        // deactivated.
        eng::Routine Count() {
            while (true) {
                co_await eng::NextFrame();
                ++ticks;
            }
        }
    };
    TestWorld t;
    eng::Scene& s = t.NewScene();
    std::vector<int> log;
    auto make = [&](int count, int firstId) {
        std::vector<Ticking*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(&s.CreateObject("t").Add<Ticking>([&](Ticking& k) {
                // OnUpdate follows this pointer without a check, so it is set in the configure
                // step, before the component can be updated.
                k.log = &log;
                k.id = firstId + i;
            }));
        return made;
    };
    // These 200 are destroyed before their first frame, yet still start and update in it, so they
    // hold list places and routines that must be given back.
    for (Ticking* k : make(200, 0)) eng::Destroy(k->Owner());
    t.Frame(); // started, updated once, gone
    const std::vector<Ticking*> fresh = make(200, 1000);
    t.Frame(); // OnStart starts each routine
    // Cleared so that the log holds exactly one frame. The new ids run from 1000 to 1199; an id
    // below 1000 would mean that a destroyed component is still updated.
    log.clear();
    t.Frame();
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) expected.push_back(1000 + i);
    EXPECT_EQ(log, expected);

    for (int i = 0; i < 200; i += 2) fresh[std::size_t(i)]->Owner().SetActive(false); // ends their routines
    // Counts restart after half the routines have ended. Over three frames odd indices must reach
    // 3 and even ones stay at 0; a routine tied to the wrong component would shift these numbers.
    for (Ticking* k : fresh) k->ticks = 0;
    t.Frame(3);
    int wrong = 0;
    for (int i = 0; i < 200; ++i)
        if (fresh[std::size_t(i)]->ticks != (i % 2 ? 3 : 0)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

} // namespace

// Configured through Add's configure step; every hook shows what it sees.
struct Configured : eng::Component {
    // Null until the configure step sets it. Note uses it unchecked, so a hook that ran before
    // that step would crash.
    Journal* journal = nullptr;
    int value = 0;
    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }
    // Adds the current value to the hook's name, as in "Create 7", so an entry shows both the
    // order and whether the step's values were already in place.
    void Note(const char* hook) { journal->Add(std::string(hook) + " " + std::to_string(value)); }
};

TEST(Lifecycle, AConfigureStepRunsBeforeTheComponentComesAlive) {
    enum class Where { Running, SetUp, Template };
    struct Case {
        const char* name;
        Where where;
        // Extra action at the end of the configure step, or null for none. It is a plain function
        // pointer, so the lambdas given for it cannot capture anything.
        void (*alsoInStep)(Configured&);
        Entries afterAdd;   // for a template: after the clone
        Entries afterFrame; // the next frame
    };
    // How much still runs depends on what the step did. A disabled component gets Create but no
    // Enable or Start; on an inactive object even Create is held back; a destroyed one gets no
    // hook at all, not even Disable or Destroy.
    const Case cases[] = {
        {"running scene", Where::Running, nullptr, {"configure", "Create 7", "Enable 7"}, {"Start 7"}},
        {"scene set-up", Where::SetUp, nullptr, {"configure", "setup done", "Create 7", "Enable 7"}, {"Start 7"}},
        {"template, then cloned", Where::Template, nullptr, {"configure", "Create 7", "Enable 7"}, {"Start 7"}},
        {"step toggles it, then sets a field",
         Where::Running,
         [](Configured& c) {
             // Neither toggle leaves an entry, as the component is not alive yet. Create then
             // reports 8, so it runs after the whole step and not at the SetEnabled calls.
             c.SetEnabled(false);
             c.SetEnabled(true);
             c.value = 8;
         },
         {"configure", "Create 8", "Enable 8"},
         {"Start 8"}},
        {"step disables it", Where::Running, [](Configured& c) { c.SetEnabled(false); }, {"configure", "Create 7"}, {}},
        {"step deactivates its object",
         Where::Running,
         [](Configured& c) { c.Owner().SetActive(false); },
         {"configure"},
         {}},
        {"step destroys it", Where::Running, [](Configured& c) { eng::Destroy(c); }, {"configure"}, {}},
        {"step destroys it in set-up",
         Where::SetUp,
         [](Configured& c) { eng::Destroy(c); },
         {"configure", "setup done"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal j; // outlives the world, whose teardown still reports
        TestWorld t;
        eng::GameObject* object = nullptr;
        auto add = [&](eng::GameObject& o) {
            object = &o;
            o.Add<Configured>([&](Configured& added) {
                added.journal = &j;
                added.value = 7;
                // The entry is written only if the component can already be found on its object
                // and knows its owner, so a step that ran too early would show up as a missing
                // "configure".
                if (o.Get<Configured>() == &added && &added.Owner() == &o) j.Add("configure");
                if (c.alsoInStep) c.alsoInStep(added);
            });
        };
        if (c.where == Where::SetUp) {
            t.world.RegisterScene("S", [&](eng::Scene& s) {
                add(s.CreateObject("o"));
                j.Add("setup done");
            });
            // Loads at once instead of at the next frame, so the entries up to Enable can be
            // checked before Start.
            t.world.LoadSceneNow("S");
        } else if (c.where == Where::Template) {
            eng::Scene& s = t.NewScene();
            add(s.CreateTemplate("template"));
            // The template itself reports no hooks. The clone carries over the journal pointer and
            // the 7, and "configure" appears once because the step is not run again for it. From
            // here on, object means the clone.
            object = &t.world.Clone(*object, nullptr, &s);
        } else {
            add(t.NewScene().CreateObject("o"));
        }
        EXPECT_EQ(j.entries, c.afterAdd);
        j.Clear();
        t.Frame();
        EXPECT_EQ(j.entries, c.afterFrame);
        // Only cases without an extra action are checked, because in the others the component may
        // be gone or hold another value.
        if (c.alsoInStep == nullptr) {
            EXPECT_EQ(object->Get<Configured>()->value, 7);
        }
    }
}

TEST(Lifecycle, AComponentDeactivatedOrDestroyedInItsConfigureStepStaysConsistentLater) {
    Journal j; // outlives the world, whose teardown still reports
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& hidden = s.CreateObject("hidden");
    hidden.Add<Configured>([&](Configured& c) {
        c.journal = &j;
        c.value = 1;
        hidden.SetActive(false);
    });
    eng::GameObject& gone = s.CreateObject("gone");
    // Destruction waits for the end of the frame, so the reference returned by Add is still valid
    // here, even though the step has already asked for the component to go.
    eng::Ref<Configured> goneRef(gone.Add<Configured>([&](Configured& c) {
        c.journal = &j;
        c.value = 2;
        eng::Destroy(c);
    }));
    t.Frame();
    EXPECT_TRUE(j.entries.empty());
    EXPECT_FALSE(goneRef) << "destroyed at the end of the frame, with no hook";
    EXPECT_EQ(gone.Get<Configured>(), nullptr);
    hidden.SetActive(true);
    // Activation runs the delayed Create and Enable immediately, without a frame. Start is not
    // among them, since it comes with the next frame.
    EXPECT_EQ(j.entries, (Entries{"Create 1", "Enable 1"}));
}

// Updates in order survive many destructions: the lists close their holes
// and the survivors must still be found where they now stand.
TEST(Lifecycle, UpdatesKeepTheirOrderWhileManyComponentsAreDestroyed) {
    struct Ticker : eng::Component {
        std::vector<int>* log = nullptr;
        int id = 0;
        void OnUpdate() override { log->push_back(id); }
    };
    TestWorld t;
    eng::Scene& s = t.NewScene();
    std::vector<int> log;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 300; ++i)
        tickers.push_back(&s.CreateObject("t").Add<Ticker>([&](Ticker& k) {
            k.log = &log;
            k.id = i;
        }));
    t.Frame();
    // Two rounds: the first leaves enough holes to be swept, the second
    // removes survivors by the places the sweep gave them.
    std::vector<int> expected;
    for (int round = 0; round < 2; ++round) {
        expected.clear();
        for (int i = 0; i < 300; ++i) {
            // Round 0 keeps the multiples of 3, 100 of 300. Round 1 removes the even ones among
            // those, leaving 3, 9, 15 and so on up to 297, which makes 50.
            const bool gone = round == 0 ? i % 3 != 0 : i % 3 == 0 && i % 2 == 0;
            if (gone && tickers[static_cast<std::size_t>(i)]) {
                eng::Destroy(*tickers[static_cast<std::size_t>(i)]);
                // The component is freed at the end of the coming frame, so the pointer is cleared
                // now. In round 1 the null entries then fall through both branches.
                tickers[static_cast<std::size_t>(i)] = nullptr;
            } else if (tickers[static_cast<std::size_t>(i)]) {
                expected.push_back(i);
            }
        }
        t.Frame(); // the destroyed update once more, then go
        log.clear();
        t.Frame();
        EXPECT_EQ(log, expected) << "round " << round;
    }
    EXPECT_EQ(expected.size(), 50u);
}
