/*
 * Checks on which frame a coroutine-based routine resumes after each kind of wait, and what brings
 * it to an end. Runner's routines write to a log as they progress, and the tests step the world
 * frame by frame and compare the log. StartRoutine runs the body at once up to its first wait, and
 * later steps happen inside Frame. Guard counts destroyed coroutine frames, which shows that an
 * ended routine released its locals.
 */
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestWorld;

// Counts destructions, so a test can see a routine's frame being destroyed.
struct Guard {
    explicit Guard(int* d) : destroyed(d) {}
    // Copying is ruled out so that one routine contributes exactly one count.
    Guard(const Guard&) = delete;
    ~Guard() { ++*destroyed; }
    int* destroyed;
};

struct Runner : eng::Component {
    std::vector<std::string> log;
    int* guardsDestroyed = nullptr; // outlives the component

    eng::Routine Waits(double seconds) {
        log.push_back("begin");
        co_await eng::Seconds(seconds);
        // Logging the frame number lets a test pin the exact frame of the resume, not just that it
        // happened.
        log.push_back("after " + std::to_string(GetWorld().GetClock().FrameCount()));
    }
    eng::Routine Forever() {
        // Lives in the coroutine frame. The loop below has no exit, so the destructor runs only
        // when the frame itself is destroyed.
        Guard g(guardsDestroyed);
        while (true) {
            co_await eng::NextFrame();
            log.push_back("tick");
        }
    }
    // The pointer is copied into the coroutine, but the flag it points to must outlive the wait.
    eng::Routine Until(bool* flag) {
        co_await eng::WaitUntil([flag] { return *flag; });
        log.push_back("until");
    }
    eng::Routine Physics() {
        co_await eng::NextPhysicsStep();
        log.push_back("physics");
    }
};

TEST(Routine, SecondsWaitEndsOnTheFrameThatReachesIt) {
    TestWorld t(0.1f);
    auto& r = t.NewScene().CreateObject("o").Add<Runner>();
    // Starting at 0.1 puts the deadline at 1.1, reached by adding up rounded steps. The resume is
    // then on frame 11: one frame before the start and ten after it.
    t.Frame(); // clock at 0.1
    r.StartRoutine(r.Waits(1.0));
    EXPECT_EQ(r.log, (std::vector<std::string>{"begin"})) << "runs synchronously to its first wait";
    t.Frame(9);
    EXPECT_EQ(r.log.size(), 1u);
    t.Frame();
    EXPECT_EQ(r.log.back(), "after 11") << "ten frames of 0.1 s, despite float rounding";
}

TEST(Routine, ZeroAndNegativeWaitsStillYieldOneFrame) {
    for (double wait : {0.0, -1.0}) {
        TestWorld t;
        auto& r = t.NewScene().CreateObject("o").Add<Runner>();
        r.StartRoutine(r.Waits(wait));
        EXPECT_EQ(r.log.size(), 1u);
        t.Frame();
        ASSERT_EQ(r.log.size(), 2u) << wait;
        EXPECT_EQ(r.log.back(), "after 1");
    }
}

TEST(Routine, UntilAndPhysicsStepWaits) {
    TestWorld t;
    auto& r = t.NewScene().CreateObject("o").Add<Runner>();
    bool flag = true;
    r.StartRoutine(r.Until(&flag));
    // Started second yet logged first below, so the order comes from the phases of a frame and not
    // from the order of starting.
    r.StartRoutine(r.Physics());
    EXPECT_TRUE(r.log.empty()) << "a true condition still waits one frame";
    t.Frame();
    EXPECT_EQ(r.log, (std::vector<std::string>{"physics", "until"})) << "physics steps come before updates";
}

TEST(Routine, StoppedByHandleOrByOwnerDestructionOrDeactivationButNotByDisabling) {
    TestWorld t;
    eng::Scene& s = t.NewScene();
    auto& r = s.CreateObject("o").Add<Runner>();
    int destroyed = 0;
    r.guardsDestroyed = &destroyed;
    auto h = r.StartRoutine(r.Forever());
    // Starting runs up to the first wait without a tick, so two frames give two ticks.
    t.Frame(2);
    EXPECT_EQ(r.log.size(), 2u);
    r.SetEnabled(false);
    t.Frame();
    EXPECT_EQ(r.log.size(), 3u) << "a disabled component keeps its routines";
    r.StopRoutine(h);
    EXPECT_EQ(destroyed, 1) << "stopping destroys the routine's locals";
    t.Frame();
    EXPECT_EQ(r.log.size(), 3u);

    r.StartRoutine(r.Forever());
    // No frame has passed since the start, but the guard already exists because the body ran to
    // its first wait. The count rises within this call.
    r.Owner().SetActive(false);
    EXPECT_EQ(destroyed, 2) << "deactivation ends routines";
    r.Owner().SetActive(true);

    r.StartRoutine(r.Forever());
    eng::Destroy(r.Owner());
    // Destroy takes effect during a frame, so one has to run before the count is checked.
    t.Frame();
    EXPECT_EQ(destroyed, 3) << "destroying the owner ends its routines";
    EXPECT_EQ(t.world.Routines().Count(), 0u);
}

TEST(Routine, ARoutineThatDeactivatesItsOwnObjectEndsCleanly) {
    struct SelfStopper : eng::Component {
        int after = 0;
        eng::Routine Run() {
            co_await eng::NextFrame();
            // The coroutine is still executing when it is stopped, so its frame cannot be freed
            // yet. The first increment therefore runs, and the second one is not reached.
            Owner().SetActive(false); // stops this very routine
            ++after;
            co_await eng::NextFrame();
            ++after;
        }
    };
    TestWorld t;
    auto& c = t.NewScene().CreateObject("o").Add<SelfStopper>();
    c.StartRoutine(c.Run());
    t.Frame(3);
    EXPECT_EQ(c.after, 1) << "the routine runs on to its next wait, then ends";
    EXPECT_EQ(t.world.Routines().Count(), 0u);
}

} // namespace
