/*
 * Exercises game objects in a TestWorld: poses worked out along the parent chain, templates cloned
 * together with the references between their parts, and the table through which an id finds its
 * object. The tests build objects in a scene, move, clone or destroy them, then compare poses,
 * pointers and live counts. Small components defined between the tests record what a reference
 * showed while it was being copied or when OnCreate ran. Cloning takes effect within the call,
 * while a destroyed object leaves the table only when the next frame runs, so the order of
 * Destroy, Frame and the checks matters.
 */
#include "tests/support/TestWorld.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

namespace {

using testing_support::Journal;
using testing_support::TestWorld;

// Compares axis by axis, so a failure shows which one is off. The tolerance is absolute, so larger
// expected values may need a wider eps than the default.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldPoseFollowsParentsAndSurvivesReparenting) {
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& parent = s.CreateObject("parent");
    parent.SetLocalPosition({1, 0, 0});
    parent.SetLocalRotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)));
    parent.SetLocalScale(glm::vec3(2));
    eng::GameObject& child = parent.AddChild("child");
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.Position(), {3, 0, 0}); // +Z turned a quarter about Y is +X, times 2
    // The round trip has to undo translation, rotation and the parent's scale of 2 in the reverse
    // order; a wrong order in either direction would miss the starting point.
    ExpectNear(child.InverseTransformPoint(child.TransformPoint({0.3f, 0.2f, 0.1f})), {0.3f, 0.2f, 0.1f});
    ExpectNear(child.Forward(), {1, 0, 0});

    parent.SetLocalPosition({1, 5, 0});
    ExpectNear(child.Position(), {3, 5, 0}); // the cached world pose follows a moved parent

    const glm::vec3 before = child.Position();
    // With true the world pose is kept, so detaching writes the parent's scale of 2 into the
    // child's own local scale. With false below, the local numbers are kept instead, which is why
    // the local scale is still 2 under the parent again.
    child.SetParent(nullptr, true);
    ExpectNear(child.Position(), before);
    ExpectNear(child.LossyScale(), glm::vec3(2));
    child.SetParent(&parent, false);
    ExpectNear(child.LocalScale(), glm::vec3(2));
}

TEST(Transform, LookAtAndRotateAround) {
    TestWorld t;
    eng::GameObject& o = t.NewScene().CreateObject("o");
    o.SetPosition({0, 0, 0});
    // An unturned object faces +Z, so this is a half turn. Up is checked as well because a half
    // turn about the wrong axis would give the same forward but leave the object upside down.
    o.LookAt({0, 0, -5});
    ExpectNear(o.Forward(), {0, 0, -1});
    ExpectNear(o.Up(), {0, 1, 0});
    o.LookAt({3, 0, 0});
    ExpectNear(o.Forward(), {1, 0, 0});

    o.SetPosition({2, 0, 0});
    // The glm::quat constructor takes w first, so this is the identity rotation and clears what
    // LookAt left behind.
    o.SetRotation(glm::quat(1, 0, 0, 0));
    // The arguments are pivot, axis and an angle in degrees. The offset from the pivot, (2,0,0) -
    // (1,0,0) = (1,0,0), turns to (-1,0,0), which puts the object at the origin. Its own rotation
    // turns along, so forward goes from +Z to -Z.
    o.RotateAround({1, 0, 0}, {0, 1, 0}, 180.0f);
    ExpectNear(o.Position(), {0, 0, 0});
    ExpectNear(o.Forward(), {0, 0, -1});
}

