#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Log.h"
#include "engine/physics/BoundsTree.h"
#include "engine/physics/PhysicsVolume.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <unordered_map>

namespace eng {

using detail::IsFinite;
using detail::ToBt;
using detail::Volume;

namespace {

// Broadphase leaves are grown by the touch tolerance, so shapes that touch
// within it always have overlapping leaves.
constexpr float kLeafPad = PhysicsWorld::kTouchTolerance;

// With at least this many changed volumes, and a quarter of the world or more,
// Step finds candidate pairs with one pass over the broadphase tree instead of
// a query per changed volume.
constexpr std::size_t kBulkMinimum = 256;

// With at least this many moved volumes in a layer's tree, and an eighth of
// the tree or more, the tree is refitted in one pass instead of each leaf
// being reinserted.
constexpr std::size_t kRefitMinimum = 64;

// With at least this many added volumes for an empty layer tree, the tree is
// made from them at once instead of by one insertion each.
constexpr std::size_t kFillMinimum = 64;

// Work lists keep their room from step to step, up to this many entries.
constexpr std::size_t kKeptRoom = 4096;

// Empties a work list. One that has far more room than it last needed (the
// volumes of a puzzle's set-up, added long ago) gives it back, so that a
// still world holds none of it.
template <class T>
void ClearWork(std::vector<T>& list) {
    if (list.capacity() > kKeptRoom && list.size() * 8 < list.capacity())
        std::vector<T>().swap(list);
    else
        list.clear();
}

// Normalized rotation, or nothing when it is zero or not finite.
std::optional<glm::quat> CheckedRotation(glm::quat q) {
    if (!IsFinite(q)) return std::nullopt;
    const float len = glm::length(q);
    // Written as a negated greater-than so that a NaN length is refused as well as a tiny one;
    // dividing by either would spoil the stored rotation.
    if (!(len > 1e-6f)) return std::nullopt;
    return q / len;
}

// One key for a pair whichever side names it first: the lower slot goes in the high half, so (5,
// 3) and (3, 5) both give 3 << 32 | 5. Step relies on this to merge duplicates and to compare old
// pairs with new ones.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(a) << 32) | b;
}

// Strict ordering for std::sort. The kind is left out because Step sorts Leaves and Enters as
// separate ranges.
bool EventLess(const TriggerEvent& a, const TriggerEvent& b) {
    if (a.self.index != b.self.index) return a.self.index < b.self.index;
    if (a.other.index != b.other.index) return a.other.index < b.other.index;
    return a.other.generation < b.other.generation;
}

// Layers index arrays of kLayerCount entries and serve as shift counts on 32-bit masks, so a value
// that fails here must not reach either.
bool ValidLayer(int layer, const char* where) {
    if (layer >= 0 && layer < PhysicsWorld::kLayerCount) return true;
    Log::Error(std::string(where) + ": layer " + std::to_string(layer) + " is outside 0..31");
    return false;
}

// Cheap test ahead of the exact one. The pad is applied to one side of each comparison, so the
// allowed gap on an axis is one tolerance: a box ending at 1.0 and one starting at 1.00005 pass,
// one starting at 1.0002 does not.
bool BoundsTouch(const Volume& a, const Volume& b) {
    const glm::vec3 pad(PhysicsWorld::kTouchTolerance);
    return !glm::any(glm::lessThan(a.boundsMax + pad, b.boundsMin)) &&
           !glm::any(glm::lessThan(b.boundsMax + pad, a.boundsMin));
}

// The broadphase trees' leaves are the volume slots themselves: a leaf's box
// is the volume's tight bounds grown by the touch tolerance, worked out when
// the tree asks, and its parent link is kept in the volume.
struct VolumeLeaves {
    detail::ChunkedArray<Volume>* volumes = nullptr;

