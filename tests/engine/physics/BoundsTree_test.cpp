// The broadphase tree on its own: leaves inserted, removed and moved at
// random, every query checked against a brute-force pass over all leaves,
// and the tree's depth after leaves arrive in spatial order.
#include "engine/base/Random.h"
#include "engine/physics/BoundsTree.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

using eng::detail::Box;
using eng::detail::RaySegment;

// Both arrays are indexed by leaf number. The tree reads boxes and writes parents through
// StoreLeaves, so both need an entry for a leaf before it is inserted.
struct Store {
    std::vector<Box> boxes;
    std::vector<std::uint32_t> parents;
};

// Carries a pointer, so the Store must outlive the tree and stay at its address. Bounds reads the
// current box, which means a box changed in the store needs an Update or Refit before the next
// query.
struct StoreLeaves {
    Store* store = nullptr;
    Box Bounds(std::uint32_t leaf) const { return store->boxes[leaf]; }
    std::uint32_t& Parent(std::uint32_t leaf) const { return store->parents[leaf]; }
};

using Tree = eng::detail::BoundsTree<StoreLeaves>;

using Leaves = std::set<std::uint32_t>;
using PairSet = std::set<std::pair<std::uint32_t, std::uint32_t>>;

// Puts the smaller number first: (5, 2) and (2, 5) both become (2, 5), so sets of pairs compare
// equal whichever way round a tree reports them.
std::pair<std::uint32_t, std::uint32_t> Ordered(std::uint32_t a, std::uint32_t b) {
    return {std::min(a, b), std::max(a, b)};
}

// The depth a tree of n leaves stays within: about 1.5 log2(n) in practice,
// and never a chain.
std::uint32_t DepthBound(std::size_t n) { return std::uint32_t(2.0 * std::log2(double(n) + 1.0)) + 2; }

// Two trees over one store, with m_in as the independent record of which tree holds which leaf. A
// leaf is in one tree at most, since the store has a single parent slot for it.
class TreeWorld {
public:
    // The store gets its full size here and is not resized later, so references handed out by
    // StoreLeaves::Parent stay valid.
    explicit TreeWorld(std::uint64_t seed, std::size_t slots) : m_rng(seed), m_in(slots, -1) {
        m_store.boxes.resize(slots);
        m_store.parents.resize(slots);
    }

    Box RandomBox(float spread) {
        const glm::vec3 c{m_rng.Range(-spread, spread), m_rng.Range(-spread, spread), m_rng.Range(-spread, spread)};
        // Mostly small boxes, a few large ones (a grab volume over the model).
        const float size = m_rng.Range(0, 20) == 0 ? m_rng.Range(0.5f, 3.0f) : m_rng.Range(0.01f, 0.3f);
        // Half extents are positive on each axis, at least a fifth of size, so no box is flat or
        // inverted.
        const glm::vec3 h{size * m_rng.Range(0.2f, 1.0f), size * m_rng.Range(0.2f, 1.0f), size};
        return {c - h, c + h};
    }

    // The box goes into the store first because the tree reads the leaf's bounds from there. The
    // leaf must not be in a tree yet.
    void Insert(std::uint32_t leaf, int tree, Box box) {
        m_store.boxes[leaf] = box;
        m_trees[tree].Insert(leaf);
        m_in[leaf] = tree;
    }
    // The leaf must be in a tree: m_in picks which one, and -1 would index before m_trees.
    void Remove(std::uint32_t leaf) {
        m_trees[m_in[leaf]].Remove(leaf);
        m_in[leaf] = -1;
    }
    void Move(std::uint32_t leaf, Box box) {
        m_store.boxes[leaf] = box;
        m_trees[m_in[leaf]].Update(leaf);
    }
    // Every other slot into the empty tree t at once, in slot order.
    void Fill(int t, float spread) {
        std::vector<std::uint32_t> batch;
        // With 400 slots this puts 200 leaves in the tree; the odd slots stay free for Mutate to
        // insert later.
        for (std::uint32_t leaf = 0; leaf < m_in.size(); leaf += 2) {
            m_store.boxes[leaf] = RandomBox(spread);
            m_in[leaf] = t;
            batch.push_back(leaf);
        }
        // Keys in slot order, some equal: the tree's splits follow them.
        std::vector<std::uint64_t> keys;
        for (std::size_t i = 0; i < batch.size(); ++i) keys.push_back(i / 3);
        m_trees[t].Fill(batch.data(), keys.data(), batch.size());
    }

