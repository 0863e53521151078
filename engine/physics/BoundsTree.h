#pragma once
// Internal to engine/physics: a dynamic bounding-volume tree whose leaves are
// the caller's own records. A leaf is an index below 2^31; the caller keeps
// its box (Leaves::Bounds) and the link to its parent node (the std::uint32_t
// that Leaves::Parent hands out), so a leaf costs the tree nothing but its
// share of the inner nodes: one per leaf, 40 bytes each, in one pool linked
// by index. A leaf goes in beside the node where it grows the tree's surface
// least; every node on the way back up swaps a child with a grandchild where
// that shrinks the tree's surface, and is rotated when one of its sides has
// grown too much taller than the other, so that the tree stays within a few
// times log2(n) levels whatever the order leaves come and go in (a model's
// vertices arrive in mesh order, neighbours one after another).
#include <glm/common.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace eng::detail {

struct Box {
    glm::vec3 min, max;
};

// All six comparisons made, for one branch on the outcome instead of six:
// a tree walk's tests are hard to foresee.
inline bool Overlap(const Box& a, const Box& b) {
    return (a.min.x <= b.max.x) & (a.max.x >= b.min.x) & (a.min.y <= b.max.y) & (a.max.y >= b.min.y) &
           (a.min.z <= b.max.z) & (a.max.z >= b.min.z);
}