    detail::Box Bounds(std::uint32_t slot) const {
        const Volume& v = (*volumes)[slot];
        return {v.boundsMin - glm::vec3(kLeafPad), v.boundsMax + glm::vec3(kLeafPad)};
    }
    std::uint32_t& Parent(std::uint32_t slot) const { return (*volumes)[slot].treeParent; }
};
using Tree = detail::BoundsTree<VolumeLeaves>;

// Bullet's own aligned allocator pads every block by its alignment and a
// pointer, so that a 56-byte tree node (two a volume) takes an 88-byte block.
// Blocks from operator new are aligned enough for all Bullet asks of them
// (16 bytes), so they come from there unpadded; a larger alignment, which
// Bullet never asks for here, is served too and remembered for its free.
std::unordered_map<void*, std::size_t>& OverAligned() {
    static auto* blocks = new std::unordered_map<void*, std::size_t>();
    return *blocks;
}

void* BulletAllocate(std::size_t size, int alignment) {
    if (alignment <= int(__STDCPP_DEFAULT_NEW_ALIGNMENT__)) return ::operator new(size);
    void* p = ::operator new(size, std::align_val_t(std::size_t(alignment)));
    OverAligned().emplace(p, std::size_t(alignment));
    return p;
}

void BulletFree(void* p) {
    if (!p) return;
    auto& overAligned = OverAligned();
    if (!overAligned.empty()) {
        auto it = overAligned.find(p);
        if (it != overAligned.end()) {
            const std::align_val_t alignment{it->second};
            overAligned.erase(it);
            ::operator delete(p, alignment);
            return;
        }
    }
    ::operator delete(p);
}

// Set once, ahead of Bullet's first lasting allocation: before main, and at
// the latest when the first world is made (one made by a static object
// elsewhere may come first). Blocks are only ever freed by the allocator that
// made them: Bullet keeps nothing between calls until a world exists.
void InstallBulletAllocator() {
    static const bool installed = [] {
        btAlignedAllocSetCustomAligned(BulletAllocate, BulletFree);
        return true;
    }();
    (void)installed;
}
const bool g_bulletAllocatorSet = (InstallBulletAllocator(), true);

} // namespace

