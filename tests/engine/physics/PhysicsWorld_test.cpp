/*
 * Drives an eng::PhysicsWorld through adds, moves, removals, layer changes and rays, and compares
 * the trigger events of each Step with exact text. Most tests use a fixture that holds the world
 * and its log. A Step reports only what changed since the Step before, so a bare Step() in a test
 * uses up the events of its setup, and the order of statements matters. The volumes are spheres,
 * so two of them overlap when their centres are no further apart than the sum of their radii. The
 * group and allocator tests build their own worlds.
 */
#include "PhysicsTestUtil.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using eng::TriggerEvent;
using eng::VolumeId;
using physics_test::PhysicsTest;

using PhysicsEvents = PhysicsTest;

TEST_F(PhysicsEvents, EnterGivesOneEventPerSideSortedBySelfThenOther) {
    // The radii add up to 1.0. a is 0.9 from both b and c, which overlaps, while b and c are 1.8
    // apart and do not. That makes two pairs and four events.
    const VolumeId a = Sphere({0, 0, 0}, 0.5f, 'a');
    const VolumeId b = Sphere({0.9f, 0, 0}, 0.5f, 'b');
    const VolumeId c = Sphere({-0.9f, 0, 0}, 0.5f, 'c');
    std::vector<TriggerEvent> events;
    world.Step(events);
    EXPECT_EQ(physics_test::Text(events), "+ab +ac +ba +ca");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, TriggerEvent::Kind::Enter);
    EXPECT_EQ(events[0].self, a);
    EXPECT_EQ(events[0].other, b);
    EXPECT_EQ(events[2].self, b);
    EXPECT_EQ(events[2].other, a);
    EXPECT_EQ(events[3].self, c);

    EXPECT_EQ(StepText(), "") << "staying overlapped gives nothing";
    // b is now about 0.81 from a, still under 1.0, and about 1.7 from c, so no pair begins or
    // ends.
    MoveTo(b, {0.8f, 0.1f, 0});
    EXPECT_EQ(StepText(), "") << "moving while staying overlapped gives nothing";
}

TEST_F(PhysicsEvents, StepAppendsWithoutClearing) {
    Sphere({0, 0, 0}, 0.5f, 'a');
    Sphere({0.9f, 0, 0}, 0.5f, 'b');
    // A made-up event that no Step could give here. Text reads only the kind and the user values,
    // so the empty ids do not matter and it prints as "-xy". It must survive in front of the new
    // events.
    std::vector<TriggerEvent> events(1, TriggerEvent{TriggerEvent::Kind::Leave, {}, {}, 'x', 'y'});
    world.Step(events);
    EXPECT_EQ(physics_test::Text(events), "-xy +ab +ba");
}

TEST_F(PhysicsEvents, VolumeAddedIntoAnOverlapGetsEnterAtTheNextStep) {
    Sphere({0, 0, 0}, 0.5f, 'a');
    // This Step settles a alone, so that b arrives in a world that has already been stepped.
    Step();
    Sphere({0.5f, 0, 0}, 0.1f, 'b');
    EXPECT_EQ(StepText(), "+ab +ba");
    EXPECT_EQ(StepText(), "");
}

TEST_F(PhysicsEvents, MovingOutLeavesAndBackEnters) {
    Sphere({0, 0, 0}, 0.5f, 'a');
    const VolumeId hand = Sphere({3, 0, 0}, 0.1f, 'h');
    EXPECT_EQ(StepText(), "");
    // The radii add up to 0.6, so 0.55 is inside, 0.65 is outside and 0.6 is the boundary itself.
    MoveTo(hand, {0.55f, 0, 0});
    EXPECT_EQ(StepText(), "+ah +ha");
    MoveTo(hand, {0.65f, 0, 0});
    EXPECT_EQ(StepText(), "-ah -ha");
    MoveTo(hand, {0.6f, 0, 0});
    EXPECT_EQ(StepText(), "+ah +ha") << "exactly touching counts";
}

TEST_F(PhysicsEvents, LeavesComeBeforeEntersWithinOneStep) {
    Sphere({0, 0, 0}, 0.2f, 'a');
    Sphere({1, 0, 0}, 0.2f, 'b');
    const VolumeId hand = Sphere({0.1f, 0, 0}, 0.1f, 'h');
    EXPECT_EQ(StepText(), "+ah +ha");
    MoveTo(hand, {0.9f, 0, 0});
    // The kind ranks above the index: "-ha" comes before "+bh" although b was added before h.
    // Within the Leaves, and within the Enters, the order is by self.
    EXPECT_EQ(StepText(), "-ah -ha +bh +hb");
}

