#include "mesh_scene/SO_MeshState.h"

#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_VertexData.h"

#include <algorithm>

namespace Vorn::MeshScene {
namespace {

void RemoveValue(std::vector<int>& list, int value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

bool HasValue(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

std::shared_ptr<TriangleList> GetTriangleList::Triangles() {
    static std::shared_ptr<TriangleList> list = std::make_shared<TriangleList>();
    return list;
}

std::shared_ptr<TriangleList> GetTriangleList::GetTriangles(const std::vector<int>& localTriangleList) {
    std::shared_ptr<TriangleList> list = Triangles();
    list->clear();
    list->reserve(localTriangleList.size() / 3);
    for (std::size_t i = 0; i + 2 < localTriangleList.size(); i += 3)
        list->push_back(
            std::make_shared<Mesh_Triangle>(localTriangleList[i], localTriangleList[i + 1], localTriangleList[i + 2]));
    return list;
}

// Lines

void LineList::Add(Mesh_Line& line) {
    eng::Ref<Mesh_Line> ref(line);
    if (m_list.Contains(ref)) return;
    m_list.Add(ref);
    m_byEdge[EdgeKey(line.InId(), line.OutId())].push_back(ref);
}

bool LineList::Remove(Mesh_Line& line) {
    eng::Ref<Mesh_Line> ref(line);
    if (!m_list.Remove(ref)) return false;
    auto it = m_byEdge.find(EdgeKey(line.InId(), line.OutId()));
    if (it != m_byEdge.end()) {
        std::erase(it->second, ref);
        if (it->second.empty()) m_byEdge.erase(it);
    }
    return true;
}

bool LineList::Contains(const Mesh_Line& line) const {
    return m_list.Contains(eng::Ref<Mesh_Line>(const_cast<Mesh_Line&>(line)));
}

void LineList::Clear() {
    m_list.Clear();
    m_byEdge.clear();
}

std::vector<eng::Ref<Mesh_Line>> LineList::Between(int a, int b) const {
    auto it = m_byEdge.find(EdgeKey(a, b));
    if (it == m_byEdge.end()) return {};
    return it->second;
}

// State

Mesh_VertexData* SO_MeshState::Vertex(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= Vertexes.size()) return nullptr;
    return Vertexes[static_cast<std::size_t>(id)].get();
}

void SO_MeshState::SetTriangles(std::shared_ptr<TriangleList> triangles) {
    Triangles = std::move(triangles);
    BuildIndex();
}

void SO_MeshState::BuildIndex() {
    m_edgeTriangles.clear();
    m_vertexTriangles.clear();
    int maxId = -1;
    for (const auto& t : *Triangles) maxId = std::max({maxId, t->x, t->y, t->z});
    m_vertexTriangles.resize(static_cast<std::size_t>(maxId + 1));
    m_incompleteAt.assign(static_cast<std::size_t>(maxId + 1), 0);
    m_edgeTriangles.reserve(Triangles->size() * 2);
    for (const auto& t : *Triangles) {
        t->m_level = 0;
        const int ids[3] = {t->x, t->y, t->z};
        for (int k = 0; k < 3; ++k) {
            if (ids[k] < 0) continue;
            auto& around = m_vertexTriangles[static_cast<std::size_t>(ids[k])];
            if (around.empty() || around.back() != t.get()) around.push_back(t.get());
        }
        // Each distinct pair once, so a triangle naming a vertex twice still
        // counts once for the edge between its two distinct ids.
        const std::uint64_t keys[3] = {EdgeKey(t->x, t->y), EdgeKey(t->y, t->z), EdgeKey(t->z, t->x)};
        const bool distinct[3] = {t->x != t->y, t->y != t->z, t->z != t->x};
        for (int k = 0; k < 3; ++k) {
            if (!distinct[k]) continue;
            bool seen = false;
            for (int j = 0; j < k; ++j) seen |= distinct[j] && keys[j] == keys[k];
            if (!seen) m_edgeTriangles[keys[k]].push_back(t.get());
        }
    }
}

void SO_MeshState::ResetState() {
    Triangles->clear();
    CompleteTriangles.Clear();
    FirstLevelTriangles.Clear();
    SecondLevelTriangles.Clear();
    Vertexes.clear();
    m_edgeTriangles.clear();
    m_vertexTriangles.clear();
    m_incompleteAt.clear();
    ++m_generation;
}

void SO_MeshState::AssignConnectionsToAllVertexes() {
    if (m_vertexTriangles.empty() && !Triangles->empty()) BuildIndex();
    for (const auto& t : *Triangles) {
        Mesh_VertexData* vx = Vertex(t->x);
        Mesh_VertexData* vy = Vertex(t->y);
        Mesh_VertexData* vz = Vertex(t->z);
        if (vx) vx->VertexConnections.insert(vx->VertexConnections.end(), {t->y, t->z});
        if (vy) vy->VertexConnections.insert(vy->VertexConnections.end(), {t->x, t->z});
        if (vz) vz->VertexConnections.insert(vz->VertexConnections.end(), {t->y, t->x});
    }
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
    if (vertexToCheck < 0 || static_cast<std::size_t>(vertexToCheck) >= m_vertexTriangles.size()) return {};
    return m_vertexTriangles[static_cast<std::size_t>(vertexToCheck)];
}

std::vector<Mesh_Triangle*> SO_MeshState::TriangleInComon(int vertexA, int vertexB) const {
    if (vertexA == vertexB) return TrianglesWithThisVertex(vertexA);
    auto it = m_edgeTriangles.find(EdgeKey(vertexA, vertexB));
    if (it == m_edgeTriangles.end()) return {};
    return it->second;
}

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
    if (TriangleSet* from = listOf(old)) from->Remove(&t);
    if (TriangleSet* to = listOf(level)) to->Add(&t);
    const bool wasIncomplete = old == 1 || old == 2;
    const bool isIncomplete = level == 1 || level == 2;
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

int SO_MeshState::IncompleteTrianglesAt(int vertexId) const {
    if (vertexId < 0 || static_cast<std::size_t>(vertexId) >= m_incompleteAt.size()) return 0;
    return m_incompleteAt[static_cast<std::size_t>(vertexId)];
}

bool SO_MeshState::IsEdgeOfCompleteTriangle(int a, int b) const {
    for (const Mesh_Triangle* t : TriangleInComon(a, b))
        if (t->m_level == 3) return true;
    return false;
}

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
    for (const eng::Ref<Mesh_Line>& ref : Lines.Between(firstVertexID, secondVertexID)) {
        Mesh_Line* line = ref.get();
        if (!line) continue;
        line->DeleteLine();
        Lines.Remove(*line);
    }
}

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
    list = vertex.FalseConnections;
    for (int n : list) {
        RemoveValue(vertex.FalseConnections, n);
        if (Mesh_VertexData* other = Vertex(n)) {
            RemoveValue(other->FalseConnections, vertex.VertexID);
            other->UpdateCounter();
        }
        GetLineForRemoval(vertex.VertexID, n);
    }
    vertex.UpdateCounter();
}

void SO_MeshState::RemoveSingleLine(Mesh_Line& line) {
    Mesh_VertexData* in = line.InVertex.get();
    Mesh_VertexData* out = line.OutVertex.get();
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

bool SO_MeshState::IsLineSelecteable(const Mesh_Line& line) const {
    const Mesh_VertexData* in = line.InVertex.get();
    const Mesh_VertexData* out = line.OutVertex.get();
    if (!in || !out) return false;
    return !IsEdgeOfCompleteTriangle(in->VertexID, out->VertexID);
}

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