// Bullet serves as narrowphase only. The broadphase is our own bounding-volume
// tree per layer (BoundsTree.h), whose leaves are the volume slots with their
// exact boxes (grown by the touch tolerance only), so that a query visits only the layers that
// collide with the volume's own: a vertex among thousands that never touch
// each other sees only the few hands, and a large volume over the whole
// model (its grab volume) does not walk every vertex and line. Pairs are not
// cached: Step asks for the candidates of changed volumes and keeps the
// overlap state itself, in each volume's partner list, so still volumes cost
// nothing.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDispatcherInfo dispatchInfo;
    std::array<Tree, kLayerCount> trees;
    // Placed volumes moved since the last query, and how many on each layer.
    std::vector<std::uint32_t> movedLeaves; // may hold removed or repeated slots
    std::array<std::size_t, kLayerCount> movedPerTree{};
    std::uint32_t movedLayers = 0; // the layers with a count in movedPerTree
    // Scratch for the exact pair and ray tests, set up anew for each test; nothing in it carries
    // over.
    detail::StandIns standIns;

    detail::ChunkedArray<Volume> volumes;
    std::vector<std::uint32_t> freeSlots;
    // The extras of the volumes that have some, at Volume::extras - 1.
    std::vector<std::unique_ptr<detail::VolumeExtras>> extras;
    std::vector<std::uint32_t> freeExtras;
    std::vector<std::uint32_t> dirty;        // may hold removed or repeated slots; Step filters them
    std::vector<TriggerEvent> pendingLeaves; // from Remove, delivered at the next Step
    std::array<std::uint32_t, kLayerCount> collides;
    std::array<std::size_t, kLayerCount> layerVolumes{};
    std::uint32_t layersToRecheck = 0;
    std::vector<std::uint32_t> unplaced; // added, not yet in the broadphase tree; may hold removed slots
    std::size_t count = 0;

    // Scratch for Step, kept as members so their memory is reused; cleared before use.
    std::vector<std::uint32_t> changed;
    std::vector<std::uint64_t> before, after, diff;

    Impl() {
        collides.fill(~0u);
        for (Tree& tree : trees) tree = Tree(VolumeLeaves{&volumes});
    }

    // Brings the broadphase up to date before a query: moved leaves take
    // their new boxes and added volumes enter.
    void PlaceInTree() {
        RefitMoved();
        InsertUnplaced();
    }

    // Puts the volumes added since the last call into the broadphase trees.
    // The trees keep balanced in any order, but leaves inserted in spatial
    // order (a model's vertices, a line of objects) would have the top of a
    // tree shaped by the first few, all in one corner. The batch is sorted
    // along a Morton curve and inserted middle first, then the middles of
    // each half, and so on: the first leaves spread over the whole batch, so
    // that the top nodes divide its space evenly.
    void InsertUnplaced() {
        if (unplaced.empty()) return ClearWork(unplaced);
        struct Keyed {
            std::uint64_t key;
            std::uint32_t index;
        };
        std::vector<Keyed> batch;
        batch.reserve(unplaced.size());
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (std::uint32_t index : unplaced) {
            Volume& v = volumes[index];
            if (!v.alive || !v.unplaced) continue; // removed, or listed twice
            v.unplaced = false;
            lo = glm::min(lo, v.boundsMin + v.boundsMax);
            hi = glm::max(hi, v.boundsMin + v.boundsMax);
            batch.push_back({0, index});
        }
        ClearWork(unplaced);
        const glm::vec3 scale = float((1u << 21) - 1) / glm::max(hi - lo, glm::vec3(1e-30f));
        for (Keyed& k : batch) {
            const Volume& v = volumes[k.index];
            const glm::uvec3 q((v.boundsMin + v.boundsMax - lo) * scale);
            k.key = (Spread(q.x) << 2) | (Spread(q.y) << 1) | Spread(q.z);
        }
        std::sort(batch.begin(), batch.end(),
                  [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; });
        // An empty tree that takes many (a puzzle's vertices as it is set up)
        // is made from them at once.
        std::array<std::size_t, kLayerCount> perLayer{};
        for (const Keyed& k : batch) ++perLayer[volumes[k.index].layer];
        std::uint32_t filled = 0;
        std::vector<std::uint32_t> run;
        std::vector<std::uint64_t> runKeys;
        for (int layer = 0; layer < kLayerCount; ++layer) {
            Tree& tree = trees[std::size_t(layer)];
            if (perLayer[std::size_t(layer)] < kFillMinimum || tree.LeafCount() != 0) continue;
            run.clear();
            runKeys.clear();
            for (const Keyed& k : batch) {
                Volume& v = volumes[k.index];
                if (v.layer != layer) continue;
                v.inTree = true;
                run.push_back(k.index);
                runKeys.push_back(k.key);
            }
            tree.Fill(run.data(), runKeys.data(), run.size());
            filled |= 1u << layer;
        }
        if (filled) std::erase_if(batch, [&](const Keyed& k) { return (filled >> volumes[k.index].layer) & 1u; });
        struct Range {
            std::size_t begin, end;
        };
        std::vector<Range> ranges{{0, batch.size()}};
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            const auto [begin, end] = ranges[r];
            if (begin == end) continue;
            const std::size_t mid = begin + (end - begin) / 2;
            Insert(batch[mid].index);
            ranges.push_back({begin, mid});
            ranges.push_back({mid + 1, end});
        }
    }

    // Brings the leaves of moved volumes to their new boxes. A few moved
    // leaves of a tree are reinserted, each in O(log n), which keeps the tree
    // good however far they went; when a large share of a tree moved at once
    // (the model carried, or placed before the player's eyes, with all its
    // vertices and lines) the leaves take their new boxes in place and the
    // tree is refitted bottom-up in one O(n) pass. A group moved together
    // keeps its shape, so the tree stays as good as it was.
    void RefitMoved() {
        if (movedLeaves.empty()) return ClearWork(movedLeaves);
        std::uint32_t refit = 0;
        for (std::uint32_t layers = movedLayers; layers; layers &= layers - 1) {
            const int layer = std::countr_zero(layers);
            const std::size_t moved = movedPerTree[std::size_t(layer)];
            if (moved >= kRefitMinimum && moved * 8 >= trees[std::size_t(layer)].LeafCount()) refit |= 1u << layer;
            movedPerTree[std::size_t(layer)] = 0;
        }
        movedLayers = 0;
        for (std::uint32_t index : movedLeaves) {
            Volume& v = volumes[index];
            if (!v.alive || !v.moved) continue; // removed, or listed twice
            v.moved = false;
            if (!((refit >> v.layer) & 1u)) trees[v.layer].Update(index);
        }
        ClearWork(movedLeaves);
        for (; refit; refit &= refit - 1) trees[std::size_t(std::countr_zero(refit))].Refit();
    }

    // The low 21 bits of `v`, two zero bits between each (one axis of a Morton code).
    static std::uint64_t Spread(std::uint32_t v) {
        // Each step shifts a copy of the bits and masks away what is out of place, halving the
        // size of the groups. For example 5 (binary 101) becomes 65 (binary 1000001): bit 0 stays
        // and bit 2 moves to bit 6.
        std::uint64_t x = v & 0x1fffffu;
        x = (x | x << 32) & 0x1f00000000ffffull;
        x = (x | x << 16) & 0x1f0000ff0000ffull;
        x = (x | x << 8) & 0x100f00f00f00f00full;
        x = (x | x << 4) & 0x10c30c30c30c30c3ull;
        x = (x | x << 2) & 0x1249249249249249ull;
        return x;
    }

    void Insert(std::uint32_t index) {
        Volume& v = volumes[index];
        trees[v.layer].Insert(index);
        v.inTree = true;
    }

    void TakeOut(std::uint32_t index) {
        Volume& v = volumes[index];
        if (!v.inTree) return;
        if (v.moved) {
            v.moved = false;
            --movedPerTree[v.layer];
        }
        trees[v.layer].Remove(index);
        v.inTree = false;
    }

    detail::VolumeExtras* ExtrasOf(const Volume& v) const { return v.extras ? extras[v.extras - 1].get() : nullptr; }

    void GiveExtras(Volume& v, std::unique_ptr<detail::VolumeExtras> x) {
        if (!freeExtras.empty()) {
            v.extras = freeExtras.back() + 1;
            freeExtras.pop_back();
            extras[v.extras - 1] = std::move(x);
        } else {
            extras.push_back(std::move(x));
            v.extras = static_cast<std::uint32_t>(extras.size());
        }
    }

    void DropExtras(Volume& v) {
        if (!v.extras) return;
        extras[v.extras - 1].reset();
        freeExtras.push_back(v.extras - 1);
        v.extras = 0;
    }

    std::span<const std::uint32_t> PartnersOf(const Volume& v) const {
        const detail::VolumeExtras* x = ExtrasOf(v);
        return x ? std::span<const std::uint32_t>(x->partners) : std::span<const std::uint32_t>();
    }

    void Link(Volume& v, std::uint32_t partner) {
        if (!v.extras) GiveExtras(v, std::make_unique<detail::VolumeExtras>());
        ExtrasOf(v)->partners.push_back(partner);
    }

    // Drops `partner` from v's partners, and v's extras once they hold nothing.
    void Unlink(Volume& v, std::uint32_t partner) {
        detail::VolumeExtras* x = ExtrasOf(v);
        if (!x) return;
        auto it = std::find(x->partners.begin(), x->partners.end(), partner);
        if (it == x->partners.end()) return;
        *it = x->partners.back();
        x->partners.pop_back();
        if (x->Empty()) DropExtras(v);
    }

    // Resolves a handle to its slot, or null for an empty, out of range or stale one. The alive
    // check is needed besides the generation, because a free slot already holds the generation of
    // its next occupant. The pointer stays good while the table grows, as chunks do not move.
    Volume* Find(VolumeId id) {
        if (!id || id.index >= volumes.size()) return nullptr;
        Volume& v = volumes[id.index];
        return v.alive && v.generation == id.generation ? &v : nullptr;
    }

    VolumeId IdOf(std::uint32_t index) const { return {index, volumes[index].generation}; }

    bool PairAllowed(const Volume& a, const Volume& b) const {
        return (a.isTrigger || b.isTrigger) && ((collides[a.layer] >> b.layer) & 1u);
    }

    // The flag keeps a volume from being listed again until Step clears it. Remove resets the flag
    // but leaves the list entry, so a reused slot can appear twice.
    void MarkDirty(std::uint32_t index) {
        Volume& v = volumes[index];
        if (v.dirty) return;
        v.dirty = true;
        dirty.push_back(index);
    }

    // The leaf takes the volume's exact new box before the next query: a box
    // grown ahead of motion (as Bullet's broadphase does) would make every
    // moved volume a candidate of all its neighbours.
    void UpdateLeaf(std::uint32_t index) {
        Volume& v = volumes[index];
        if (v.unplaced || !v.inTree || v.moved) return; // an unplaced one enters the tree where it stands
        v.moved = true;
        movedLeaves.push_back(index);
        ++movedPerTree[std::size_t(v.layer)];
        movedLayers |= 1u << v.layer;
    }

    void TestPair(std::uint32_t a, std::uint32_t b) {
        const Volume& va = volumes[a];
        const Volume& vb = volumes[b];
        if (PairAllowed(va, vb) && BoundsTouch(va, vb) &&
            detail::Touching(va, ExtrasOf(va), vb, ExtrasOf(vb), standIns, dispatcher, dispatchInfo))
            after.push_back(PairKey(a, b));
    }

    // Every pair of a changed volume, each tested once: a pair of two changed
    // volumes belongs to the query of the lower slot.
    void QueryChanged() {
        for (std::uint32_t index : changed) {
            const Volume& v = volumes[index];
            const detail::Box box{v.boundsMin, v.boundsMax};
            auto visit = [this, index](std::uint32_t other) {
                if (other != index && !(volumes[other].changed && other < index)) TestPair(index, other);
            };
            for (std::uint32_t layers = collides[v.layer]; layers; layers &= layers - 1) {
                const Tree& tree = trees[std::size_t(std::countr_zero(layers))];
                if (tree.LeafCount() != 0) tree.Query(box, visit);
            }
        }
    }

    void CollideTree() {
        auto visit = [this](std::uint32_t a, std::uint32_t b) {
            if (volumes[a].changed || volumes[b].changed) TestPair(a, b);
        };
        // Each pair of layers that collide, once (a layer with itself too).
        for (int a = 0; a < kLayerCount; ++a) {
            const Tree& treeA = trees[std::size_t(a)];
            if (treeA.LeafCount() == 0) continue;
            if ((collides[std::size_t(a)] >> a) & 1u) treeA.Pairs(visit);
            for (int b = a + 1; b < kLayerCount; ++b) {
                const Tree& treeB = trees[std::size_t(b)];
                if (treeB.LeafCount() != 0 && ((collides[std::size_t(a)] >> b) & 1u)) treeA.Pairs(treeB, visit);
            }
        }
    }

    void Emit(TriggerEvent::Kind kind, std::uint64_t key, std::vector<TriggerEvent>& out) {
        const auto a = static_cast<std::uint32_t>(key >> 32), b = static_cast<std::uint32_t>(key);
        Volume& va = volumes[a];
        Volume& vb = volumes[b];
        if (kind == TriggerEvent::Kind::Enter) {
            Link(va, b);
            Link(vb, a);
        } else {
            Unlink(va, b);
            Unlink(vb, a);
        }
        out.push_back({kind, IdOf(a), IdOf(b), va.user, vb.user});
        out.push_back({kind, IdOf(b), IdOf(a), vb.user, va.user});
    }

    void RaycastInto(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::uint32_t layerMask, bool all,
                     std::vector<RaycastHit>& out);
};