TEST_F(PhysicsEvents, PairsOutliveStopsOfEitherSide) {
    const VolumeId still = Sphere({0, 0, 0}, 0.3f, 's');
    const VolumeId hand = Sphere({2, 0, 0}, 0.1f, 'h');
    Sphere({-0.2f, 0, 0}, 0.2f, 't'); // still and overlapping `s` from the start
    EXPECT_EQ(StepText(), "+st +ts");
    // The hand is 0.3 from s, within 0.4, but 0.5 from t, beyond their 0.3, so it pairs with s
    // only.
    MoveTo(hand, {0.3f, 0, 0});
    EXPECT_EQ(StepText(), "+sh +hs") << "ordered by index: s was added first";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(StepText(), "") << "nothing moves, so nothing changes";

    // Another volume moving elsewhere does not disturb still pairs.
    const VolumeId other = Sphere({5, 0, 0}, 0.1f, 'o');
    MoveTo(other, {6, 0, 0});
    EXPECT_EQ(StepText(), "");

    // The volume that was never moved leaves the resting hand.
    MoveTo(still, {0, 2, 0});
    // s loses both partners at once. The added order is s, h, t, so both events of s come first,
    // then the one of h, then the one of t.
    EXPECT_EQ(StepText(), "-sh -st -hs -ts");
}

TEST_F(PhysicsEvents, RemoveGivesPartnersOneLeaveAndNothingAfterwards) {
    const VolumeId a = Sphere({0, 0, 0}, 0.5f, 'a');
    const VolumeId b = Sphere({0.9f, 0, 0}, 0.5f, 'b');
    Sphere({-0.9f, 0, 0}, 0.5f, 'c');
    // The pairs have to exist before the removal, or there would be nothing to leave.
    Step();
    world.Remove(a);
    EXPECT_FALSE(world.IsValid(a));
    EXPECT_EQ(world.VolumeCount(), 2u);

    std::vector<TriggerEvent> events;
    world.Step(events);
    // Only the survivors are told: there is no "-ab" or "-ac", because a is gone by the time of
    // this Step.
    EXPECT_EQ(physics_test::Text(events), "-ba -ca");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].self, b);
    EXPECT_EQ(events[0].other, a);
    // The id of a is already stale here, so a listener could not look its user value up in the
    // world. The event has to carry it.
    EXPECT_EQ(events[0].otherUser, std::uint64_t('a'));
    EXPECT_EQ(StepText(), "");

    // The freed slot is reused under a new generation; the old id stays stale.
    const VolumeId d = Sphere({0, 0, 0}, 0.5f, 'd');
    EXPECT_EQ(d.index, a.index);
    EXPECT_NE(d, a);
    EXPECT_FALSE(world.IsValid(a));
    // Events are sorted by index and not by age, so d, though added last, is reported first.
    EXPECT_EQ(StepText(), "+db +dc +bd +cd") << "d has a's index";
}

TEST_F(PhysicsEvents, RemovingBothSidesOrANewVolumeBeforeStepGivesNothing) {
    const VolumeId a = Sphere({0, 0, 0}, 0.5f, 'a');
    const VolumeId b = Sphere({0.9f, 0, 0}, 0.5f, 'b');
    Step();
    world.Remove(a);
    world.Remove(b);
    // Each side would have been told about the other, but neither is left to be told.
    EXPECT_EQ(StepText(), "");

    Sphere({0, 0, 0}, 0.5f, 'c');
    Step();
    // n overlaps c, and it is added and removed with no Step between, so c must not hear of it at
    // all.
    world.Remove(Sphere({0.1f, 0, 0}, 0.5f, 'n'));
    EXPECT_EQ(StepText(), "") << "a volume removed before its first Step had no pairs";
}

TEST_F(PhysicsEvents, RemovingAPartnerWhileHandlingItsEnter) {
    Sphere({0, 0, 0}, 0.5f, 'a');
    Sphere({0.9f, 0, 0}, 0.5f, 'b');
    std::vector<TriggerEvent> events;
    world.Step(events);
    // The events belong to the caller, so removing volumes does not disturb the loop. Only "+ab"
    // has a as its self, so b is removed once, and "+ba" is still in the list afterwards.
    for (const TriggerEvent& e : events)
        if (e.selfUser == 'a') world.Remove(e.other);
    EXPECT_FALSE(world.IsValid(events[1].self)) << "the second event now names a removed volume";
    EXPECT_EQ(StepText(), "-ab");
}

