#pragma once
// The short ending of a puzzle solved before: the player may pick up and
// look at the finished model; once it has been left alone for a moment it
// shrinks away with a whoosh and the scene moves on.
//
// OnStartEndSequence (response to endSequence) waits _grabbingTime seconds,
// then counts the time the model is not held (_meshBeingGrabbed); every grab
// sets the count back to 0. When the model has been left alone for
// _timeToShrink seconds the shrink begins, once and for good:
//   - controller input is turned off for the rest of the scene (_input's
//     InputEnabled; the next scene turns it on again), and every component
//     of _grabbers is disabled, so a grip that stays held, or reads as held
//     once input has stopped being refreshed, cannot take the shrinking
//     model out of its tween;
//   - the model's local scale goes to zero over _shrinkingTime seconds
//     (ease-in cubic) and WhooshBig plays, non-positional, from a new audio
//     source on the model;
//   - _shrinkingTime seconds later the scene manager's OnReturnToMainMenu is
//     called. The call is timed by this component, not by the tween, so it
//     comes even if the model's tweens are cancelled or the model is gone.
// Every reference may be empty: that part is skipped (with no scene manager
// nothing is loaded). A second OnStartEndSequence is ignored. The routines
// belong to this component and end with it.
#include "blackboard/ValueVariables.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Vorn::Core {
class SO_Input;
}
namespace Vorn::Sound {
class SO_UiSounds;
}

namespace Vorn::MeshScene {

class Mesh_SceneManager;

class Mesh_EndSequence final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _meshObject;
    BoolVariable* _meshBeingGrabbed = nullptr;
    Vorn::Sound::SO_UiSounds* _sounds = nullptr; // WhooshBig
    Vorn::Core::SO_Input* _input = nullptr;      // InputEnabled
    eng::Ref<Mesh_SceneManager> _sceneManager;
    // What could take hold of the model (the hands' grabbers): disabled when
    // the shrink begins.
    std::vector<eng::Ref<eng::Component>> _grabbers;
    float _shrinkingTime = 1;  // seconds
    float _timeToShrink = 1;   // seconds left alone before the shrink
    float _grabbingTime = 3;   // seconds before the count begins
    bool _localUpdate = false; // the count runs
    float timer = 0;           // seconds the model has been left alone

    // Response to endSequence.
    void OnStartEndSequence();
    // One frame of the count; begins the shrink when it is reached.
    void LocalUpdate();
    // The shrink has begun (input and grabbers are off from then on).
    bool IsShrinking() const { return m_shrinking; }

private:
    eng::Routine EndSequence();
    eng::Routine MoveOnAfterShrink();
    void BeginShrink();

    bool m_started = false;
    bool m_shrinking = false;
};

} // namespace Vorn::MeshScene