PhysicsWorld::PhysicsWorld() : m_impl((InstallBulletAllocator(), std::make_unique<Impl>())) {
    (void)g_bulletAllocatorSet;
}

PhysicsWorld::~PhysicsWorld() = default;

VolumeId PhysicsWorld::Add(const VolumeDesc& desc) {
    Impl& w = *m_impl;
    if (!ValidLayer(desc.layer, "PhysicsWorld::Add")) return {};
    const auto rotation = CheckedRotation(desc.rotation);
    if (!IsFinite(desc.position) || !IsFinite(desc.scale) || !rotation) {
        Log::Error("PhysicsWorld::Add: transform is not finite or rotation is zero");
        return {};
    }
    Volume fresh;
    std::unique_ptr<detail::VolumeExtras> shapeExtras;
    if (!detail::BuildShape(desc.shape, fresh, shapeExtras)) return {};

    std::uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.volumes.size());
        w.volumes.emplace_back();
    }
    Volume& v = w.volumes[index];
    fresh.generation = v.generation;
    v = fresh;
    if (shapeExtras) w.GiveExtras(v, std::move(shapeExtras));
    v.position = desc.position;
    v.rotation = *rotation;
    v.scale = desc.scale;
    v.layer = desc.layer;
    v.isTrigger = desc.isTrigger;
    v.user = desc.user;
    v.alive = true;
    detail::PlaceVolume(v, w.ExtrasOf(v), true);
    v.unplaced = true;
    w.unplaced.push_back(index);
    ++w.layerVolumes[v.layer];
    ++w.count;
    w.MarkDirty(index);
    return w.IdOf(index);
}

