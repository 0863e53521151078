#pragma once
// One per hand: turns the hand's trigger and delete buttons, and what its
// touch volume is touching, into the player's actions on the puzzle: draw a
// line (release on another vertex), draw a chain of lines in one stroke
// (pass through vertices with the trigger held), delete a vertex's lines or
// the touched lines; with highlights, haptics and sounds for every outcome.
//
// The handler's object carries a trigger volume that moves with the
// controller and a two-point line renderer used as the preview line.
#include "core/Core_InputGetter.h"
#include "core/SO_Input.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Vorn::Sound {
class Sound_PlayControllerSounds;
}
namespace Vorn::Analytics {
class SO_AllData;
}

namespace Vorn::MeshScene {

class SO_MeshState;
class Mesh_VertexData;
class Mesh_Line;
class Mesh_MeshInitializer;

class Mesh_ControllerConnectionHandler final : public eng::Component {
public:
    eng::XrNode _hand = eng::XrNode::RightHand;
    eng::Ref<Vorn::Core::Core_InputGetter> _inputHandler;
    eng::Ref<Mesh_MeshInitializer> _meshManager;
    eng::Ref<Vorn::Sound::Sound_PlayControllerSounds> _controllerSounds;
    Vorn::Core::SO_Input* _input = nullptr;
    SO_MeshState* _meshState = nullptr;
    Vorn::Analytics::SO_AllData* _analytics = nullptr;
    bool _triggerInput_ = false;
    bool _deleteInput_ = false;
    eng::Ref<Mesh_VertexData> _inVertex;
    eng::Ref<Mesh_VertexData> _outVertex;
    eng::Ref<Mesh_VertexData> _bufferVertex;
    // The touched vertex: of the vertices in reach, the one nearest the
    // hand's centre when it came into reach.
    eng::Ref<Mesh_VertexData> _vertexInCollider;
    eng::Ref<Mesh_Line> _lineInCollider;
    eng::Ref<eng::LineRenderer> _lineRend;
    std::vector<eng::Ref<Mesh_VertexData>> _listOfVerticesInColider;
    std::vector<eng::Ref<Mesh_Line>> _listOfLinesInCollider;
    int _multiSelectStreak = 0;

    // Makes the line from _inVertex to _outVertex, with a haptic click;
    // a refused line is destroyed again, with the warning pulse and sound.
    // True when the line was made.
    bool Connect();
    // Called by a line for every triangle it completes.
    void TriangleCompleteFeedback();

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerLeave(eng::Collider& other) override;

private:
    void LetGo();
    void DeleteObjects();
    // The warning pulse and sound: a refused line, a deletion.
    void WarningFeedback();
    // Clones the line template under the model with the two ends set.
    Mesh_Line* CloneLine();
    void ShowPreview(bool shown);
    void Haptic(float amplitude, float duration);
    void Warning();
    void WarningSound();
    float DistanceToHand(const Mesh_VertexData& v) const;
    // Makes `v` the touched vertex: its deletable lines widen, it swells
    // and the hand gets a pulse and a sound.
    void Touch(Mesh_VertexData& v);
    // Touches the nearest vertex still in reach, if any is left.
    void TouchNearestInReach();

    // The vertex behind a touch volume, when it is one the hand reacts to:
    // not closed off, and during a stroke not one with no line left.
    Mesh_VertexData* OpenVertex(eng::Collider& other) const;
    // The line behind a line's touch volume.
    static Mesh_Line* TouchedLine(eng::Collider& other);

    // Vertices of _listOfVerticesInColider that the hand has in reach but is
    // not touching, because another was nearer its centre: leaving them
    // changes nothing; leaving the touched one touches the nearest of them.
    std::vector<eng::Ref<Mesh_VertexData>> m_inReachOnly;
};

} // namespace Vorn::MeshScene
