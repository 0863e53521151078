/*
 * Tests a wanted connection against the triangles its two end vertices share, then records it in
 * the state's line list and in both vertices' connection lists. Triangle levels rise first, the
 * lists follow, and the counters are refreshed last. Apart from that, the line keeps its own
 * width, worked out afresh at each resize, and its membership of the shared scaling, which follows
 * start, enable and disable.
 */
#include "mesh_scene/Mesh_Line.h"

#include "engine/scene/World.h"
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"
#include "mesh_scene/Mesh_LineScaling.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"

#include <algorithm>

namespace Vorn::MeshScene {
namespace {
bool HasValue(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
} // namespace

void Mesh_Line::OnCreate() {
    if (!_prismRenderer) _prismRenderer = Owner().Get<Mesh_PrismRenderer>();
}

void Mesh_Line::OnStart() {
    _isSelected = false;
    ResizeLine();
    m_started = true;
    Follow(true);
}

// An enable that comes before OnStart is passed over, because OnStart joins by itself once the
// width is set; later ones rejoin after OnDisable has left.
void Mesh_Line::OnEnable() {
    if (m_started) Follow(true);
}

void Mesh_Line::OnDisable() { Follow(false); }

void Mesh_Line::Follow(bool on) {
    // Leaving a scaling this line never joined changes nothing.
    if (on && !m_following) {
        if (Mesh_LineScaling* scaling = _lineScaling.get()) {
            scaling->Add(*this);
            m_following = true;
        }
    } else if (!on && m_following) {
        if (Mesh_LineScaling* scaling = _lineScaling.get()) scaling->Remove(*this);
        // Cleared even when the scaling no longer exists, so that a later enable can join again.
        m_following = false;
    }
}

int Mesh_Line::EndId(int end) const {
    if (_meshState)
        if (const int* ends = _meshState->Lines.EndsOf(*this)) return ends[end];
    const Mesh_VertexData* v = (end == 0 ? InVertex : OutVertex).get();
    return v ? v->VertexID : -1;
}

// No refusal changes a triangle level or a connection list; the last one only gives the player a
// warning. A new check that can refuse therefore belongs above the first SetLevel.
bool Mesh_Line::MakeConnection(Mesh_ControllerConnectionHandler* controllerMakingConnection) {
    Mesh_VertexData* in = InVertex.get();
    Mesh_VertexData* out = OutVertex.get();
    if (!in || !out || !_meshState) return false;
    if (in->NumberIndicator() == 0) return false;
    // Looking through the lists of `in` is enough to find a duplicate drawn from either end,
    // because both kinds of line are entered at both vertices.
    if (HasValue(in->FalseConnections, out->VertexID) || HasValue(in->TrueConnections, out->VertexID) || in == out)
        return false;

    if (out->NumberIndicator() != 0) {
        const std::vector<Mesh_Triangle*> shared = _meshState->TriangleInComon(in->VertexID, out->VertexID);
        if (shared.empty()) {
            out->PlayLineConnectionSound();
            CreateFalseLine();
            return true;
        }
        std::vector<Mesh_Triangle*> completed;
        for (Mesh_Triangle* t : shared) {
            // One step per line, so the branches must stay exclusive: a triangle at 0 goes to 1
            // with its first side, to 2 with its second, and is complete at 3 with its third. One
            // already at 3 matches no branch and is not announced again.
            if (t->Level() == 2) {
                _meshState->SetLevel(*t, 3);
                completed.push_back(t);
                if (_updateFace) _updateFace->Raise();
                // A listener may have ended the scene's objects; the line
                // and its ends still exist until the end of the frame.
                out->PlayKey();
                if (controllerMakingConnection) controllerMakingConnection->TriangleCompleteFeedback();
            } else if (t->Level() == 1) {
                _meshState->SetLevel(*t, 2);
            } else if (t->Level() == 0) {
                _meshState->SetLevel(*t, 1);
            }
        }
        out->PlayLineConnectionSound();
        CreateLine(&completed);
        return true;
    }

    // Here `out` has an indicator of 0, which is refused either way; false connections on it only
    // decide whether the player sees and hears why.
    if (out->FalseConnections.empty()) return false;
    out->WarningBlinkVertex();
    out->PlayConnectingToZeroSound();
    for (int id : out->FalseConnections)
        if (Mesh_VertexData* partner = _meshState->Vertex(id)) partner->WarningBlinkVertex();
    return false;
}

void Mesh_Line::CreateLine() { CreateLine(nullptr); }

// Uses both ends and `_meshState` unchecked. MakeConnection has tested them by now; another caller
// has to do the same.
void Mesh_Line::CreateLine(const std::vector<Mesh_Triangle*>* completed) {
    Mesh_VertexData* in = InVertex.get();
    Mesh_VertexData* out = OutVertex.get();
    _meshState->Lines.Add(*this);
    in->TrueConnections.push_back(out->VertexID);
    out->TrueConnections.push_back(in->VertexID);
    in->UpdateCounter();
    out->UpdateCounter();
    // A completed triangle has a third corner that is no end of this line, so the two refreshes
    // above miss it.
    if (completed) UpdateCompleteTriangleCounters(*completed);
    UpdateLine();
}

void Mesh_Line::UpdateCompleteTriangleCounters(const std::vector<Mesh_Triangle*>& completed) {
    // Refreshing the vertices of every complete triangle changes only those
    // of the triangles this line completed: no other vertex's lists or
    // triangles changed, and a retired vertex stays as it is.
    for (Mesh_Triangle* t : completed)
        for (int id : t->ToInt())
            if (Mesh_VertexData* v = _meshState->Vertex(id)) v->UpdateCounter();
}

// Leaves triangle levels alone. The ids entered here are the partners that blink when a later
// connection to either vertex is refused at 0. It has the same preconditions as CreateLine.
void Mesh_Line::CreateFalseLine() {
    Mesh_VertexData* in = InVertex.get();
    Mesh_VertexData* out = OutVertex.get();
    _meshState->Lines.Add(*this);
    in->FalseConnections.push_back(out->VertexID);
    out->FalseConnections.push_back(in->VertexID);
    in->UpdateCounter();
    out->UpdateCounter();
    UpdateLine();
}

void Mesh_Line::UpdateLine() {
    Mesh_PrismRenderer* prism = _prismRenderer.get();
    Mesh_VertexData* in = InVertex.get();
    Mesh_VertexData* out = OutVertex.get();
    if (prism && in && out) prism->SetPoints(in->Owner().Position(), out->Owner().Position());
}

void Mesh_Line::ResizeLine() {
    // Built from the base values each time, so selecting twice does not widen twice: a base of
    // 0.01 at player scale 2 gives 0.02, and 0.03 when selected with the default factor of 1.5.
    const float width = (_isSelected ? _selectedLineWidthMod : 1.0f) * (_lineWidth ? _lineWidth->RuntimeValue : 0.01f) *
                        (_playerScale ? _playerScale->RuntimeValue : 1.0f);
    if (Mesh_PrismRenderer* prism = _prismRenderer.get()) prism->SetWidth(width);
}

void Mesh_Line::SelectLine() {
    _isSelected = true;
    ResizeLine();
}

void Mesh_Line::DeselectLine() {
    _isSelected = false;
    ResizeLine();
}

// Takes away the collider and the drawn prism, but leaves the state's line list and the vertices'
// connection lists as they are; DenyLineCreation is what removes the line from the list.
void Mesh_Line::DeleteLine() {
    _isSelected = false;
    ResizeLine();
    if (eng::Collider* collider = _lineCollider.get()) eng::Destroy(*collider);
    if (Mesh_PrismRenderer* prism = _prismRenderer.get()) prism->DestroyLine();
}

void Mesh_Line::DenyLineCreation() {
    if (_meshState) _meshState->Lines.Remove(*this);
}

} // namespace Vorn::MeshScene