TEST_F(PhysicsEvents, StaleAndEmptyIdsAreHarmless) {
    const VolumeId a = Sphere({0, 0, 0}, 0.5f, 'a');
    const VolumeId b = Sphere({0.9f, 0, 0}, 0.5f, 'b');
    Step();
    world.Remove(b);
    // Four ways for an id to be dead: its volume was removed, it was never set, its index was
    // never given out, or its index is in use but its generation is not the current one. The last
    // would reach a if only the index were compared.
    for (VolumeId id : {b, VolumeId{}, VolumeId{999, 1}, VolumeId{a.index, a.generation + 1}}) {
        world.Remove(id);
        MoveTo(id, {0, 0, 0});
        world.SetLayer(id, 3);
        EXPECT_FALSE(world.IsValid(id));
        EXPECT_EQ(world.GetLayer(id), -1);
        EXPECT_EQ(world.GetUser(id), 0u);
    }
    // The Leave owed for b's removal is still delivered once, and none of the calls on dead ids
    // has added to it or taken it away.
    EXPECT_EQ(StepText(), "-ab");
    EXPECT_TRUE(world.IsValid(a));
    EXPECT_EQ(world.VolumeCount(), 1u);
    EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(PhysicsEvents, OnlyPairsWithATriggerOverlap) {
    Sphere({0, 0, 0}, 0.5f, 'a', 0, false);
    Sphere({0.9f, 0, 0}, 0.5f, 'b', 0, false);
    EXPECT_EQ(StepText(), "") << "two colliders never give events";
    // t is 0.45 from each collider, within 0.6, so it pairs with both. A collider gets its side of
    // such a pair too, while a and b still say nothing about each other.
    Sphere({0.45f, 0, 0}, 0.1f, 't');
    EXPECT_EQ(StepText(), "+at +bt +ta +tb");
}

TEST_F(PhysicsEvents, LayerCollisionFiltersAndEndsPairs) {
    world.SetLayerCollision(1, 2, false);
    EXPECT_FALSE(world.LayersCollide(2, 1)) << "the table is symmetric";
    EXPECT_TRUE(world.LayersCollide(1, 1));
    const VolumeId a = Sphere({0, 0, 0}, 0.5f, 'a', 1);
    const VolumeId b = Sphere({0.9f, 0, 0}, 0.5f, 'b', 2);
    EXPECT_EQ(StepText(), "");

    world.SetLayerCollision(2, 1, true);
    EXPECT_EQ(StepText(), "+ab +ba") << "allowing a still pair starts it";
    world.SetLayerCollision(1, 2, false);
    EXPECT_EQ(StepText(), "-ab -ba") << "forbidding an overlapping pair ends it";
    // At 0.8 the two would overlap, so only the layer table keeps this Step quiet.
    MoveTo(b, {0.8f, 0, 0});
    EXPECT_EQ(StepText(), "");

    // Both are now on layer 1, which collides with itself. Moving a to layer 2 afterwards brings
    // back the forbidden combination with the sides swapped.
    world.SetLayer(b, 1);
    EXPECT_EQ(StepText(), "+ab +ba");
    world.SetLayer(a, 2);
    EXPECT_EQ(StepText(), "-ab -ba");
    EXPECT_EQ(world.GetLayer(a), 2);
}

TEST_F(PhysicsEvents, LayerChangesNeverLeaveStalePairs) {
    // `a` sits on a crowded layer, `b` on a sparse one, so the recheck walks the sparse layer.
    for (int i = 0; i < 5; ++i) Sphere({10.0f + i, 0, 0}, 0.1f, char('0' + i), 4);
    // a makes six volumes on layer 4 against the single one on layer 5. The other five stand 1.0
    // apart with radius 0.1, so they pair with nothing and never show up in the text.
    const VolumeId a = Sphere({0, 0, 0}, 0.5f, 'a', 4);
    Sphere({0.9f, 0, 0}, 0.5f, 'b', 5);
    Step();
    world.SetLayerCollision(4, 5, false);
    world.SetLayerCollision(4, 5, true);
    EXPECT_EQ(StepText(), "") << "switching off and on before a Step changes nothing";
    // The pair now has two reasons to end, the forbidden layers and the removal of a. b must still
    // get a single Leave.
    world.SetLayerCollision(5, 4, false);
    world.Remove(a);
    EXPECT_EQ(StepText(), "-ba") << "a forbidden pair that is removed ends once";
    EXPECT_EQ(StepText(), "");
}

TEST_F(PhysicsEvents, BadInputIsLoggedAndIgnored) {
    const VolumeId a = Sphere({0, 0, 0}, 0.5f, 'a');
    const VolumeId b = Sphere({2, 0, 0}, 0.5f, 'b');
    Step();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    world.SetTransform(b, {nan, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1));
    // The position in this call and the next is a valid one that would overlap a, so a call that
    // was refused but half applied would show up as "+ab +ba".
    world.SetTransform(b, {0.5f, 0, 0}, glm::quat(0, 0, 0, 0), glm::vec3(1));
    world.SetTransform(b, {0.5f, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1, std::numeric_limits<float>::infinity(), 1));
    world.SetLayer(b, 32);
    world.SetLayer(b, -1);
    world.SetLayerCollision(0, 40, false);
    // One error for each of the six calls above: three transforms, two layers and one table entry.
    EXPECT_EQ(log.ErrorCount(), 6);
    EXPECT_EQ(world.GetLayer(b), 0);
    EXPECT_EQ(StepText(), "") << "b did not move";
    EXPECT_TRUE(world.LayersCollide(0, 0));
    EXPECT_TRUE(world.IsValid(a));
}

// Volumes added since the last Step wait to enter the broadphase together;
// whatever happens to them first, rays and the next Step see them as they
// stand then, exactly once.
TEST_F(PhysicsEvents, VolumesWaitingToEnterTheBroadphaseBehaveAsPlaced) {
    const VolumeId a = Sphere({0, 0, 0}, 0.5f, 'a');
    const auto hit = world.Raycast({-5, 0, 0}, {1, 0, 0}, 10.0f);
    ASSERT_TRUE(hit) << "a ray sees a volume added before any Step";
    EXPECT_EQ(hit->volume, a);

    const VolumeId b = Sphere({9, 0, 0}, 0.5f, 'b');
    MoveTo(b, {0.8f, 0, 0}); // moved before it was ever placed
    const VolumeId gone = Sphere({0, 0.5f, 0}, 0.5f, 'g');
    world.Remove(gone);
    // c is 0.8 below a and overlaps it, but is about 1.13 from b and does not. Whether it takes
    // the freed slot or a new one, its index comes after b's, so the expected order holds either
    // way.
    Sphere({0, -0.8f, 0}, 0.5f, 'c'); // may take the removed one's slot
    EXPECT_EQ(StepText(), "+ab +ac +ba +ca");
    MoveTo(b, {3, 0, 0});
    EXPECT_EQ(StepText(), "-ab -ba");
    EXPECT_FALSE(world.Raycast({9, 0, 0}, {0, 1, 0}, 10.0f)) << "nothing is left where b was first added";
}

// Thousands of volumes added one after another along a line (the order of a
// model's vertices) give exactly the pairs of neighbours, on the first Step
// and as the line is shifted through itself afterwards.
TEST_F(PhysicsEvents, VolumesAddedInSpatialOrderFindExactlyTheirNeighbours) {
    // With a spacing of 0.9 and a radius of 0.5 each volume overlaps the next one but not the one
    // after, 1.8 away. 3000 volumes give 2999 pairs and 5998 events.
    constexpr int kCount = 3000;
    std::vector<VolumeId> ids;
    for (int i = 0; i < kCount; ++i)
        ids.push_back(world.Add(physics_test::SphereDesc({0.9f * float(i), 0, 0}, 0.5f, 'v')));
    // Each pair is reported once from either side. Keeping the event whose self has the lower
    // index leaves one entry per pair, in the same form as the list of neighbours below.
    auto pairs = [](const std::vector<eng::TriggerEvent>& events, eng::TriggerEvent::Kind kind) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const eng::TriggerEvent& e : events)
            if (e.kind == kind && e.self.index < e.other.index) out.emplace_back(e.self.index, e.other.index);
        return out;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> neighbours;
    for (int i = 0; i + 1 < kCount; ++i) neighbours.emplace_back(ids[i].index, ids[i + 1].index);
    std::sort(neighbours.begin(), neighbours.end());
    auto first = Step();
    EXPECT_EQ(first.size(), 2u * (kCount - 1));
    auto entered = pairs(first, eng::TriggerEvent::Kind::Enter);
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, neighbours);

    // Every other volume moves half a spacing: each moved one now touches
    // only the still one it moved towards.
    for (int i = 1; i < kCount; i += 2) MoveTo(ids[i], {0.9f * float(i) - 0.45f, 0, 0});
    const auto moved = Step();
    std::size_t leaves = 0;
    for (const eng::TriggerEvent& e : moved) leaves += e.kind == eng::TriggerEvent::Kind::Leave;
    // The volumes with odd numbers move, 1500 of 3000. Each ends 0.45 from the one before it and
    // 1.35 from the one after, so it loses the latter. With an even count the last one has none
    // after it, which leaves 1499 pairs and 2998 Leaves.
    EXPECT_EQ(leaves, 2u * (kCount / 2 - (kCount % 2 == 0 ? 1 : 0)));
    EXPECT_EQ(moved.size(), leaves) << "no new pairs";
}