    void Mutate(float spread) {
        // Drawn once for the round: 0 to 2 make it remove the used leaves it picks, 3 to 7 move
        // them. Free slots are filled in either kind of round.
        const int op = m_rng.Range(0, 8);
        for (int n = m_rng.Range(1, 12); n > 0; --n) {
            const auto leaf = std::uint32_t(m_rng.Range(0, int(m_in.size())));
            if (m_in[leaf] < 0) {
                Insert(leaf, m_rng.Range(0, 2), RandomBox(spread));
            } else if (op < 3) {
                Remove(leaf);
            } else {
                // About a third of the moves jump to an unrelated box, the rest shift by at most
                // 0.1 per axis, so Update sees both far and near moves.
                m_store.boxes[leaf] = m_rng.Range(0, 3) == 0 ? RandomBox(spread) : Moved(m_store.boxes[leaf]);
                m_trees[m_in[leaf]].Update(leaf);
            }
        }
        if (op == 7) { // a whole tree moved together and a few of its leaves apart: refitted in one pass
            const glm::vec3 by{m_rng.Range(-1.0f, 1.0f), 0.3f, m_rng.Range(-1.0f, 1.0f)};
            // These boxes change without an Update each, so tree 0 is out of date from here until
            // Refit below and must not be queried in between.
            for (std::uint32_t leaf = 0; leaf < m_in.size(); ++leaf)
                if (m_in[leaf] == 0) {
                    Box& b = m_store.boxes[leaf];
                    b = m_rng.Range(0, 10) == 0 ? Moved(b) : Box{b.min + by, b.max + by};
                }
            m_trees[0].Refit();
        }
    }

    Box Moved(Box b) {
        const glm::vec3 by{m_rng.Range(-0.1f, 0.1f), m_rng.Range(-0.1f, 0.1f), m_rng.Range(-0.1f, 0.1f)};
        return {b.min + by, b.max + by};
    }

    // Every query of both trees against brute force.
    void Check(float spread) {
        // Structure comes before queries: a failed ASSERT returns from Check, so no query runs on
        // a tree already known to be broken.
        for (int t = 0; t < 2; ++t) {
            ASSERT_TRUE(m_trees[t].Valid()) << "tree " << t;
            ASSERT_LE(m_trees[t].Depth(), DepthBound(m_trees[t].LeafCount()));
        }
        for (int q = 0; q < 8; ++q) {
            const Box box = RandomBox(spread);
            for (int t = 0; t < 2; ++t) {
                Leaves found, expected;
                // insert gives false for a leaf reported twice, which comparing the finished sets
                // would not show.
                m_trees[t].Query(box, [&](std::uint32_t leaf) { EXPECT_TRUE(found.insert(leaf).second); });
                for (std::uint32_t leaf : InTree(t))
                    if (eng::detail::Overlap(m_store.boxes[leaf], box)) expected.insert(leaf);
                ASSERT_EQ(found, expected) << "box query, tree " << t;
            }
            glm::vec3 dir{m_rng.Range(-1.0f, 1.0f), m_rng.Range(-1.0f, 1.0f), m_rng.Range(-1.0f, 1.0f)};
            // q = 0 and 6 zero the x component, q = 3 zeroes y.
            if (q % 3 == 0) dir[q % 2] = 0.0f; // rays along a plane of the axes
            const RaySegment ray({m_rng.Range(-spread, spread), m_rng.Range(-spread, spread), -spread},
                                 glm::normalize(dir), m_rng.Range(0.5f, 4.0f * spread));
            for (int t = 0; t < 2; ++t) {
                Leaves found, expected;
                m_trees[t].Ray(ray, [&](std::uint32_t leaf) { EXPECT_TRUE(found.insert(leaf).second); });
                // The expected set uses the same Meets test leaf by leaf, so this checks the
                // tree's pruning. Meets itself is checked in SegmentMeetsBoxesItCrossesOrEndsIn.
                for (std::uint32_t leaf : InTree(t))
                    if (eng::detail::Meets(m_store.boxes[leaf], ray)) expected.insert(leaf);
                ASSERT_EQ(found, expected) << "ray query, tree " << t;
            }
        }
        for (int t = 0; t < 2; ++t) {
            PairSet found;
            m_trees[t].Pairs([&](std::uint32_t a, std::uint32_t b) {
                EXPECT_NE(a, b);
                EXPECT_TRUE(found.insert(Ordered(a, b)).second) << "pair given twice";
            });
            // Passing the same set twice visits (x, y) and (y, x); Ordered folds them into one
            // entry.
            ASSERT_EQ(found, BrutePairs(InTree(t), InTree(t))) << "pairs within tree " << t;
        }
        PairSet across;
        // Pairs here stay unordered by number: the first leaf has to come from the tree the call
        // is made on, the second from the argument.
        m_trees[0].Pairs(m_trees[1], [&](std::uint32_t a, std::uint32_t b) {
            EXPECT_EQ(m_in[a], 0);
            EXPECT_EQ(m_in[b], 1);
            EXPECT_TRUE(across.insert({a, b}).second);
        });
        PairSet expected;
        for (std::uint32_t a : InTree(0))
            for (std::uint32_t b : InTree(1))
                if (eng::detail::Overlap(m_store.boxes[a], m_store.boxes[b])) expected.insert({a, b});
        ASSERT_EQ(across, expected) << "pairs across the trees";
    }

