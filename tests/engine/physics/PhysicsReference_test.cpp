// The event stream of a world of spheres that are added, moved, rescaled,
// relayered and removed at random, checked step by step against a brute-force
// overlap computation that applies the documented rules directly.
#include "engine/base/Random.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

using eng::TriggerEvent;
using eng::VolumeId;

// A test-side copy of one volume's state. Reference changes it together with the world, so
// overlaps can be computed without asking the world.
struct RefSphere {
    VolumeId id;
    glm::vec3 position, center, scale;
    glm::quat rotation;
    float radius;
    int layer;
    bool trigger;
    std::uint64_t user;

    // The offset is scaled, then rotated, then translated; swapping the first two would place it
    // elsewhere under a non-uniform scale.
    glm::vec3 WorldCenter() const { return position + rotation * (scale * center); }
    float WorldRadius() const {
        // Scales can be mirrored, so absolute values are compared: radius 0.2 with scale (-1.5,
        // 0.5, 1) gives 0.3.
        const glm::vec3 s = glm::abs(scale);
        return radius * std::max({s.x, s.y, s.z});
    }
};

using EventTuple =
    std::tuple<int, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint64_t, std::uint64_t>;

// The field order is the expected event order: leaves before enters, then by self index, then by
// other index. Expected sorts with it and Run compares with it, so reordering the fields changes
// what the test demands.
EventTuple Key(const TriggerEvent& e) {
    return {e.kind == TriggerEvent::Kind::Leave ? 0 : 1,
            e.self.index,
            e.other.index,
            e.other.generation,
            e.self.generation,
            e.selfUser,
            e.otherUser};
}

class Reference {
public:
    // `population` volumes are added before the first Step and the count stays
    // near it. With several hundred, Step takes its whole-tree path on the
    // first Step and whenever half the world moves at once.
    Reference(std::uint64_t seed, std::size_t population)
        : m_rng(seed), m_population(population), m_spread(std::cbrt(float(population) / 60.0f)) {}

    void Run(int steps) {
        while (m_live.size() < m_population) Add();
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            Mutate();
            std::vector<TriggerEvent> actual;
            m_world.Step(actual);
            // Must run once per step, because it consumes m_removalLeaves and moves m_pairs on to
            // the current state.
            const std::vector<TriggerEvent> expected = Expected();
            ASSERT_EQ(actual.size(), expected.size());
            for (std::size_t i = 0; i < actual.size(); ++i)
                ASSERT_EQ(Key(actual[i]), Key(expected[i])) << "event " << i;
            m_eventCount += actual.size();
        }
        // Guards against a run that passes because almost nothing touched: 300 steps need more
        // than 600 events.
        EXPECT_GT(m_eventCount, std::size_t(steps) * 2) << "the scenario should exercise many pairs";
    }