void PhysicsWorld::Remove(VolumeId id) {
    Impl& w = *m_impl;
    Volume* v = w.Find(id);
    if (!v) return;
    for (std::uint32_t p : w.PartnersOf(*v)) {
        Volume& partner = w.volumes[p];
        w.Unlink(partner, id.index);
        w.pendingLeaves.push_back({TriggerEvent::Kind::Leave, w.IdOf(p), id, partner.user, v->user});
    }
    w.TakeOut(id.index);
    w.DropExtras(*v);
    --w.layerVolumes[v->layer];
    --w.count;
    Volume freed;
    freed.generation = v->generation + 1 == 0 ? 1 : v->generation + 1;
    *v = freed;
    w.freeSlots.push_back(id.index);
}

bool PhysicsWorld::IsValid(VolumeId id) const { return m_impl->Find(id) != nullptr; }

std::size_t PhysicsWorld::VolumeCount() const { return m_impl->count; }

void PhysicsWorld::SetTransform(VolumeId id, glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    Impl& w = *m_impl;
    Volume* v = w.Find(id);
    if (!v) return;
    const auto checked = CheckedRotation(rotation);
    if (!IsFinite(position) || !IsFinite(scale) || !checked) {
        Log::Error("PhysicsWorld::SetTransform: transform is not finite or rotation is zero");
        return;
    }
    if (v->position == position && v->rotation == *checked && v->scale == scale) return;
    const bool rescale = v->scale != scale;
    v->position = position;
    v->rotation = *checked;
    v->scale = scale;
    detail::PlaceVolume(*v, w.ExtrasOf(*v), rescale);
    w.UpdateLeaf(id.index); // raycasts see the new place at once; overlaps wait for Step
    w.MarkDirty(id.index);
}

