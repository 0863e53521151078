/*
 * Turns one hand's buttons and trigger volume into lines drawn and removed. The enter and leave
 * callbacks keep lists of what the hand is in and choose the one touched vertex; the per-frame
 * update reads that choice when a button changes. A press stores the start in _inVertex; a
 * release, or leaving another vertex with the trigger held, stores the end in _outVertex and calls
 * Connect, which clones and tries the line. In a chained stroke the leave callback clears
 * _triggerInput_, so that the next update sees a new press and starts from the vertex just passed.
 */
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"

#include "analytics/SO_AllData.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_LineCollider.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"
#include "sound/Sound_PlayControllerSounds.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace Vorn::MeshScene {
namespace {

template <class T>
void RemoveFirst(std::vector<eng::Ref<T>>& list, const eng::Ref<T>& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

template <class T>
bool Contains(const std::vector<eng::Ref<T>>& list, const eng::Ref<T>& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

float Mesh_ControllerConnectionHandler::DistanceToHand(const Mesh_VertexData& v) const {
    return glm::distance(v.Owner().Position(), Owner().Position());
}

void Mesh_ControllerConnectionHandler::OnCreate() {
    if (!_lineRend) _lineRend = Owner().Get<eng::LineRenderer>();
}

void Mesh_ControllerConnectionHandler::OnStart() {
    if (eng::LineRenderer* line = _lineRend.get()) line->SetPositionCount(2);
    ShowPreview(false);
}

void Mesh_ControllerConnectionHandler::ShowPreview(bool shown) {
    if (eng::LineRenderer* line = _lineRend.get()) line->visible = shown;
}

void Mesh_ControllerConnectionHandler::Haptic(float amplitude, float duration) {
    if (auto* input = _inputHandler.get()) input->HapticClick(_hand, 0, amplitude, duration);
}

void Mesh_ControllerConnectionHandler::Warning() {
    if (auto* input = _inputHandler.get()) input->HapticWarning(_hand);
}

void Mesh_ControllerConnectionHandler::WarningSound() {
    if (auto* sounds = _controllerSounds.get()) sounds->PlayWarningSound();
}

void Mesh_ControllerConnectionHandler::TriangleCompleteFeedback() {
    if (auto* input = _inputHandler.get()) input->HapticClick(0.5f, 0.03f);
}

// _triggerInput_ and _deleteInput_ remember that a button was already down, so each press acts
// once however many frames it lasts.
void Mesh_ControllerConnectionHandler::OnUpdate() {
    if (!_input) return;
    // An open menu ends a stroke as a release would. The delete button is not read meanwhile, so
    // one held throughout is not a new press afterwards, while a trigger still held when the menu
    // closes is.
    if (_input->IsMenuOpen) {
        LetGo();
        return;
    }
    if (_input->GetTrigger(_hand)) {
        if (!_triggerInput_) {
            _triggerInput_ = true;
            if (!_inVertex && _vertexInCollider) {
                _inVertex = _vertexInCollider;
                Mesh_VertexData* in = _inVertex.get();
                // The vertex may have been closed off or used up since it was touched; the press
                // then starts no line, and deletes nothing either.
                if (in->IsVertexClosedOff() || in->NumberIndicator() == 0) {
                    _inVertex.Reset();
                } else {
                    ShowPreview(true);
                    Haptic(0.8f, 0.01f);
                }
            } else {
                DeleteObjects();
            }
        }
        if (Mesh_VertexData* in = _inVertex.get()) {
            if (eng::LineRenderer* line = _lineRend.get()) {
                line->SetPositionCount(2);
                line->SetPosition(0, in->Owner().Position());
                line->SetPosition(1, Owner().Position());
            }
        }
    } else {
        LetGo();
    }
    if (_input->GetDeleteButton(_hand)) {
        if (!_deleteInput_) {
            _deleteInput_ = true;
            DeleteObjects();
        }
    } else if (_deleteInput_) {
        _deleteInput_ = false;
    }
}

void Mesh_ControllerConnectionHandler::LetGo() {
    if (!_triggerInput_) return;
    _triggerInput_ = false;
    // Letting go inside the start vertex comes here too, with both ends the same, and
    // MakeConnection decides what becomes of it. The end vertex deflates whether or not the line
    // was made.
    if (_inVertex && _vertexInCollider) {
        _outVertex = _vertexInCollider;
        Connect();
        if (Mesh_VertexData* out = _outVertex.get()) out->PopDeflate();
        _outVertex.Reset();
    } else if (_inVertex) {
        WarningSound();
    }
    ShowPreview(false);
    _inVertex.Reset();
    _multiSelectStreak = 0;
    // After a chained line the touched vertex is one the hand has already left; with the stroke
    // over and no vertex in reach it is forgotten.
    if (_vertexInCollider && _listOfVerticesInColider.empty()) _vertexInCollider.Reset();
}

// Returns null when the template or the model is missing or the clone carries no Mesh_Line. The
// ends are set here because Connect hands MakeConnection nothing but this handler.
Mesh_Line* Mesh_ControllerConnectionHandler::CloneLine() {
    eng::GameObject* templ = _meshState ? _meshState->LineTemplate.get() : nullptr;
    Mesh_MeshInitializer* model = _meshManager.get();
    if (!templ || !model) return nullptr;
    eng::GameObject& clone = GetWorld().Clone(*templ, &model->Owner());
    Mesh_Line* line = clone.Get<Mesh_Line>();
    if (!line) {
        eng::Destroy(clone);
        return nullptr;
    }
    line->InVertex = _inVertex;
    line->OutVertex = _outVertex;
    return line;
}

bool Mesh_ControllerConnectionHandler::Connect() {
    Mesh_Line* line = CloneLine();
    if (line && line->MakeConnection(this)) {
        Haptic(0.7f, 0.005f);
        return true;
    }
    if (line) eng::Destroy(line->Owner());
    WarningFeedback();
    return false;
}

void Mesh_ControllerConnectionHandler::WarningFeedback() {
    Warning();
    WarningSound();
}

// A touched vertex takes precedence over touched lines, except during a chained stroke, when only
// the lines are considered.
void Mesh_ControllerConnectionHandler::DeleteObjects() {
    if (Mesh_VertexData* vertex = _vertexInCollider.get(); vertex && _multiSelectStreak == 0) {
        if (_meshState) _meshState->DeleteLinesConnectedToVertex(*vertex);
        // A line's object goes at the end of its removal; a line removed
        // from the state is no longer one to delete either.
        std::erase_if(_listOfLinesInCollider, [this](const eng::Ref<Mesh_Line>& l) {
            return !l || l->Owner().IsDestroyPending() || !_meshState || !_meshState->Lines.Contains(*l);
        });
        WarningFeedback();
    } else if (!_listOfLinesInCollider.empty()) {
        // The lines are gathered before any is removed, since erasing from the list while walking
        // it would invalidate the loop. Each is gathered once, even if listed twice, and only when
        // _meshState is set, so the removal below can use it unchecked.
        std::vector<eng::Ref<Mesh_Line>> collected;
        for (const auto& l : _listOfLinesInCollider)
            if (l && !l->Owner().IsDestroyPending() && _meshState && _meshState->Lines.Contains(*l) &&
                _meshState->IsLineSelecteable(*l) &&
                std::find(collected.begin(), collected.end(), l) == collected.end())
                collected.push_back(l);
        for (const auto& l : collected) {
            RemoveFirst(_listOfLinesInCollider, l);
            if (Mesh_Line* line = l.get()) _meshState->RemoveSingleLine(*line);
        }
        if (!collected.empty()) WarningFeedback();
    }
    if (_analytics) ++_analytics->NumberOfLineDeletes;
}

Mesh_VertexData* Mesh_ControllerConnectionHandler::OpenVertex(eng::Collider& other) const {
    eng::GameObject& o = other.Owner();
    if (!o.CompareTag("Vertex")) return nullptr;
    Mesh_VertexData* v = o.Get<Mesh_VertexData>();
    if (!v || v->IsVertexClosedOff()) return nullptr;
    // A vertex with no line left to draw does not stop a stroke.
    if (_multiSelectStreak > 0 && v->NumberIndicator() == 0) return nullptr;
    return v;
}

Mesh_Line* Mesh_ControllerConnectionHandler::TouchedLine(eng::Collider& other) {
    eng::GameObject& o = other.Owner();
    if (!o.CompareTag("Line")) return nullptr;
    auto* lineCollider = o.Get<Mesh_LineCollider>();
    return lineCollider ? lineCollider->Line.get() : nullptr;
}

void Mesh_ControllerConnectionHandler::OnTriggerEnter(eng::Collider& other) {
    if (Mesh_Line* line = TouchedLine(other)) {
        _lineInCollider = line;
        _listOfLinesInCollider.emplace_back(line);
        if (_meshState && _meshState->IsLineSelecteable(*line)) {
            line->SelectLine();
            Haptic(0.4f, 0.005f);
        }
        return;
    }
    Mesh_VertexData* v = OpenVertex(other);
    // In a chained stroke the vertex just passed still counts as touched though the hand has left
    // it, so coming back to it is not a new touch.
    if (!v || (_multiSelectStreak > 0 && _vertexInCollider == v)) return;
    _listOfVerticesInColider.emplace_back(v);
    RemoveFirst(m_inReachOnly, eng::Ref<Mesh_VertexData>(v));
    // Several vertices in reach: the hand touches the one nearest its
    // centre; the others are only in reach until it moves nearer to them.
    Mesh_VertexData* current = _vertexInCollider.get();
    // The touched vertex competes only while the hand is really in it, which may no longer be so
    // after a chained line. On equal distances it keeps the touch: with both at 3 cm, the newcomer
    // is merely in reach.
    const bool currentInReach =
        current && current != v && Contains(_listOfVerticesInColider, eng::Ref<Mesh_VertexData>(current));
    if (currentInReach && DistanceToHand(*current) <= DistanceToHand(*v)) {
        m_inReachOnly.emplace_back(v);
        return;
    }
    if (currentInReach) {
        if (!current->IsVertexClosedOff()) {
            if (_meshState) _meshState->LinesSelection(*current, false);
            current->Inflate(false);
        }
        m_inReachOnly.emplace_back(current);
    }
    Touch(*v);
}

void Mesh_ControllerConnectionHandler::Touch(Mesh_VertexData& v) {
    _vertexInCollider = &v;
    // Lines in reach lose their highlight before the vertex's own lines get theirs; the other way
    // round, a line in both groups would end up without it.
    for (const auto& l : _listOfLinesInCollider)
        if (Mesh_Line* line = l.get()) line->DeselectLine();
    if (_meshState) _meshState->LinesSelection(v, true);
    Haptic(0.4f, 0.005f);
    if (v.NumberIndicator() > 0) {
        v.Inflate(true);
        if (auto* sounds = _controllerSounds.get())
            sounds->PlayTouchVertexSound(_inputHandler ? _inputHandler->GetVelocity(_hand) : 0.0f);
    }
}

// Passes over vertices that are gone or closed off; of equals the one listed first wins, so
// distances 4, 2 and 2 give the second.
void Mesh_ControllerConnectionHandler::TouchNearestInReach() {
    Mesh_VertexData* nearest = nullptr;
    for (const auto& r : m_inReachOnly) {
        Mesh_VertexData* u = r.get();
        if (!u || u->IsVertexClosedOff()) continue;
        if (!nearest || DistanceToHand(*u) < DistanceToHand(*nearest)) nearest = u;
    }
    if (!nearest) return;
    RemoveFirst(m_inReachOnly, eng::Ref<Mesh_VertexData>(nearest));
    Touch(*nearest);
}

void Mesh_ControllerConnectionHandler::OnTriggerLeave(eng::Collider& other) {
    if (Mesh_Line* line = TouchedLine(other)) {
        line->DeselectLine();
        const eng::Ref<Mesh_Line> ref(line);
        RemoveFirst(_listOfLinesInCollider, ref);
        if (_listOfLinesInCollider.empty()) {
            _lineInCollider.Reset();
        } else if (_lineInCollider == ref) {
            _lineInCollider = _listOfLinesInCollider.front();
        }
        return;
    }
    Mesh_VertexData* v = OpenVertex(other);
    if (!v) return;
    const eng::Ref<Mesh_VertexData> ref(v);
    if (Contains(m_inReachOnly, ref)) {
        // Out of reach of a vertex the hand was not touching: nothing changes.
        RemoveFirst(m_inReachOnly, ref);
        RemoveFirst(_listOfVerticesInColider, ref);
        return;
    }
    // The vertex being left has not been taken out of the list yet, so this loop also shrinks it
    // back; removing it first would leave it swollen and its lines highlighted.
    for (const auto& u : _listOfVerticesInColider) {
        Mesh_VertexData* touched = u.get();
        if (!touched || touched->IsVertexClosedOff() || Contains(m_inReachOnly, u)) continue;
        if (_meshState) _meshState->LinesSelection(*touched, false);
        touched->Inflate(false);
    }
    RemoveFirst(_listOfVerticesInColider, ref);
    _vertexInCollider.Reset();
    if (_input && _input->GetTrigger(_hand) && _inVertex && _inVertex != v) {
        // Passing through a vertex with the trigger held draws the line to
        // it and starts the next one there.
        _outVertex = v;
        _bufferVertex = v;
        // Leaving B with A as the start draws A to B and makes the streak 1. Clearing
        // _triggerInput_ lets the next update start at B if it has a line left, and leaving C then
        // draws B to C, streak 2. A refused line leaves _triggerInput_ set, so the stroke draws no
        // more until the trigger is let go.
        if (Connect()) {
            _triggerInput_ = false;
            _vertexInCollider = _bufferVertex;
            _multiSelectStreak += 1;
        } else {
            _multiSelectStreak = 0;
        }
        v->PopDeflate();
        ShowPreview(false);
        _inVertex.Reset();
        _outVertex.Reset();
    }
    // The touched vertex is left while others are still in reach: the
    // nearest of them is touched now, as if the hand had just come to it;
    // but not while a line is being drawn, or merely leaving that one would
    // then count as passing through it and draw a line to it (which one is
    // left first depends on the order the volumes are reported in).
    const bool drawing = _input && _input->GetTrigger(_hand) && _inVertex;
    // The value of drawing is worked out after the reset above, so it holds when the hand leaves
    // the start vertex itself, but not after a line was made or refused here.
    if (!_vertexInCollider && !m_inReachOnly.empty() && !drawing) {
        TouchNearestInReach();
        if (_vertexInCollider) return;
    }
    // Touch took the highlight off these lines in favour of the vertex; they get it back unless
    // another vertex took over above.
    for (const auto& l : _listOfLinesInCollider)
        if (Mesh_Line* line = l.get(); line && _meshState && _meshState->IsLineSelecteable(*line)) line->SelectLine();
}

} // namespace Vorn::MeshScene