private:
    bool Collide(int a, int b) const { return m_collide[a][b]; }

    bool Overlap(const RefSphere& a, const RefSphere& b) const {
        if (!(a.trigger || b.trigger) || !Collide(a.layer, b.layer)) return false;
        return glm::distance(a.WorldCenter(), b.WorldCenter()) <=
               a.WorldRadius() + b.WorldRadius() + eng::PhysicsWorld::kTouchTolerance;
    }

    // Keeps every pair clear of the touching threshold, where float rounding could decide either way.
    bool Ambiguous(const RefSphere& s) const {
        // Layers are not consulted, since a later SetLayer or collision toggle can make a
        // currently ignored pair count.
        for (const auto& [index, other] : m_live) {
            if (index == s.id.index) continue;
            const float gap =
                glm::distance(s.WorldCenter(), other.WorldCenter()) - s.WorldRadius() - other.WorldRadius();
            if (std::abs(gap - eng::PhysicsWorld::kTouchTolerance) < 1e-5f) return true;
        }
        return false;
    }

    glm::vec3 RandomVec(float lo, float hi) { return {m_rng.Range(lo, hi), m_rng.Range(lo, hi), m_rng.Range(lo, hi)}; }

    glm::quat RandomRotation() {
        // The added Z keeps an all-zero draw from being normalized to NaN.
        return glm::angleAxis(m_rng.Range(0.0f, 6.2831f), glm::normalize(RandomVec(-1, 1) + glm::vec3(0, 0, 1e-3f)));
    }

    glm::vec3 RandomScale() {
        glm::vec3 s = RandomVec(0.5f, 1.5f);
        if (m_rng.Range(0, 4) == 0) s.x = -s.x;
        return s;
    }

    void Add() {
        RefSphere s;
        s.position = RandomVec(-m_spread, m_spread);
        s.center = RandomVec(-0.1f, 0.1f);
        s.rotation = RandomRotation();
        s.scale = m_rng.Range(0, 3) == 0 ? RandomScale() : glm::vec3(1);
        s.radius = m_rng.Range(0.05f, 0.3f);
        s.layer = m_rng.Range(0, 4);
        s.trigger = m_rng.Range(0, 5) != 0;
        s.user = ++m_nextUser;
        // This placeholder index equals no live one, so Ambiguous checks the candidate against
        // every live sphere.
        s.id = {~0u, 0};
        if (Ambiguous(s)) return;
        eng::VolumeDesc d;
        d.shape.radius = s.radius;
        d.shape.center = s.center;
        d.position = s.position;
        d.rotation = s.rotation;
        d.scale = s.scale;
        d.layer = s.layer;
        d.isTrigger = s.trigger;
        d.user = s.user;
        s.id = m_world.Add(d);
        ASSERT_TRUE(s.id);
        m_live[s.id.index] = s;
    }

    // Each partner of the removed volume gets one Leave, while the removed volume itself gets
    // none. With the pair {3, 7}, Remove(7) queues a Leave for 3; a following Remove(3) drops it
    // again, so neither hears anything.
    void Remove(std::uint32_t index) {
        const RefSphere& s = m_live.at(index);
        for (auto it = m_pairs.begin(); it != m_pairs.end();) {
            if (it->first == index || it->second == index) {
                const std::uint32_t partner = it->first == index ? it->second : it->first;
                m_removalLeaves.push_back(
                    {TriggerEvent::Kind::Leave, m_live.at(partner).id, s.id, m_live.at(partner).user, s.user});
                it = m_pairs.erase(it);
            } else {
                ++it;
            }
        }
        // s refers into m_live, so its last use has to come before the erase; the lambda below
        // works from index instead.
        m_world.Remove(s.id);
        m_live.erase(index);
        // A partner removed later in the same step gets nothing.
        std::erase_if(m_removalLeaves, [&](const TriggerEvent& e) { return e.self.index == index; });
    }

    // s is the live entry itself: up to ten candidate transforms are tried in place, and the world
    // is told only of an accepted one.
    void Move(RefSphere& s) {
        const RefSphere before = s;
        for (int attempt = 0; attempt < 10; ++attempt) {
            s.position =
                m_rng.Range(0, 6) == 0 ? RandomVec(-m_spread, m_spread) : before.position + RandomVec(-0.08f, 0.08f);
            if (m_rng.Range(0, 4) == 0) s.rotation = RandomRotation();
            if (m_rng.Range(0, 8) == 0) s.scale = RandomScale();
            if (!Ambiguous(s)) {
                m_world.SetTransform(s.id, s.position, s.rotation, s.scale);
                return;
            }
            // Without this, ten rejections in a row would leave the reference at a transform the
            // world never received.
            s = before;
        }
    }

    void Mutate() {
        // Range excludes its upper bound for integers, as the layer indices and the std::advance
        // calls need. So op runs from 0 to 9, and 6 to 9 bring only moves and refills.
        const int op = m_rng.Range(0, 10);
        if (m_live.size() < m_population * 5 / 6 || op == 0)
            for (int i = m_rng.Range(1, 6); i > 0; --i) Add();
        if (op == 1 || op == 2)
            for (int i = m_rng.Range(1, 4); i > 0 && !m_live.empty(); --i) {
                auto it = m_live.begin();
                std::advance(it, m_rng.Range(0, static_cast<int>(m_live.size())));
                Remove(it->first);
            }
        const int oneIn = op == 5 ? 2 : 4; // now and then half the world moves at once
        for (auto& [index, s] : m_live)
            if (m_rng.Range(0, oneIn) == 0) Move(s);
        if (op == 3) {
            auto it = m_live.begin();
            std::advance(it, m_rng.Range(0, static_cast<int>(m_live.size())));
            it->second.layer = m_rng.Range(0, 4);
            m_world.SetLayer(it->second.id, it->second.layer);
        }
        if (op == 4) {
            const int a = m_rng.Range(0, 4), b = m_rng.Range(0, 4);
            // Both halves change together, which keeps the matrix symmetric, so Overlap may take
            // its spheres in either order.
            m_collide[a][b] = m_collide[b][a] = !m_collide[a][b];
            m_world.SetLayerCollision(a, b, m_collide[a][b]);
        }
    }

    // Recomputes the overlapping pairs from scratch and compares them with those of the previous
    // step. m_live iterates in index order, so a pair is stored smaller index first and has the
    // same key in both sets.
    std::vector<TriggerEvent> Expected() {
        std::set<std::pair<std::uint32_t, std::uint32_t>> now;
        for (auto a = m_live.begin(); a != m_live.end(); ++a)
            for (auto b = std::next(a); b != m_live.end(); ++b)
                if (Overlap(a->second, b->second)) now.insert({a->first, b->first});
        std::vector<TriggerEvent> leaves = std::move(m_removalLeaves), enters;
        // A moved-from vector has unspecified contents, so it is emptied explicitly before the
        // next step collects into it.
        m_removalLeaves.clear();
        auto both = [&](std::vector<TriggerEvent>& out, TriggerEvent::Kind kind,
                        std::pair<std::uint32_t, std::uint32_t> p) {
            const RefSphere& a = m_live.at(p.first);
            const RefSphere& b = m_live.at(p.second);
            out.push_back({kind, a.id, b.id, a.user, b.user});
            out.push_back({kind, b.id, a.id, b.user, a.user});
        };
        // Remove has already erased the pairs of removed volumes, so both lookups in the lambda
        // succeed. It also means that a volume reusing an index within one step shows up as a new
        // Enter.
        for (const auto& p : m_pairs)
            if (!now.count(p)) both(leaves, TriggerEvent::Kind::Leave, p);
        for (const auto& p : now)
            if (!m_pairs.count(p)) both(enters, TriggerEvent::Kind::Enter, p);
        m_pairs = std::move(now);
        auto byKey = [](const TriggerEvent& a, const TriggerEvent& b) { return Key(a) < Key(b); };
        std::sort(leaves.begin(), leaves.end(), byKey);
        std::sort(enters.begin(), enters.end(), byKey);
        leaves.insert(leaves.end(), enters.begin(), enters.end());
        return leaves;
    }

    eng::Random m_rng;
    std::size_t m_population;
    // Half the side of the cube that positions are drawn from. It grows with the cube root of the
    // population to hold the density at 7.5 volumes per cubic unit: 1 for 60 volumes, about 2.15
    // for 600.
    float m_spread;
    eng::PhysicsWorld m_world;
    std::map<std::uint32_t, RefSphere> m_live;
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_pairs;
    std::vector<TriggerEvent> m_removalLeaves;
    // Every layer collides at the start, which has to match a newly built world. The size covers
    // the layers 0 to 3 that are drawn.
    bool m_collide[4][4] = {
        {true, true, true, true}, {true, true, true, true}, {true, true, true, true}, {true, true, true, true}};
    std::uint64_t m_nextUser = 0;
    std::size_t m_eventCount = 0;
};

// A failed ASSERT returns from Run only, so the remaining seeds still run, each with its own
// world.
TEST(PhysicsReference, SphereEventsMatchBruteForceOverManySteps) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Reference(seed, 60).Run(300);
    }
}

TEST(PhysicsReference, WholeWorldChangesMatchBruteForce) { Reference(4, 600).Run(40); }

} // namespace