void PhysicsWorld::SetLayer(VolumeId id, int layer) {
    Impl& w = *m_impl;
    Volume* v = w.Find(id);
    if (!v || !ValidLayer(layer, "PhysicsWorld::SetLayer") || v->layer == layer) return;
    --w.layerVolumes[v->layer];
    ++w.layerVolumes[layer];
    const bool placed = v->inTree;
    w.TakeOut(id.index);
    v->layer = layer;
    if (placed) w.Insert(id.index);
    w.MarkDirty(id.index);
}

int PhysicsWorld::GetLayer(VolumeId id) const {
    const Volume* v = m_impl->Find(id);
    return v ? v->layer : -1;
}

std::uint64_t PhysicsWorld::GetUser(VolumeId id) const {
    const Volume* v = m_impl->Find(id);
    return v ? v->user : 0;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    Impl& w = *m_impl;
    if (!ValidLayer(layerA, "PhysicsWorld::SetLayerCollision") ||
        !ValidLayer(layerB, "PhysicsWorld::SetLayerCollision"))
        return;
    if (LayersCollide(layerA, layerB) == collide) return;
    // Both rows are written to keep the table symmetric; with layerA equal to layerB they are the
    // same bit. With 500 volumes on layer 2 and 3 on layer 5, only bit 5 is marked for recheck.
    // Volumes that later join or leave a layer are marked dirty themselves, so the choice still
    // holds at Step.
    const std::uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
    if (collide) {
        w.collides[layerA] |= bitB;
        w.collides[layerB] |= bitA;
    } else {
        w.collides[layerA] &= ~bitB;
        w.collides[layerB] &= ~bitA;
    }
    // Every pair across the two layers has a member on the smaller one.
    w.layersToRecheck |= w.layerVolumes[layerA] <= w.layerVolumes[layerB] ? bitA : bitB;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return (m_impl->collides[layerA] >> layerB) & 1u;
}