inline Box Union(const Box& a, const Box& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

inline bool Contains(const Box& outer, const Box& inner) {
    return (outer.min.x <= inner.min.x) & (outer.min.y <= inner.min.y) & (outer.min.z <= inner.min.z) &
           (inner.max.x <= outer.max.x) & (inner.max.y <= outer.max.y) & (inner.max.z <= outer.max.z);
}

// Half the box's surface: what a node costs the queries that pass through its parent.
inline float HalfArea(const Box& b) {
    const glm::vec3 d = b.max - b.min;
    return d.x * d.y + d.y * d.z + d.z * d.x;
}

// A segment origin + t * dir, 0 <= t <= length; `inverse` is 1 / dir on
// every axis where dir is not zero.
struct RaySegment {
    glm::vec3 origin, dir, inverse;
    float length;

    RaySegment(glm::vec3 o, glm::vec3 d, float l) : origin(o), dir(d), inverse(0), length(l) {
        for (int i = 0; i < 3; ++i)
            if (d[i] != 0.0f) inverse[i] = 1.0f / d[i];
    }
};

inline bool Meets(const Box& b, const RaySegment& ray) {
    float enter = 0.0f, exit = ray.length;
    for (int i = 0; i < 3; ++i) {
        if (ray.dir[i] == 0.0f) {
            if (ray.origin[i] < b.min[i] || ray.origin[i] > b.max[i]) return false;
            continue;
        }
        float near = (b.min[i] - ray.origin[i]) * ray.inverse[i];
        float far = (b.max[i] - ray.origin[i]) * ray.inverse[i];
        if (near > far) std::swap(near, far);
        enter = std::max(enter, near);
        exit = std::min(exit, far);
        if (enter > exit) return false;
    }
    return true;
}

// A stack that lives on the call's own stack up to N entries (always, for a
// tree's walks: a balanced tree of 2^31 leaves is under 50 levels deep).
template <class T, std::size_t N>
class SmallStack {
public:
    bool empty() const { return m_size == 0; }
    void push(T t) {
        if (m_size < N)
            m_inline[m_size] = t;
        else
            m_more.push_back(t);
        ++m_size;
    }
    T pop() {
        --m_size;
        if (m_size < N) return m_inline[m_size];
        const T t = m_more.back();
        m_more.pop_back();
        return t;
    }

private:
    std::array<T, N> m_inline;
    std::vector<T> m_more;
    std::size_t m_size = 0;
};

// Leaves: `Box Bounds(std::uint32_t leaf) const` gives a leaf's box, and
// `std::uint32_t& Parent(std::uint32_t leaf) const` the leaf's parent link,
// which the tree alone writes while the leaf is in it.
template <class Leaves>
class BoundsTree {
public:
    static constexpr std::uint32_t kNone = ~0u; // no node: the root's parent, an empty tree's root

    explicit BoundsTree(Leaves leaves = Leaves()) : m_leaves(leaves) {}

    std::size_t LeafCount() const { return m_leafCount; }
    // Levels below the root: 0 for one leaf or none.
    std::uint32_t Depth() const { return m_root == kNone ? 0 : HeightOf(m_root); }

    void Insert(std::uint32_t leaf) {
        const std::uint32_t ref = leaf | kLeaf;
        ++m_leafCount;
        if (m_root == kNone) {
            m_root = ref;
            m_leaves.Parent(leaf) = kNone;
            return;
        }
        const Box box = m_leaves.Bounds(leaf);
        // Down to the node that gets the leaf as its sibling: at each node,
        // stop when pairing the leaf with the node itself costs less than
        // going on into the cheaper child. Every node passed grows to take
        // the leaf, which the children's costs carry as `inherited`.
        std::uint32_t at = m_root;
        while (!(at & kLeaf)) {
            const Node& n = NodeAt(at);
            const float joined = HalfArea(Union(n.box, box));
            const float here = 2.0f * joined;
            const float inherited = 2.0f * (joined - HalfArea(n.box));
            float cost[2];
            for (int i = 0; i < 2; ++i) {
                const Box childBox = BoxOf(n.child[i]);
                const float grown = HalfArea(Union(childBox, box));
                cost[i] = inherited + ((n.child[i] & kLeaf) ? grown : grown - HalfArea(childBox));
            }
            if (here < cost[0] && here < cost[1]) break;
            at = cost[0] <= cost[1] ? n.child[0] : n.child[1];
        }
        const std::uint32_t oldParent = ParentOf(at);
        const std::uint32_t joint = NewNode();
        Node& j = NodeAt(joint);
        j.parent = oldParent;
        j.child[0] = at;
        j.child[1] = ref;
        j.height = HeightOf(at) + 1;
        j.box = Union(BoxOf(at), box);
        SetParent(at, joint);
        SetParent(ref, joint);
        if (oldParent == kNone)
            m_root = joint;
        else
            ReplaceChild(oldParent, at, joint);
        FixUpwards(joint);
    }

    // Puts `count` leaves into an empty tree at once, sorted by `keys` along
    // a space-filling curve (Morton codes): runs of them split where their
    // keys' highest differing bit turns, which follows the curve's own grid,
    // then two passes of the rotations that shrink the tree's surface (and
    // keep it balanced) over every node, children first. The tree comes out
    // better for queries than inserting them one by one, in a fraction of the time.
    void Fill(const std::uint32_t* leaves, const std::uint64_t* keys, std::size_t count) {
        if (count == 0) return;
        m_leafCount = count;
        m_root = FillBelow(leaves, keys, count, kNone);
        for (int pass = 0; pass < 2; ++pass)
            if (!(m_root & kLeaf)) ImproveBelow(m_root);
    }

    void Remove(std::uint32_t leaf) {
        const std::uint32_t ref = leaf | kLeaf;
        --m_leafCount;
        if (m_root == ref) {
            m_root = kNone;
            m_chunks.clear(); // the pool goes with the last leaf
            m_nodeCount = 0;
            m_free = kNone;
            return;
        }
        const std::uint32_t parent = m_leaves.Parent(leaf);
        const Node& p = NodeAt(parent);
        const std::uint32_t sibling = p.child[0] == ref ? p.child[1] : p.child[0];
        const std::uint32_t grandparent = p.parent;
        FreeNode(parent);
        SetParent(sibling, grandparent);
        if (grandparent == kNone) {
            m_root = sibling;
        } else {
            ReplaceChild(grandparent, parent, sibling);
            FixUpwards(grandparent);
        }
    }

    // After one leaf's box changed. A leaf still inside its parent's box
    // (a hand moved a little), or in a tree of two that has one shape only,
    // stays where it is, and the boxes above it shrink to fit; one that left
    // it is inserted anew where it is now.
    void Update(std::uint32_t leaf) {
        const std::uint32_t parent = m_leaves.Parent(leaf);
        if (parent != kNone && (m_leafCount <= 2 || Contains(NodeAt(parent).box, m_leaves.Bounds(leaf)))) {
            for (std::uint32_t at = parent; at != kNone;) {
                Node& n = NodeAt(at);
                const Box box = Union(BoxOf(n.child[0]), BoxOf(n.child[1]));
                if (box.min == n.box.min && box.max == n.box.max) return;
                n.box = box;
                at = n.parent;
            }
            return;
        }
        Remove(leaf);
        Insert(leaf);
    }

    // After many leaves' boxes changed: every inner box made anew from its
    // children, in one pass. The tree keeps its shape.
    void Refit() {
        if (m_root != kNone && !(m_root & kLeaf)) RefitBelow(m_root);
    }

    // visit(leaf) for every leaf whose box overlaps `box`.
    template <class Visit>
    void Query(const Box& box, Visit&& visit) const {
        Walk([&](const Box& b) { return Overlap(b, box); }, visit);
    }

    // visit(leaf) for every leaf whose box the segment meets.
    template <class Visit>
    void Ray(const RaySegment& ray, Visit&& visit) const {
        Walk([&](const Box& b) { return Meets(b, ray); }, visit);
    }

    // visit(a, b) once for every pair of different leaves whose boxes overlap.
    template <class Visit>
    void Pairs(Visit&& visit) const {
        if (m_root == kNone || (m_root & kLeaf)) return;
        PairStack stack;
        stack.push({m_root, m_root});
        PairsFrom(*this, stack, visit);
    }

    // visit(leaf here, leaf there) for every pair with overlapping boxes.
    template <class Visit>
    void Pairs(const BoundsTree& other, Visit&& visit) const {
        if (m_root == kNone || other.m_root == kNone) return;
        PairStack stack;
        Meet(m_root, BoxOf(m_root), other.m_root, other.BoxOf(other.m_root), stack, visit);
        PairsFrom(other, stack, visit);
    }

    // Whether every link, box and height is as the tree keeps them, and
    // every node balanced (for tests).
    bool Valid() const {
        if (m_root == kNone) return m_leafCount == 0;
        std::size_t leaves = 0;
        return ValidBelow(m_root, kNone, leaves) && leaves == m_leafCount;
    }

private:
    static constexpr std::uint32_t kLeaf = 1u << 31; // set in a reference to a leaf
    static constexpr std::uint32_t kChunkBits = 9;   // nodes come in chunks of 512, which never move
    // Levels one side of a node may stand taller than the other. Balancing by
    // height alone (at most one) pairs leaves blind to where they are and
    // costs queries twice what a tree shaped by surface costs; at six, the
    // rotations by surface keep the depth near 1.5 log2(n) in practice, and
    // it can never pass about 3 log2(n).
    static constexpr int kMaxLean = 6;

    struct Node {
        Box box;
        std::uint32_t parent; // kNone at the root; the next free node while free
        std::uint32_t child[2];
        std::uint32_t height; // levels below it, leaves having none
    };
    static_assert(sizeof(Node) == 40);

    using PairStack = SmallStack<std::pair<std::uint32_t, std::uint32_t>, 128>;

    Node& NodeAt(std::uint32_t i) { return m_chunks[i >> kChunkBits][i & ((1u << kChunkBits) - 1)]; }
    const Node& NodeAt(std::uint32_t i) const { return m_chunks[i >> kChunkBits][i & ((1u << kChunkBits) - 1)]; }

    Box BoxOf(std::uint32_t ref) const { return (ref & kLeaf) ? m_leaves.Bounds(ref & ~kLeaf) : NodeAt(ref).box; }
    std::uint32_t HeightOf(std::uint32_t ref) const { return (ref & kLeaf) ? 0 : NodeAt(ref).height; }
    std::uint32_t ParentOf(std::uint32_t ref) const {
        return (ref & kLeaf) ? m_leaves.Parent(ref & ~kLeaf) : NodeAt(ref).parent;
    }
    void SetParent(std::uint32_t ref, std::uint32_t parent) {
        if (ref & kLeaf)
            m_leaves.Parent(ref & ~kLeaf) = parent;
        else
            NodeAt(ref).parent = parent;
    }
    void ReplaceChild(std::uint32_t node, std::uint32_t from, std::uint32_t to) {
        Node& n = NodeAt(node);
        n.child[n.child[0] == from ? 0 : 1] = to;
    }

    std::uint32_t NewNode() {
        if (m_free != kNone) {
            const std::uint32_t i = m_free;
            m_free = NodeAt(i).parent;
            return i;
        }
        if ((m_nodeCount >> kChunkBits) == m_chunks.size())
            m_chunks.push_back(std::make_unique_for_overwrite<Node[]>(std::size_t(1) << kChunkBits));
        return m_nodeCount++;
    }

    void FreeNode(std::uint32_t i) {
        NodeAt(i).parent = m_free;
        m_free = i;
    }

    // Rebalances, improves and refits `at` and the nodes above it, up to the
    // first that comes out with the box and height it had: what is above
    // that sees no change. `at` itself is new or has a new child.
    void FixUpwards(std::uint32_t at) {
        for (bool first = true; at != kNone; first = false) {
            const Box oldBox = NodeAt(at).box;
            const std::uint32_t oldHeight = NodeAt(at).height;
            at = Balance(at);
            Rotate(at);
            Node& n = NodeAt(at);
            n.height = 1 + std::max(HeightOf(n.child[0]), HeightOf(n.child[1]));
            n.box = Union(BoxOf(n.child[0]), BoxOf(n.child[1]));
            if (!first && n.height == oldHeight && n.box.min == oldBox.min && n.box.max == oldBox.max) return;
            at = n.parent;
        }
    }

    // When one child c of `a` is more than kMaxLean levels taller than the other, c
    // takes a's place, keeping the taller of its own children and handing
    // the other to a. Children have no order, so this one rotation mends
    // both the straight and the zigzag case. Returns the node now in a's
    // place. Its children below are balanced already.
    std::uint32_t Balance(std::uint32_t a) {
        Node& na = NodeAt(a);
        const int lean = int(HeightOf(na.child[1])) - int(HeightOf(na.child[0]));
        if (std::abs(lean) <= kMaxLean) return a;
        const int side = lean > 0 ? 1 : 0;
        const std::uint32_t c = na.child[side], b = na.child[1 - side];
        Node& nc = NodeAt(c);
        const std::uint32_t f = nc.child[0], g = nc.child[1];
        const bool fTaller = HeightOf(f) > HeightOf(g);
        const std::uint32_t keep = fTaller ? f : g, give = fTaller ? g : f;
        nc.parent = na.parent;
        na.parent = c;
        if (nc.parent == kNone)
            m_root = c;
        else
            ReplaceChild(nc.parent, a, c);
        nc.child[0] = a;
        nc.child[1] = keep;
        na.child[side] = give;
        SetParent(give, a);
        na.box = Union(BoxOf(b), BoxOf(give));
        na.height = 1 + std::max(HeightOf(b), HeightOf(give));
        nc.box = Union(na.box, BoxOf(keep));
        nc.height = 1 + std::max(na.height, HeightOf(keep));
        // A leaf paired with a tall subtree (where it costs least) leaves a
        // leaning by more than two, and a by one or more after the rotation:
        // a is mended below, which leaves c balanced.
        if (Lean(b, give) > kMaxLean) {
            Balance(a);
            nc.box = Union(BoxOf(nc.child[0]), BoxOf(nc.child[1]));
            nc.height = 1 + std::max(HeightOf(nc.child[0]), HeightOf(nc.child[1]));
        }
        return c;
    }

    int Lean(std::uint32_t x, std::uint32_t y) const { return std::abs(int(HeightOf(x)) - int(HeightOf(y))); }

    // Swaps a child of `a` with a grandchild on its other side where that
    // shrinks the child's box most, as long as no node leans more than
    // kMaxLean: the tree's surface, which every query pays for, shrinks as
    // leaves come and go, where balancing by height alone would pair them
    // blind to where they are.
    void Rotate(std::uint32_t a) {
        Node& na = NodeAt(a);
        float bestGain = 0.0f;
        int bestSide = -1, bestUp = 0;
        for (int side = 0; side < 2; ++side) {
            const std::uint32_t c = na.child[side], b = na.child[1 - side];
            if (c & kLeaf) continue;
            const Node& nc = NodeAt(c);
            const float area = HalfArea(nc.box);
            const Box boxB = BoxOf(b);
            for (int up = 0; up < 2; ++up) {
                const std::uint32_t raised = nc.child[up], stays = nc.child[1 - up];
                const float gain = area - HalfArea(Union(boxB, BoxOf(stays)));
                if (!(gain > bestGain) || Lean(b, stays) > kMaxLean) continue;
                const int lowered = 1 + int(std::max(HeightOf(b), HeightOf(stays)));
                if (std::abs(int(HeightOf(raised)) - lowered) > kMaxLean) continue;
                bestGain = gain;
                bestSide = side;
                bestUp = up;
            }
        }
        if (bestSide < 0) return;
        const std::uint32_t c = na.child[bestSide], b = na.child[1 - bestSide];
        Node& nc = NodeAt(c);
        const std::uint32_t raised = nc.child[bestUp], stays = nc.child[1 - bestUp];
        na.child[1 - bestSide] = raised;
        SetParent(raised, a);
        nc.child[bestUp] = b;
        SetParent(b, c);
        nc.box = Union(BoxOf(b), BoxOf(stays));
        nc.height = 1 + std::max(HeightOf(b), HeightOf(stays));
    }

    std::uint32_t FillBelow(const std::uint32_t* leaves, const std::uint64_t* keys, std::size_t count,
                            std::uint32_t parent) {
        if (count == 1) {
            m_leaves.Parent(leaves[0]) = parent;
            return leaves[0] | kLeaf;
        }
        const std::uint32_t node = NewNode();
        // Where the highest bit in which the run's keys differ turns to 1:
        // each side is then a cell of the curve's own grid. Equal keys split in half.
        std::size_t half = count / 2;
        if (keys[0] != keys[count - 1]) {
            const std::uint64_t bit = std::uint64_t(1) << (63 - std::countl_zero(keys[0] ^ keys[count - 1]));
            half = std::size_t(std::partition_point(keys, keys + count, [&](std::uint64_t k) { return !(k & bit); }) -
                               keys);
        }
        const std::uint32_t first = FillBelow(leaves, keys, half, node);
        const std::uint32_t second = FillBelow(leaves + half, keys + half, count - half, node);
        Node& n = NodeAt(node);
        n.parent = parent;
        n.child[0] = first;
        n.child[1] = second;
        n.height = 1 + std::max(HeightOf(first), HeightOf(second));
        n.box = Union(BoxOf(first), BoxOf(second));
        return node;
    }

    void ImproveBelow(std::uint32_t node) {
        for (int i = 0; i < 2; ++i) {
            const std::uint32_t child = NodeAt(node).child[i];
            if (!(child & kLeaf)) ImproveBelow(child);
        }
        node = Balance(node); // the rotations below may have changed the heights under it
        Rotate(node);
        Node& n = NodeAt(node);
        n.height = 1 + std::max(HeightOf(n.child[0]), HeightOf(n.child[1]));
    }

    Box RefitBelow(std::uint32_t ref) {
        if (ref & kLeaf) return m_leaves.Bounds(ref & ~kLeaf);
        Node& n = NodeAt(ref);
        n.box = Union(RefitBelow(n.child[0]), RefitBelow(n.child[1]));
        return n.box;
    }

    template <class Test, class Visit>
    void Walk(Test&& test, Visit& visit) const {
        if (m_root == kNone) return;
        if (m_root & kLeaf) {
            if (test(m_leaves.Bounds(m_root & ~kLeaf))) visit(m_root & ~kLeaf);
            return;
        }
        SmallStack<std::uint32_t, 128> stack;
        stack.push(m_root);
        while (!stack.empty()) {
            const Node& n = NodeAt(stack.pop());
            if (!test(n.box)) continue;
            for (const std::uint32_t child : n.child) {
                if (!(child & kLeaf))
                    stack.push(child);
                else if (test(m_leaves.Bounds(child & ~kLeaf)))
                    visit(child & ~kLeaf);
            }
        }
    }

    // Two subtrees (here, there) whose boxes overlap: two leaves are visited,
    // other pairs go on the stack.
    template <class Visit>
    static void Meet(std::uint32_t a, const Box& boxA, std::uint32_t b, const Box& boxB, PairStack& stack,
                     Visit& visit) {
        if (!Overlap(boxA, boxB)) return;
        if ((a & kLeaf) && (b & kLeaf))
            visit(a & ~kLeaf, b & ~kLeaf);
        else
            stack.push({a, b});
    }

    // Pairs of subtrees (here, there) taken from `stack`, whose boxes
    // overlap, or an inner node of this tree paired with itself, which
    // stands for the pairs within it.
    template <class Visit>
    void PairsFrom(const BoundsTree& other, PairStack& stack, Visit& visit) const {
        while (!stack.empty()) {
            const auto [a, b] = stack.pop();
            if (&other == this && a == b) {
                const Node& n = NodeAt(a);
                for (const std::uint32_t child : n.child)
                    if (!(child & kLeaf)) stack.push({child, child});
                Meet(n.child[0], BoxOf(n.child[0]), n.child[1], BoxOf(n.child[1]), stack, visit);
                continue;
            }
            // Not two leaves: the taller side is opened.
            if ((b & kLeaf) || (!(a & kLeaf) && NodeAt(a).height >= other.NodeAt(b).height)) {
                const Node& n = NodeAt(a);
                const Box boxB = other.BoxOf(b);
                for (const std::uint32_t child : n.child) Meet(child, BoxOf(child), b, boxB, stack, visit);
            } else {
                const Node& n = other.NodeAt(b);
                const Box boxA = BoxOf(a);
                for (const std::uint32_t child : n.child) Meet(a, boxA, child, other.BoxOf(child), stack, visit);
            }
        }
    }

    bool ValidBelow(std::uint32_t ref, std::uint32_t parent, std::size_t& leaves) const {
        if (ParentOf(ref) != parent) return false;
        if (ref & kLeaf) {
            ++leaves;
            return true;
        }
        const Node& n = NodeAt(ref);
        if (!ValidBelow(n.child[0], ref, leaves) || !ValidBelow(n.child[1], ref, leaves)) return false;
        const std::uint32_t h0 = HeightOf(n.child[0]), h1 = HeightOf(n.child[1]);
        const Box joined = Union(BoxOf(n.child[0]), BoxOf(n.child[1]));
        return n.height == 1 + std::max(h0, h1) && Lean(n.child[0], n.child[1]) <= kMaxLean &&
               joined.min == n.box.min && joined.max == n.box.max;
    }

    Leaves m_leaves;
    std::vector<std::unique_ptr<Node[]>> m_chunks;
    std::uint32_t m_nodeCount = 0; // nodes ever taken from the chunks, free ones included
    std::uint32_t m_free = kNone;
    std::uint32_t m_root = kNone;
    std::size_t m_leafCount = 0;
};

} // namespace eng::detail