    // Reads m_in and not the tree, so a leaf the tree lost still shows up in the expected results.
    Leaves InTree(int t) const {
        Leaves out;
        for (std::uint32_t leaf = 0; leaf < m_in.size(); ++leaf)
            if (m_in[leaf] == t) out.insert(leaf);
        return out;
    }

    PairSet BrutePairs(const Leaves& a, const Leaves& b) const {
        PairSet out;
        for (std::uint32_t x : a)
            for (std::uint32_t y : b)
                if (x != y && eng::detail::Overlap(m_store.boxes[x], m_store.boxes[y])) out.insert(Ordered(x, y));
        return out;
    }

    // For queries and checks. Inserting or removing through it would leave m_in out of step with
    // the tree.
    Tree& operator[](int t) { return m_trees[t]; }

private:
    eng::Random m_rng;
    Store m_store;
    std::vector<int> m_in; // the tree each leaf is in, -1 for none
    // Both trees keep the address of this object's m_store, so a copied TreeWorld would have trees
    // that read the source's boxes.
    Tree m_trees[2] = {Tree(StoreLeaves{&m_store}), Tree(StoreLeaves{&m_store})};
};

TEST(BoundsTree, RandomInsertsRemovesAndMovesMatchBruteForce) {
    for (std::uint64_t seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TreeWorld world(seed, 400);
        if (seed == 2) world.Fill(0, 2.0f); // a tree made at once takes the same changes
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            world.Mutate(2.0f);
            world.Check(2.0f);
            // An ASSERT inside Check leaves just that function; this stops the remaining steps.
            if (HasFatalFailure()) return;
        }
        // A picked free slot is filled, while a picked used one is emptied in 3 of 8 rounds, so
        // about 8/11 of the 400 slots end up in use, near 145 per tree.
        EXPECT_GT(world[0].LeafCount(), 100u) << "the scenario should fill the trees";
    }
}

TEST(BoundsTree, EmptiedTreeAndSingleLeafAnswerQueries) {
    TreeWorld world(3, 4);
    const Box unit{glm::vec3(0), glm::vec3(1)};
    int visits = 0;
    // Takes one leaf or two, so the same counter serves Query, Ray and both forms of Pairs. It
    // runs on through the test without a reset.
    auto count = [&](auto...) { ++visits; };
    world[0].Query(unit, count);
    world[0].Ray(RaySegment(glm::vec3(-1, 0.5f, 0.5f), glm::vec3(1, 0, 0), 5.0f), count);
    world[0].Pairs(count);
    world[0].Pairs(world[1], count);
    EXPECT_EQ(visits, 0);

    world.Insert(2, 0, unit);
    world.Insert(3, 1, {glm::vec3(0.5f), glm::vec3(2)});
    world[0].Pairs(count);
    EXPECT_EQ(visits, 0) << "a leaf never pairs with itself";
    world[0].Pairs(world[1], count);
    world[0].Query({glm::vec3(1), glm::vec3(3)}, count); // touching corners count
    // One visit from the pair across the trees, one from the box that meets the unit box at the
    // corner (1, 1, 1).
    EXPECT_EQ(visits, 2);
    // Takes out the last leaf, so the tree has to return to its empty state and accept new leaves
    // after it.
    world.Remove(2);
    EXPECT_EQ(world[0].LeafCount(), 0u);
    EXPECT_TRUE(world[0].Valid());
    world.Insert(2, 0, unit);
    // The same box as leaf 2, so no split by position can tell the two apart.
    world.Insert(1, 0, unit);
    EXPECT_TRUE(world[0].Valid());
    world.Check(1.0f);
    // Two leaves, one moving away and inside again: the tree's boxes follow.
    world.Move(1, {glm::vec3(5), glm::vec3(6)});
    EXPECT_TRUE(world[0].Valid());
    world.Check(1.0f);
    world.Move(1, {glm::vec3(0.2f), glm::vec3(0.4f)});
    EXPECT_TRUE(world[0].Valid());
    world.Check(1.0f);
}