// The portal sequence moves the model, the portal and their markers under a
// player rig that the player has shrunk and turned: each change of parent
// keeps the world pose, both ways, and a rig reset afterwards carries the
// child along. A parent squashed flat (scale 0 on an axis) cannot give the
// world pose back: the child keeps its local pose instead of infinities.
TEST(Transform, ReparentingUnderAScaledTurnedRigKeepsTheWorldPose) {
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& rig = s.CreateObject("rig");
    rig.SetLocalPosition({2, 0.5f, -1});
    rig.SetLocalRotation(glm::angleAxis(glm::radians(35.0f), glm::vec3(0, 1, 0)));
    rig.SetLocalScale(glm::vec3(0.3f));
    eng::GameObject& hand = rig.AddChild("hand");
    hand.SetLocalPosition({0.2f, 1.1f, 0.4f});
    hand.SetLocalRotation(glm::angleAxis(glm::radians(-50.0f), glm::normalize(glm::vec3(1, 1, 0))));
    eng::GameObject& model = s.CreateObject("model");
    model.SetLocalPosition({0.3f, 1.4f, 1.0f});
    model.SetLocalRotation(glm::angleAxis(glm::radians(120.0f), glm::normalize(glm::vec3(0.2f, 1, 0.4f))));
    model.SetLocalScale(glm::vec3(0.8f));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1. The transformed point also checks that position, rotation and scale work together:
    // one local unit along +Z must land scale.z away from p in the direction r gives.
    auto expectSame = [&](const char* step, glm::vec3 p, glm::quat r, glm::vec3 scale) {
        SCOPED_TRACE(step);
        ExpectNear(model.Position(), p, 1e-5f);
        EXPECT_NEAR(std::abs(glm::dot(model.Rotation(), r)), 1.0f, 1e-5f);
        ExpectNear(model.LossyScale(), scale, 1e-5f);
        ExpectNear(model.TransformPoint({0, 0, 1}), p + r * glm::vec3(0, 0, scale.z), 1e-5f);
    };
    const glm::vec3 p = model.Position();
    const glm::quat r = model.Rotation();
    // Without a second argument the world pose is kept. The local scale becomes 0.8 / 0.3, about
    // 2.667, which the rig's 0.3 brings back to 0.8.
    model.SetParent(&rig);
    expectSame("under the rig", p, r, glm::vec3(0.8f));
    ExpectNear(model.LocalScale(), glm::vec3(0.8f / 0.3f), 1e-5f);
    // The hand adds a rotation about a slanted axis but no scale of its own. With uniform scales
    // along the whole chain there is no shear, so position, rotation and a scale vector can still
    // express the pose exactly.
    model.SetParent(&hand);
    expectSame("in the hand", p, r, glm::vec3(0.8f));
    model.SetParent(&rig);
    model.SetParent(nullptr);
    expectSame("back at the root", p, r, glm::vec3(0.8f));

    model.SetParent(&rig);
    const glm::vec3 local = model.LocalPosition();
    // Once the rig is at the identity, the model's world pose equals its local one. This shows
    // that the model holds local values and follows the rig, instead of staying at the world pose
    // it had when it was attached.
    rig.SetLocalScale(glm::vec3(1));
    rig.SetLocalPosition({0, 0, 0});
    rig.SetLocalRotation({1, 0, 0, 0});
    ExpectNear(model.Position(), local, 1e-5f);
    ExpectNear(model.LossyScale(), glm::vec3(0.8f / 0.3f), 1e-4f);

    eng::GameObject& flat = s.CreateObject("flat");
    flat.SetLocalScale({1, 0, 1});
    eng::GameObject& marker = s.CreateObject("marker");
    marker.SetLocalPosition({1, 2, 3});
    marker.SetParent(&flat);
    // Compared exactly, not within a tolerance: the local values must be left untouched, not
    // worked out again through the flat parent.
    EXPECT_EQ(marker.LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(marker.LocalScale(), glm::vec3(1));
}

// Holds references in three forms, to an object, to a component and inside a vector, since a clone
// has to redirect each of them. The journal is a plain pointer, so a clone writes to the same
// journal as its template.
struct Link : eng::Component {
    eng::Ref<eng::GameObject> target;
    eng::Ref<Link> sibling;
    std::vector<eng::Ref<eng::GameObject>> list;
    Journal* journal = nullptr;
    void OnCreate() override {
        if (journal) journal->Add(Owner().Name() + (sibling ? " sees sibling" : " alone"));
    }
};

TEST(Clone, InternalReferencesPointIntoTheCloneAndExternalOnesStay) {
    Journal j; // outlives the world, whose teardown still reports
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& outside = s.CreateObject("outside");
    eng::GameObject& templ = s.CreateTemplate("template");
    eng::GameObject& part = templ.AddChild("part");
    auto& a = templ.Add<Link>();
    auto& b = part.Add<Link>();
    // The two links refer to each other, so whichever is copied first refers to one whose copy is
    // not made yet. The references to outside leave the template's tree and must not be
    // redirected.
    a.target = part;
    a.sibling = b;
    a.list = {part, outside};
    a.journal = &j;
    b.target = outside;
    b.sibling = a;
    b.journal = &j;
    EXPECT_TRUE(j.entries.empty()) << "templates never come alive";
    EXPECT_EQ(t.world.FindObjectOfType<Link>(), nullptr);

    eng::GameObject& parent = s.CreateObject("parent");
    // Clone brings the copy to life before it returns: the journal is checked below without a
    // frame having run, and shows the root's OnCreate before the child's.
    eng::GameObject& copy = t.world.Clone(templ, &parent);
    EXPECT_EQ(copy.Parent(), &parent);
    auto* ca = copy.Get<Link>();
    auto* cb = copy.Child(0).Get<Link>();
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->target.get(), &copy.Child(0));
    EXPECT_EQ(ca->sibling.get(), cb);
    EXPECT_EQ(ca->list[0].get(), &copy.Child(0));
    EXPECT_EQ(ca->list[1].get(), &outside);
    EXPECT_EQ(cb->target.get(), &outside);
    EXPECT_EQ(cb->sibling.get(), ca);
    EXPECT_EQ(j.entries, (std::vector<std::string>{"template sees sibling", "part sees sibling"}))
        << "every component of the clone exists before the first OnCreate";
    EXPECT_EQ(a.target.get(), &part) << "the template is unchanged";
}

} // namespace

