/*
 * Holds the puzzle's progress as three linked records: the neighbour lists on the vertices, the
 * drawn lines in a LineList, and a level from 0 to 3 on each triangle. An index from vertex to
 * triangles, built from the triangle list, answers which faces share an edge, so level changes and
 * edge tests visit only nearby triangles. Removing a line updates both ends' lists and counters,
 * the level of the faces on that edge and the line list together. The index and progress lists
 * hold plain pointers into the triangle records, so they must be emptied or rebuilt whenever those
 * records are replaced.
 */
#include "mesh_scene/SO_MeshState.h"

#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_VertexData.h"

#include <algorithm>

namespace Vorn::MeshScene {
namespace {

// Erases the first match only and does nothing when the value is absent, so it relies on the list
// holding an id once.
void RemoveValue(std::vector<int>& list, int value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

bool HasValue(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Made on the first call and shared by all callers from then on.
std::shared_ptr<TriangleList> GetTriangleList::Triangles() {
    static std::shared_ptr<TriangleList> list = std::make_shared<TriangleList>();
    return list;
}

// Refills the one shared list, so whoever kept the result of an earlier call sees it change too.
// Indices left over after the last full three are dropped: 7 indices give 2 triangles.
std::shared_ptr<TriangleList> GetTriangleList::GetTriangles(const std::vector<int>& localTriangleList) {
    std::shared_ptr<TriangleList> list = Triangles();
    list->clear();
    const std::size_t count = localTriangleList.size() / 3;
    list->reserve(count);
    // One block for all of them: each entry shares the block's ownership, so
    // a triangle held anywhere keeps its record alive, without a control
    // block and an allocation per triangle.
    auto block = std::make_shared<std::vector<Mesh_Triangle>>();
    block->reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        block->emplace_back(localTriangleList[3 * i], localTriangleList[3 * i + 1], localTriangleList[3 * i + 2]);
    // Addresses are taken only after the block is full, because growth would move the records.
    for (Mesh_Triangle& t : *block) list->push_back(std::shared_ptr<Mesh_Triangle>(block, &t));
    return list;
}

// Progress lists

void TriangleSet::Add(Mesh_Triangle* t) {
    // The triangle itself stores its set and slot, which lets Remove find it without a search. A
    // second Add to the same set changes nothing.
    if (!t || t->m_set == this) return;
    t->m_set = this;
    t->m_slot = static_cast<std::uint32_t>(m_slots.size());
    m_slots.push_back(t);
    ++m_count;
}

bool TriangleSet::Remove(Mesh_Triangle* t) {
    if (!Contains(t)) return false;
    // Leaves a hole instead of shifting, so the other triangles' slot numbers stay right.
    m_slots[t->m_slot] = nullptr;
    t->m_set = nullptr;
    --m_count;
    // Holes are closed only when they outnumber the live entries in a list of more than 32 slots:
    // 40 slots with 19 live are squeezed, with 20 live they are not. The cost is thus spread over
    // many removals.
    if (m_slots.size() > 32 && m_slots.size() > 2 * m_count) Squeeze();
    return true;
}

void TriangleSet::Clear() {
    // The mark on each triangle has to go as well: Add ignores a triangle whose m_set still names
    // this set. The records must therefore still be alive here.
    for (Mesh_Triangle* t : m_slots)
        if (t) t->m_set = nullptr;
    m_slots.clear();
    m_count = 0;
}

// A copy in the order of adding, holes left out; the set may change while the caller walks it.
std::vector<Mesh_Triangle*> TriangleSet::ToVector() const {
    std::vector<Mesh_Triangle*> out;
    out.reserve(m_count);
    for (Mesh_Triangle* t : m_slots)
        if (t) out.push_back(t);
    return out;
}

void TriangleSet::Squeeze() {
    std::size_t kept = 0;
    // Works in place: kept never passes the slot being read, so no unread entry is overwritten.
    for (Mesh_Triangle* t : m_slots)
        if (t) {
            t->m_slot = static_cast<std::uint32_t>(kept);
            m_slots[kept++] = t;
        }
    m_slots.resize(kept);
}

// Lines

LineList::Chain& LineList::ChainOf(int id) {
    // Negative ids (a missing vertex is stored as -1) and very large ones share one chain, so the
    // table never grows for them. Readers of that chain have to compare the ids themselves, as
    // Between does.
    if (id < 0 || id > kMaxChainedId) return m_otherIds;
    if (std::size_t(id) >= m_chains.size()) m_chains.resize(std::size_t(id) + 1);
    return m_chains[std::size_t(id)];
}

// Unlike ChainOf it never grows the table; null means no line has been filed under that id.
const LineList::Chain* LineList::FindChain(int id) const {
    if (id < 0 || id > kMaxChainedId) return &m_otherIds;
    return std::size_t(id) < m_chains.size() ? &m_chains[std::size_t(id)] : nullptr;
}

void LineList::Link(std::uint32_t slot, int end, int id) {
    Chain& chain = ChainOf(id);
    // Slot and end packed into one number: slot 5, end 1 gives 11, and 11 / 2 and 11 % 2 give them
    // back. Each slot has one next link per end, so a line can sit in two chains at once.
    const std::uint32_t link = slot * 2 + std::uint32_t(end);
    // Slots only grow at the end: appending keeps the chain in list order.
    if (chain.tail == kNone)
        chain.head = link;
    else
        m_slots[chain.tail / 2].next[chain.tail % 2] = link;
    chain.tail = link;
    ++chain.count;
}

void LineList::Unlink(std::uint32_t slot, int end, int id) {
    Chain& chain = ChainOf(id);
    const std::uint32_t link = slot * 2 + std::uint32_t(end);
    std::uint32_t previous = kNone;
    // Chains are linked one way, so the predecessor is found by walking from the head; the cost is
    // the number of lines at this vertex, not in the puzzle.
    for (std::uint32_t at = chain.head; at != kNone; previous = at, at = m_slots[at / 2].next[at % 2]) {
        if (at != link) continue;
        const std::uint32_t next = m_slots[slot].next[end];
        if (previous == kNone)
            chain.head = next;
        else
            m_slots[previous / 2].next[previous % 2] = next;
        // Removing the last link moves the tail back, to kNone when the chain is now empty, which
        // is what Link tests for.
        if (chain.tail == link) chain.tail = previous;
        --chain.count;
        return;
    }
}

void LineList::Add(Mesh_Line& line) {
    if (Contains(line)) return;
    const auto slot = static_cast<std::uint32_t>(m_slots.size());
    Slot& s = m_slots.emplace_back();
    s.line = line;
    const Mesh_VertexData* in = line.InVertex.get();
    const Mesh_VertexData* out = line.OutVertex.get();
    // The ids are copied at this moment, so the line can still be unlinked from the right chains
    // if a vertex is gone later.
    s.ends[0] = in ? in->VertexID : -1;
    s.ends[1] = out ? out->VertexID : -1;
    line.m_listSlot = slot;
    Link(slot, 0, s.ends[0]);
    // A line whose ends share a chain is in it once.
    if (&ChainOf(s.ends[1]) != &ChainOf(s.ends[0])) Link(slot, 1, s.ends[1]);
    ++m_count;
}

bool LineList::Remove(Mesh_Line& line) {
    if (!Contains(line)) return false;
    const std::uint32_t slot = line.m_listSlot;
    const int in = m_slots[slot].ends[0], out = m_slots[slot].ends[1];
    // Unlinking reads the slot's next links and so comes before the slot is blanked.
    Unlink(slot, 0, in);
    if (&ChainOf(out) != &ChainOf(in)) Unlink(slot, 1, out);
    m_slots[slot] = Slot{};
    --m_count;
    if (m_slots.size() > 32 && m_slots.size() > 2 * m_count) Squeeze();
    return true;
}

bool LineList::Contains(const Mesh_Line& line) const {
    // A removed line keeps its old slot number, and that slot may be blank or hold another line by
    // now; comparing ids rules both out.
    return line.m_listSlot < m_slots.size() && m_slots[line.m_listSlot].line.Id() == line.Id();
}

// The ids recorded when the line was added, or null for a line not in the list. The pointer leads
// into the slot storage, so use it before the list next changes.
const int* LineList::EndsOf(const Mesh_Line& line) const {
    return Contains(line) ? m_slots[line.m_listSlot].ends : nullptr;
}

void LineList::Clear() {
    m_slots.clear();
    m_chains.clear();
    m_otherIds = Chain{};
    m_count = 0;
}

std::vector<eng::Ref<Mesh_Line>> LineList::ToVector() const {
    std::vector<eng::Ref<Mesh_Line>> out;
    out.reserve(m_count);
    for (const Slot& s : m_slots)
        if (s.line.Id()) out.push_back(s.line);
    return out;
}

std::vector<eng::Ref<Mesh_Line>> LineList::Between(int a, int b) const {
    const Chain* chainA = FindChain(a);
    const Chain* chainB = FindChain(b);
    if (!chainA || !chainB) return {};
    // A line between a and b is in both chains, so the shorter one is enough: with 3 lines at a
    // and 40 at b, only 3 are looked at.
    const Chain& walked = chainA->count <= chainB->count ? *chainA : *chainB;
    std::vector<eng::Ref<Mesh_Line>> out;
    for (std::uint32_t at = walked.head; at != kNone; at = m_slots[at / 2].next[at % 2]) {
        const Slot& s = m_slots[at / 2];
        // Either drawing direction counts.
        if ((s.ends[0] == a && s.ends[1] == b) || (s.ends[0] == b && s.ends[1] == a)) out.push_back(s.line);
    }
    return out;
}

// Closing the holes renumbers the slots, and links are made of slot numbers, so the chains are
// dropped and rebuilt. Going through the slots in order keeps each chain in the order of adding.
void LineList::Squeeze() {
    std::vector<Slot> kept;
    kept.reserve(m_count);
    for (const Slot& s : m_slots)
        if (s.line.Id()) kept.push_back({s.line, {s.ends[0], s.ends[1]}});
    m_slots = std::move(kept);
    m_chains.clear();
    m_otherIds = Chain{};
    for (std::uint32_t slot = 0; slot < m_slots.size(); ++slot) {
        const Slot& s = m_slots[slot];
        if (Mesh_Line* line = s.line.get()) line->m_listSlot = slot;
        Link(slot, 0, s.ends[0]);
        if (&ChainOf(s.ends[1]) != &ChainOf(s.ends[0])) Link(slot, 1, s.ends[1]);
    }
}

// State

Mesh_VertexData* SO_MeshState::Vertex(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= Vertexes.size()) return nullptr;
    return Vertexes[static_cast<std::size_t>(id)].get();
}

// The progress lists are cleared first, while the old records they mark are still held; the
// assignment below may free them.
void SO_MeshState::SetTriangles(std::shared_ptr<TriangleList> triangles) {
    CompleteTriangles.Clear();
    FirstLevelTriangles.Clear();
    SecondLevelTriangles.Clear();
    Triangles = std::move(triangles);
    BuildIndex();
}

// Lays the triangles of all vertices end to end in m_vertexTriangles; those of vertex v run from
// m_vertexStart[v] up to, not including, m_vertexStart[v + 1]. Levels and incomplete counts both
// restart at 0, so they agree.
void SO_MeshState::BuildIndex() {
    m_vertexTriangles.clear();
    m_vertexStart.clear();
    int maxId = -1;
    for (const auto& t : *Triangles) maxId = std::max({maxId, t->x, t->y, t->z});
    const std::size_t vertexCount = static_cast<std::size_t>(maxId + 1);
    m_incompleteAt.assign(vertexCount, 0);

    // Vertex -> triangles, counting first: a triangle naming a vertex twice
    // counts once for it.
    m_vertexStart.assign(vertexCount + 1, 0);
    // Negative ids are skipped and repeats dropped: corners 4, 4, 7 give 4 and 7.
    auto distinctIds = [](const Mesh_Triangle& t, int out[3]) {
        int n = 0;
        for (int id : {t.x, t.y, t.z})
            if (id >= 0 && (n == 0 || out[0] != id) && (n < 2 || out[1] != id)) out[n++] = id;
        return n;
    };
    for (const auto& t : *Triangles) {
        int ids[3];
        const int n = distinctIds(*t, ids);
        for (int k = 0; k < n; ++k) ++m_vertexStart[static_cast<std::size_t>(ids[k]) + 1];
    }
    // Turns counts into start positions. Triangles (0,1,2) and (2,1,3) give counts 1, 2, 2, 1 and
    // starts 0, 1, 3, 5, 6, so vertex 1 owns entries 1 and 2.
    for (std::size_t v = 0; v < vertexCount; ++v) m_vertexStart[v + 1] += m_vertexStart[v];
    m_vertexTriangles.resize(m_vertexStart.back());
    // The next free entry of each vertex; a copy, since m_vertexStart must keep the starts.
    std::vector<std::uint32_t> fill(m_vertexStart.begin(), m_vertexStart.end() - 1);
    for (const auto& t : *Triangles) {
        t->m_level = 0;
        int ids[3];
        const int n = distinctIds(*t, ids);
        for (int k = 0; k < n; ++k) m_vertexTriangles[fill[static_cast<std::size_t>(ids[k])]++] = t.get();
    }
}

void SO_MeshState::ResetState() {
    // The lists go before the records they point at.
    CompleteTriangles.Clear();
    FirstLevelTriangles.Clear();
    SecondLevelTriangles.Clear();
    // Emptied in place, so every holder of this shared list sees it empty.
    Triangles->clear();
    Vertexes.clear();
    m_vertexTriangles.clear();
    m_vertexStart.clear();
    m_incompleteAt.clear();
    PuzzleSetUp = false;
    ++m_generation;
}

// Rebuilds one vertex's neighbours from the index, replacing the old list. Vertex 5 in triangles
// (5,1,2) and (2,5,3) collects 1, 2, 2, 3 and keeps 1, 2, 3.
void SO_MeshState::AssignConnections(Mesh_VertexData& vertex) {
    if (m_vertexStart.empty() && !Triangles->empty()) BuildIndex();
    const int id = vertex.VertexID;
    std::vector<int> all;
    if (id >= 0 && std::size_t(id) + 1 < m_vertexStart.size())
        for (std::uint32_t k = m_vertexStart[std::size_t(id)]; k < m_vertexStart[std::size_t(id) + 1]; ++k) {
            const Mesh_Triangle& t = *m_vertexTriangles[k];
            // As AssignConnectionsToAllVertexes lists them, corner by corner.
            if (t.x == id) all.insert(all.end(), {t.y, t.z});
            if (t.y == id) all.insert(all.end(), {t.x, t.z});
            if (t.z == id) all.insert(all.end(), {t.y, t.x});
        }
    std::vector<int> distinct;
    distinct.reserve(all.size() / 2 + 1);
    for (int n : all)
        if (!HasValue(distinct, n)) distinct.push_back(n);
    vertex.VertexConnections = std::move(distinct);
    // Comes after the new list is in place, since the count and the closed-off test depend on it,
    // and retiring is final.
    vertex.UpdateCounter();
}

void SO_MeshState::AssignConnectionsToAllVertexes() {
    if (m_vertexStart.empty() && !Triangles->empty()) BuildIndex();
    for (const auto& t : *Triangles) {
        Mesh_VertexData* vx = Vertex(t->x);
        Mesh_VertexData* vy = Vertex(t->y);
        Mesh_VertexData* vz = Vertex(t->z);
        if (vx) vx->VertexConnections.insert(vx->VertexConnections.end(), {t->y, t->z});
        if (vy) vy->VertexConnections.insert(vy->VertexConnections.end(), {t->x, t->z});
        if (vz) vz->VertexConnections.insert(vz->VertexConnections.end(), {t->y, t->x});
    }
    // Neighbouring triangles name their shared neighbour twice, so duplicates are dropped once all
    // triangles have been added; the first mention sets the order.
    for (const auto& ref : Vertexes) {
        Mesh_VertexData* v = ref.get();
        if (!v) continue;
        std::vector<int> distinct;
        distinct.reserve(v->VertexConnections.size() / 2 + 1);
        for (int id : v->VertexConnections)
            if (!HasValue(distinct, id)) distinct.push_back(id);
        v->VertexConnections = std::move(distinct);
        v->UpdateCounter();
    }
}

std::vector<Mesh_Triangle*> SO_MeshState::TrianglesWithThisVertex(int vertexToCheck) const {
    if (vertexToCheck < 0 || static_cast<std::size_t>(vertexToCheck) + 1 >= m_vertexStart.size()) return {};
    const auto v = static_cast<std::size_t>(vertexToCheck);
    return {m_vertexTriangles.begin() + m_vertexStart[v], m_vertexTriangles.begin() + m_vertexStart[v + 1]};
}

std::vector<Mesh_Triangle*> SO_MeshState::TriangleInComon(int vertexA, int vertexB) const {
    // With both ids equal, the answer is every triangle at that vertex.
    if (vertexA == vertexB) return TrianglesWithThisVertex(vertexA);
    auto valid = [this](int v) { return v >= 0 && static_cast<std::size_t>(v) + 1 < m_vertexStart.size(); };
    if (!valid(vertexA) || !valid(vertexB)) return {};
    auto degree = [this](int v) {
        return m_vertexStart[static_cast<std::size_t>(v) + 1] - m_vertexStart[static_cast<std::size_t>(v)];
    };
    // The triangles of the end with fewer of them that hold the other end:
    // a handful on any model, kept in model order.
    const int walked = degree(vertexA) <= degree(vertexB) ? vertexA : vertexB;
    const int other = walked == vertexA ? vertexB : vertexA;
    const auto v = static_cast<std::size_t>(walked);
    std::vector<Mesh_Triangle*> out;
    for (std::uint32_t k = m_vertexStart[v]; k < m_vertexStart[v + 1]; ++k)
        if (m_vertexTriangles[k]->Contains(other)) out.push_back(m_vertexTriangles[k]);
    return out;
}

// Keeps three things in step: the triangle's level, the list it is in (none at level 0) and the
// incomplete counts of its corners. Changing m_level elsewhere would break that.
void SO_MeshState::SetLevel(Mesh_Triangle& t, int level) {
    const int old = t.m_level;
    auto listOf = [this](int l) -> TriangleSet* {
        switch (l) {
        case 1: return &FirstLevelTriangles;
        case 2: return &SecondLevelTriangles;
        case 3: return &CompleteTriangles;
        default: return nullptr;
        }
    };
    // Out of the old list before into the new one, because a triangle can record only one set and
    // slot.
    if (TriangleSet* from = listOf(old)) from->Remove(&t);
    if (TriangleSet* to = listOf(level)) to->Add(&t);
    const bool wasIncomplete = old == 1 || old == 2;
    const bool isIncomplete = level == 1 || level == 2;
    // Only levels 1 and 2 count as incomplete. Going from 0 to 1 adds one at each corner, 1 to 2
    // changes nothing, and 2 to 3 takes one away.
    if (wasIncomplete != isIncomplete) {
        const int delta = isIncomplete ? 1 : -1;
        const int ids[3] = {t.x, t.y, t.z};
        for (int k = 0; k < 3; ++k) {
            bool repeat = false;
            for (int j = 0; j < k; ++j) repeat |= ids[j] == ids[k];
            if (repeat || ids[k] < 0 || static_cast<std::size_t>(ids[k]) >= m_incompleteAt.size()) continue;
            m_incompleteAt[static_cast<std::size_t>(ids[k])] += delta;
        }
    }
    t.m_level = level;
}

// Triangles not yet begun (level 0) are not counted, and an unknown id gives 0.
int SO_MeshState::IncompleteTrianglesAt(int vertexId) const {
    if (vertexId < 0 || static_cast<std::size_t>(vertexId) >= m_incompleteAt.size()) return 0;
    return m_incompleteAt[static_cast<std::size_t>(vertexId)];
}

bool SO_MeshState::IsEdgeOfCompleteTriangle(int a, int b) const {
    for (const Mesh_Triangle* t : TriangleInComon(a, b))
        if (t->m_level == 3) return true;
    return false;
}

// One line fewer lowers each unfinished triangle on that edge by one level; complete ones stay
// complete. The else matters: without it a triangle going from 2 to 1 would drop on to 0 at once.
void SO_MeshState::RemoveFromTriangleCompletionLists(Mesh_VertexData& vertex, int i) {
    for (Mesh_Triangle* t : TriangleInComon(vertex.VertexID, i)) {
        if (t->m_level == 2) {
            SetLevel(*t, 1);
        } else if (t->m_level == 1) {
            SetLevel(*t, 0);
        }
    }
}

std::vector<int> SO_MeshState::GetListOfAdjacentVerticesNotPartOfCompleteTriangle(const Mesh_VertexData& vertex) const {
    std::vector<int> out;
    for (int n : vertex.TrueConnections)
        if (!IsEdgeOfCompleteTriangle(n, vertex.VertexID)) out.push_back(n);
    return out;
}

void SO_MeshState::GetLineForRemoval(int firstVertexID, int secondVertexID) {
    // Between returns a copy, so removing lines in the loop, which may renumber the slots, does
    // not disturb it.
    for (const eng::Ref<Mesh_Line>& ref : Lines.Between(firstVertexID, secondVertexID)) {
        Mesh_Line* line = ref.get();
        if (!line) continue;
        line->DeleteLine();
        Lines.Remove(*line);
    }
}

// Clears a vertex except for lines that border a complete triangle. With true lines to 1, 2 and 3
// and triangle (vertex, 1, 2) complete, only the line to 3 goes. All false lines go.
void SO_MeshState::DeleteLinesConnectedToVertex(Mesh_VertexData& vertex) {
    std::vector<int> list = GetListOfAdjacentVerticesNotPartOfCompleteTriangle(vertex);
    for (int n : list) {
        Mesh_VertexData* other = Vertex(n);
        if (other) {
            RemoveValue(other->TrueConnections, vertex.VertexID);
            other->UpdateCounter();
        }
        GetLineForRemoval(vertex.VertexID, n);
        RemoveFromTriangleCompletionLists(vertex, n);
        RemoveValue(vertex.TrueConnections, n);
    }
    // Copied because the loop erases from FalseConnections itself.
    list = vertex.FalseConnections;
    for (int n : list) {
        RemoveValue(vertex.FalseConnections, n);
        if (Mesh_VertexData* other = Vertex(n)) {
            RemoveValue(other->FalseConnections, vertex.VertexID);
            other->UpdateCounter();
        }
        GetLineForRemoval(vertex.VertexID, n);
    }
    // The vertex's own counter is refreshed once, after all its lists are final.
    vertex.UpdateCounter();
}

void SO_MeshState::RemoveSingleLine(Mesh_Line& line) {
    // A line already gone (both hands deleting in one frame, say) has
    // lowered its triangles once; lowering them again would leave a face
    // that never closes.
    if (!Lines.Contains(line)) return;
    Mesh_VertexData* in = line.InVertex.get();
    Mesh_VertexData* out = line.OutVertex.get();
    // With an end missing there are no connections to mend, but the line is still taken out and
    // deleted below.
    if (in && out) {
        if (HasValue(in->TrueConnections, out->VertexID)) {
            RemoveValue(in->TrueConnections, out->VertexID);
            RemoveValue(out->TrueConnections, in->VertexID);
        } else if (HasValue(in->FalseConnections, out->VertexID)) {
            RemoveValue(in->FalseConnections, out->VertexID);
            RemoveValue(out->FalseConnections, in->VertexID);
        }
        in->UpdateCounter();
        out->UpdateCounter();
        RemoveFromTriangleCompletionLists(*in, out->VertexID);
    }
    Lines.Remove(line);
    line.DeleteLine();
}

// A line bordering a complete triangle is fixed, and so is one with a missing end.
bool SO_MeshState::IsLineSelecteable(const Mesh_Line& line) const {
    const Mesh_VertexData* in = line.InVertex.get();
    const Mesh_VertexData* out = line.OutVertex.get();
    if (!in || !out) return false;
    return !IsEdgeOfCompleteTriangle(in->VertexID, out->VertexID);
}

// Picks the same lines that DeleteLinesConnectedToVertex would remove, so the two need to change
// together for the highlight to match the deletion.
void SO_MeshState::LinesSelection(Mesh_VertexData& vertex, bool selection) {
    for (int n : GetListOfAdjacentVerticesNotPartOfCompleteTriangle(vertex))
        GetLineForSelection(vertex.VertexID, n, selection);
    const std::vector<int> falseLines = vertex.FalseConnections;
    for (int n : falseLines) GetLineForSelection(vertex.VertexID, n, selection);
}

void SO_MeshState::GetLineForSelection(int firstVertexID, int secondVertexID, bool selection) {
    for (const eng::Ref<Mesh_Line>& ref : Lines.Between(firstVertexID, secondVertexID)) {
        Mesh_Line* line = ref.get();
        if (!line) continue;
        if (selection) {
            line->SelectLine();
        } else {
            line->DeselectLine();
        }
    }
}

} // namespace Vorn::MeshScene