// A model's vertices arrive in mesh order, each next to the one before: the
// tree must not pile them into a chain, however many there are and whichever
// of them leave again.
TEST(BoundsTree, DepthStaysLogarithmicForLeavesInSpatialOrder) {
    // 4096 leaves: DepthBound gives 2 * 12 + 2 = 26, where a chain would be thousands deep.
    constexpr std::uint32_t kSide = 64, kCount = kSide * kSide;
    Store store;
    store.parents.resize(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        const glm::vec3 c{float(i % kSide), float(i / kSide), 0.0f};
        // Centres are 1 apart and half extents 0.3, so no two boxes overlap.
        store.boxes.push_back({c - glm::vec3(0.3f), c + glm::vec3(0.3f)});
    }
    Tree grid{StoreLeaves{&store}};
    for (std::uint32_t i = 0; i < kCount; ++i) grid.Insert(i);
    EXPECT_TRUE(grid.Valid());
    EXPECT_LE(grid.Depth(), DepthBound(kCount));
    std::vector<std::uint32_t> order(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) order[i] = i;
    // The second tree needs its own store, as both trees would otherwise write the same parent
    // slots.
    Store copy = store;
    Tree filled{StoreLeaves{&copy}};
    std::vector<std::uint64_t> keys(order.begin(), order.end());
    filled.Fill(order.data(), keys.data(), kCount);
    EXPECT_TRUE(filled.Valid());
    EXPECT_LE(filled.Depth(), DepthBound(kCount));
    // Even numbers are the even columns of the grid, so 2048 leaves remain and the bound drops to
    // 24.
    for (std::uint32_t i = 0; i < kCount; i += 2) grid.Remove(i);
    EXPECT_TRUE(grid.Valid());
    EXPECT_LE(grid.Depth(), DepthBound(kCount / 2));

    // Along one line, with every box the same.
    Store row;
    row.parents.resize(kCount);
    row.boxes.assign(kCount, {glm::vec3(0), glm::vec3(1)});
    // The first half becomes a row of unit boxes along X; the second half keeps one identical box,
    // which no split can separate.
    for (std::uint32_t i = 0; i < kCount / 2; ++i)
        row.boxes[i] = {glm::vec3(float(i), 0, 0), glm::vec3(float(i) + 1, 1, 1)};
    Tree line{StoreLeaves{&row}};
    for (std::uint32_t i = 0; i < kCount; ++i) line.Insert(i);
    EXPECT_TRUE(line.Valid());
    EXPECT_LE(line.Depth(), DepthBound(kCount));
    int found = 0;
    line.Query({glm::vec3(0.2f, 0, 0), glm::vec3(0.8f, 1, 1)}, [&](std::uint32_t leaf) {
        EXPECT_TRUE(leaf == 0 || leaf >= kCount / 2) << leaf;
        ++found;
    });
    // The query spans x from 0.2 to 0.8, so of the row it meets box 0 alone, plus the 2048
    // identical boxes: 2049.
    EXPECT_EQ(found, 1 + int(kCount / 2));
}

// Calls Meets directly, with no tree. In the second case the segment ends at x = -0.01, just
// before the face at 0; in the last it is already below the box and heads further down.
TEST(BoundsTree, SegmentMeetsBoxesItCrossesOrEndsIn) {
    const Box unit{glm::vec3(0), glm::vec3(1)};
    struct Case {
        glm::vec3 origin, dir;
        float length;
        bool meets;
    };
    const Case cases[] = {
        {{-1, 0.5f, 0.5f}, {1, 0, 0}, 5.0f, true},   // along an axis through it
        {{-1, 0.5f, 0.5f}, {1, 0, 0}, 0.99f, false}, // ends short of it
        {{-1, 0.5f, 0.5f}, {-1, 0, 0}, 5.0f, false}, // points away
        {{0.5f, 0.5f, 0.5f}, {0, 1, 0}, 0.1f, true}, // starts inside
        {{-1, 1.0f, 0.5f}, {1, 0, 0}, 5.0f, true},   // along a face
        {{-1, 1.01f, 0.5f}, {1, 0, 0}, 5.0f, false}, // just above it
        {{-1, -1, 0.5f}, {0.7071f, 0.7071f, 0}, 2.0f, true}, {{-1, -0.2f, 0.5f}, {0.7071f, -0.7071f, 0}, 5.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::detail::Meets(unit, RaySegment(c.origin, c.dir, c.length)), c.meets)
            << c.origin.x << " " << c.origin.y << " dir " << c.dir.x << " " << c.dir.y << " length " << c.length;
}

} // namespace