// A hand-written copy constructor that assigns its references.
struct AssigningLink : eng::Component {
    eng::Ref<eng::GameObject> target;
    std::vector<eng::Ref<eng::GameObject>> list;
    AssigningLink() = default;
    AssigningLink(const AssigningLink& other) : Component(other) {
        target = other.target;
        // One null entry gives the vector an existing element, so the next line goes through the
        // reference's assignment operator. With an empty vector it would copy-construct the entry,
        // and the assignment case would go untested.
        list = {nullptr};
        list = other.list; // element-wise assignment into existing room
    }
};

// Copies a reference it is given when it comes alive.
struct CopiesOnCreate : eng::Component {
    const eng::Ref<eng::GameObject>* source = nullptr;
    eng::Ref<eng::GameObject> seen;
    void OnCreate() override {
        // Runs both the copy constructor and, on the next line, the assignment. The reference
        // behind source must still exist when OnCreate runs.
        const eng::Ref<eng::GameObject> copy = *source;
        seen = copy;
    }
};

TEST(Clone, AssignedReferencesRetargetAsCopiedOnesDoAndOnlyWhileCopying) {
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& templ = s.CreateTemplate("template");
    eng::GameObject& part = templ.AddChild("part");
    auto& link = templ.Add<AssigningLink>();
    link.target = part;
    link.list = {part};
    const eng::Ref<eng::GameObject> templateRef(templ); // as a scene keeps its templates
    // The clone receives the same plain pointer, so its OnCreate reads this very reference, which
    // names the template's root. If redirection were still on by then, seen would name the clone
    // instead.
    templ.Add<CopiesOnCreate>().source = &templateRef;

    eng::GameObject& copy = t.world.Clone(templ, nullptr, &s);
    auto* clonedLink = copy.Get<AssigningLink>();
    ASSERT_NE(clonedLink, nullptr);
    EXPECT_EQ(clonedLink->target.get(), &copy.Child(0));
    ASSERT_EQ(clonedLink->list.size(), 1u);
    EXPECT_EQ(clonedLink->list[0].get(), &copy.Child(0));
    EXPECT_EQ(copy.Get<CopiesOnCreate>()->seen.get(), &templ)
        << "a reference copied in the clone's OnCreate keeps its target";

    eng::Ref<eng::GameObject> outside;
    outside = link.target;
    EXPECT_EQ(outside.get(), &part) << "outside a clone an assignment copies as is";
}