void PhysicsWorld::Step(std::vector<TriggerEvent>& out) {
    Impl& w = *m_impl;
    w.PlaceInTree();
    if (w.layersToRecheck) {
        for (std::uint32_t i = 0; i < w.volumes.size(); ++i)
            if (w.volumes[i].alive && ((w.layersToRecheck >> w.volumes[i].layer) & 1u)) w.MarkDirty(i);
        w.layersToRecheck = 0;
    }

    ClearWork(w.changed);
    ClearWork(w.before);
    ClearWork(w.after);
    std::sort(w.dirty.begin(), w.dirty.end());
    for (std::uint32_t index : w.dirty) {
        Volume& v = w.volumes[index];
        if (!v.alive || !v.dirty) continue; // removed since it was marked, or listed twice
        v.dirty = false;
        v.changed = true;
        w.changed.push_back(index);
        for (std::uint32_t p : w.PartnersOf(v)) w.before.push_back(PairKey(index, p));
    }
    ClearWork(w.dirty);
    if (w.changed.size() >= kBulkMinimum && w.changed.size() * 4 >= w.count)
        w.CollideTree();
    else
        w.QueryChanged();
    for (std::uint32_t index : w.changed) w.volumes[index].changed = false;
    for (auto* keys : {&w.before, &w.after}) {
        std::sort(keys->begin(), keys->end());
        keys->erase(std::unique(keys->begin(), keys->end()), keys->end());
    }

    const std::size_t firstLeave = out.size();
    for (const TriggerEvent& e : w.pendingLeaves)
        if (w.Find(e.self)) out.push_back(e);
    ClearWork(w.pendingLeaves);
    ClearWork(w.diff);
    std::set_difference(w.before.begin(), w.before.end(), w.after.begin(), w.after.end(), std::back_inserter(w.diff));
    for (std::uint64_t key : w.diff) w.Emit(TriggerEvent::Kind::Leave, key, out);
    const std::size_t firstEnter = out.size();
    ClearWork(w.diff);
    std::set_difference(w.after.begin(), w.after.end(), w.before.begin(), w.before.end(), std::back_inserter(w.diff));
    for (std::uint64_t key : w.diff) w.Emit(TriggerEvent::Kind::Enter, key, out);

    std::sort(out.begin() + firstLeave, out.begin() + firstEnter, EventLess);
    std::sort(out.begin() + firstEnter, out.end(), EventLess);
}

void PhysicsWorld::Impl::RaycastInto(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::uint32_t layerMask,
                                     bool all, std::vector<RaycastHit>& out) {
    const float length = glm::length(direction);
    if (!IsFinite(origin) || !IsFinite(direction) || !(length > 1e-12f) || std::isnan(maxDistance)) {
        Log::Error("PhysicsWorld::Raycast: origin, direction or distance is not finite, or direction is zero");
        return;
    }
    if (!(maxDistance > 0.0f) || layerMask == 0) return;
    const glm::vec3 dir = direction / length;
    const float rayLength = std::min(maxDistance, kMaxRayDistance);
    PlaceInTree();

    std::vector<std::uint32_t> candidates;
    const detail::RaySegment ray(origin, dir, rayLength);
    for (std::uint32_t layers = layerMask; layers; layers &= layers - 1)
        trees[std::size_t(std::countr_zero(layers))].Ray(ray, [&](std::uint32_t slot) { candidates.push_back(slot); });

    struct Hit {
        float distance;
        std::uint32_t index;
        glm::vec3 normal;
    };
    std::vector<Hit> hits;
    for (std::uint32_t index : candidates) {
        const auto entry =
            detail::RayVolume(volumes[index], ExtrasOf(volumes[index]), origin, dir, rayLength, standIns.a);
        if (!entry) continue;
        const Hit hit{entry->first, index, entry->second};
        if (all) {
            hits.push_back(hit);
        } else if (hits.empty() || std::pair{hit.distance, index} < std::pair{hits[0].distance, hits[0].index}) {
            hits.assign(1, hit);
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return std::pair{a.distance, a.index} < std::pair{b.distance, b.index};
    });
    for (const Hit& h : hits)
        out.push_back({IdOf(h.index), volumes[h.index].user, origin + dir * h.distance, h.normal, h.distance});
}

// Refused input adds no hit, so it comes back as nullopt just like a miss.
std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                std::uint32_t layerMask) const {
    std::vector<RaycastHit> hits;
    m_impl->RaycastInto(origin, direction, maxDistance, layerMask, false, hits);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 std::uint32_t layerMask) const {
    std::vector<RaycastHit> hits;
    m_impl->RaycastInto(origin, direction, maxDistance, layerMask, true, hits);
    return hits;
}

} // namespace eng