// A group on a layer that does not collide with itself (a model's vertices)
// carried away, a few of its volumes or all at once, and a probe on another
// layer (a hand): rays and overlaps find the moved ones where they went and
// nothing where they were.
TEST(PhysicsGroups, AGroupCarriedAwayIsFoundWhereItWent) {
    constexpr int kGroup = 4, kHand = 5, kSize = 2000;
    // A grid of 50 columns with a spacing of 0.3: number 57 is in column 7 of row 1, at (2.1,
    // 0.3). The radius is 0.1, so a small probe at one place cannot touch a neighbour.
    const auto at = [](int i, float z) { return glm::vec3(0.3f * float(i % 50), 0.3f * float(i / 50), z); };
    for (const int count : {40, 300, kSize}) {
        SCOPED_TRACE(count);
        eng::PhysicsWorld world;
        world.SetLayerCollision(kGroup, kGroup, false);
        const auto step = [&] {
            std::vector<eng::TriggerEvent> events;
            world.Step(events);
            return physics_test::Text(events);
        };
        const auto move = [&](VolumeId id, glm::vec3 p) { world.SetTransform(id, p, {1, 0, 0, 0}, glm::vec3(1)); };
        std::vector<VolumeId> group;
        for (int i = 0; i < kSize; ++i)
            group.push_back(world.Add(physics_test::SphereDesc(at(i, 0), 0.1f, 'v', kGroup)));
        const VolumeId hand = world.Add(physics_test::SphereDesc({0, 0, 3}, 0.05f, 'h', kHand));
        EXPECT_EQ(step(), "") << "the group's own volumes never pair";

        for (int i = 0; i < count; ++i) move(group[std::size_t(i)], at(i, 5));
        // No Step has run since the move, so the ray has to see the new places by itself. It comes
        // down from z = 10 and meets the top of the sphere at 5 + 0.1.
        const auto hit = world.Raycast({0, 0, 10}, {0, 0, -1}, 20.0f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->volume, group[0]);
        EXPECT_NEAR(hit->point.z, 5.1f, 1e-4f);
        // The hand is 0.1 from the centre of the moved volume, within 0.15, and over 0.3 from its
        // neighbours, so exactly one pair begins.
        move(hand, at(0, 5.1f));
        EXPECT_EQ(step(), "+vh +hv");
        move(hand, at(count - 1, 5.1f));
        EXPECT_EQ(step(), "-vh -hv +vh +hv") << "the last moved one is where it went";
        move(hand, at(count - 1, 0.1f));
        EXPECT_EQ(step(), "-vh -hv") << "and nothing is left where it was";
        // The ray starts at z = 4, below the moved volumes at 5, so it can only meet one that
        // stayed at 0. When all 2000 were moved, the place numbered 2000 is off the grid and
        // nothing is hit.
        EXPECT_EQ(world.RaycastAll(at(count, 4), {0, 0, -1}, 10.0f).size(), count < kSize ? 1u : 0u)
            << "the first one that stayed is still where it was";
    }
}

} // namespace

namespace {

// Bullet's blocks come from the engine's allocator once a world exists: each
// at the alignment asked for, and each given back through the path it came
// from (a mismatch would corrupt the heap, which the sanitizer builds catch).
TEST(PhysicsAllocator, BulletBlocksKeepTheirAlignmentAndAreFreedTheWayTheyCame) {
    eng::PhysicsWorld world;
    for (int alignment : {4, 16, 64, 128}) {
        std::vector<void*> blocks;
        for (std::size_t size : {1u, 56u, 1000u}) {
            void* p = btAlignedAlloc(size, alignment);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::uintptr_t(alignment), 0u) << alignment;
            // Writing every byte that was asked for shows that the block is really that long. The
            // three blocks of one alignment are held together before the first is freed.
            std::memset(p, 0xab, size);
            blocks.push_back(p);
        }
        for (void* p : blocks) btAlignedFree(p);
    }
}

} // namespace