// A model holds many thousand objects: the table grows over several chunks of
// slots, every id keeps naming its own object, a destroyed object's id goes
// stale for good, even once a new object takes its slot, and the slots freed
// are taken again before the table grows.
TEST(ObjectTable, IdsStayExactAcrossGrowthAndGoStaleOnceTheirObjectGoes) {
    TestWorld t;
    eng::Scene& s = t.NewScene();
    // The table is shared by the whole process, so counts are compared with what was live before
    // the test's own objects were made.
    const std::size_t live = eng::ObjectTable::LiveCount();
    constexpr int kCount = 10000;
    std::vector<eng::Ref<eng::GameObject>> refs;
    std::vector<eng::GameObject*> objects;
    for (int i = 0; i < kCount; ++i) {
        objects.push_back(&s.CreateObject("o"));
        refs.emplace_back(objects.back());
    }
    EXPECT_EQ(eng::ObjectTable::LiveCount(), live + kCount);
    // Destroys the even-numbered half, 5000 objects, leaving gaps between survivors over the whole
    // range of slots.
    for (int i = 0; i < kCount; i += 2) t.world.Destroy(*objects[i]);
    EXPECT_EQ(refs[0].get(), objects[0]) << "a destroyed object stays for the rest of its frame";
    t.Frame();
    EXPECT_EQ(eng::ObjectTable::LiveCount(), live + kCount / 2);

    std::vector<eng::Ref<eng::GameObject>> fresh;
    for (int i = 0; i < kCount / 2; ++i) fresh.emplace_back(s.CreateObject("n"));
    EXPECT_EQ(eng::ObjectTable::LiveCount(), live + kCount);
    int wrong = 0, reused = 0;
    std::vector<bool> freed(refs.back().Id().index + 1, false);
    for (int i = 0; i < kCount; ++i) {
        // By now the freed slots hold new objects. An even-numbered reference must still read
        // null, because the generation in its id no longer matches the one in its slot; an odd one
        // must still give its own object.
        if (refs[i].get() != (i % 2 ? objects[i] : nullptr)) ++wrong;
        if (i % 2 == 0) freed[refs[i].Id().index] = true;
    }
    for (const auto& r : fresh) {
        if (!r || r->Name() != "n") ++wrong;
        const std::uint32_t index = r.Id().index;
        // The bounds check makes a new object in a slot past the old end count as not reused,
        // instead of reading outside the vector.
        if (index < freed.size() && freed[index]) ++reused;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(reused, kCount / 2) << "freed slots are taken again before the table grows";

    const eng::ObjectId id = refs[1].Id();
    EXPECT_EQ(eng::ObjectTable::Resolve(id), objects[1]);
    // A matching index is not enough: the generation must match too. The ids below, among them one
    // with an index of 536870912, must give null rather than read past the table.
    EXPECT_EQ(eng::ObjectTable::Resolve({id.index, id.generation + 1}), nullptr);
    EXPECT_EQ(eng::ObjectTable::Resolve({}), nullptr);
    EXPECT_EQ(eng::ObjectTable::Resolve({0, 1}), nullptr);
    EXPECT_EQ(eng::ObjectTable::Resolve({1u << 29, 1}), nullptr);
}

// Reads the reference it copies while the clone is being made: the clone of
// a sibling that is copied later has only a reserved slot yet.
struct PeeksWhileCopied : eng::Component {
    eng::Ref<eng::Component> sibling;
    bool sawSibling = false;
    PeeksWhileCopied() = default;
    // Members are initialised in declaration order, so sibling is already copied when sawSibling
    // reads it. Declaring them the other way round would read a reference that does not exist yet.
    PeeksWhileCopied(const PeeksWhileCopied& other)
        : Component(other), sibling(other.sibling), sawSibling(sibling.get() != nullptr) {}
};

// The deleted copy constructor makes a component that Clone has to leave out with a logged error,
// while the rest of the object is still copied.
struct NotCopyable : eng::Component {
    NotCopyable() = default;
    NotCopyable(const NotCopyable&) = delete;
};

TEST(Clone, AReservedSlotReadsEmptyUntilItsCopyIsMadeAndUnusedOnesAreGivenBack) {
    TestWorld t;
    eng::Scene& s = t.NewScene();
    eng::GameObject& templ = s.CreateTemplate("template");
    auto& peek = templ.Add<PeeksWhileCopied>();
    templ.AddChild("part").Add<NotCopyable>();
    auto& later = templ.Child(0).Add<PeeksWhileCopied>();
    // The reference runs from the root to its child, whose components are copied later, so the
    // root's copy constructor meets a slot with nothing in it yet.
    peek.sibling = later;
    const std::size_t live = eng::ObjectTable::LiveCount();

    eng::GameObject& copy = t.world.Clone(templ, nullptr, &s);
    auto* copied = copy.Get<PeeksWhileCopied>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->sawSibling);
    // Nobody assigned the reference again: the same id that read null during the copy resolves
    // once the sibling's copy fills the reserved slot.
    EXPECT_EQ(copied->sibling.get(), copy.Child(0).Get<PeeksWhileCopied>());
    EXPECT_EQ(copy.Child(0).Get<NotCopyable>(), nullptr);
    EXPECT_EQ(t.log.CountContaining(eng::LogLevel::Error, "cannot be cloned"), 1);
    EXPECT_EQ(eng::ObjectTable::LiveCount(), live + 4) << "two objects and two components; no slot left reserved";
}
