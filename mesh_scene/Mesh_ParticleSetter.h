#pragma once
// The celebration's particles: answers every completion by bringing particle
// effects to the finished model and, outside the tutorial, letting off a
// series of fireworks around the player, each with its own sound. Its own
// scene object is the centre of the fireworks; it moves to the player's head
// at each completion.
//
// OnPuzzleCompletion (response to completePuzzle):
//   - every effect of _particles (a normal run) or _tutorialShapeParticles
//     (a tutorial run) is moved to the model, made a child of the rig (so it
//     stays in the player's frame), given local scale 1 and shown;
//   - a normal run then lets the fireworks off in list order: before each a
//     pause drawn from the World's random numbers, uniform in
//     [_minFiredowksPeriodDelay, _maxFiredowksPeriodDelay] seconds; then the
//     firework is shown (hidden first if it was showing, so it bursts anew)
//     and SingleFirework plays from a new audio source on it, routed to
//     _mixerGroup. With n fireworks the last goes off between min × n and
//     max × n seconds after the completion; an empty list lets off nothing.
//     A later completion starts the series over.
// OnPuzzleReset (response to resetPuzzle): every tutorial effect is hidden,
// moved to the model and made a child of this object again, ready for the
// next tutorial shape.
// References may be empty (skipped). The routine ends with this component.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace eng {
class AudioMixerGroup;
}
namespace Vorn::Menu {
class SO_SceneStarter;
}
namespace Vorn::Sound {
class SO_UiSounds;
}

namespace Vorn::MeshScene {

class Mesh_ParticleSetter final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _xrRig;
    eng::Ref<eng::GameObject> _playerHead;
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr; // IsTutorial
    eng::Ref<eng::GameObject> _meshTransform;
    Vorn::Sound::SO_UiSounds* _sounds = nullptr; // SingleFirework
    float _minFiredowksPeriodDelay = 0.2f;       // seconds
    float _maxFiredowksPeriodDelay = 1.7f;       // seconds
    eng::AudioMixerGroup* _mixerGroup = nullptr;
    std::vector<eng::Ref<eng::GameObject>> _particles;
    std::vector<eng::Ref<eng::GameObject>> _tutorialShapeParticles;
    std::vector<eng::Ref<eng::GameObject>> _fireworkParticles;

    // Response to completePuzzle.
    void OnPuzzleCompletion();
    // Response to resetPuzzle.
    void OnPuzzleReset();
    // Plays SingleFirework from a new source on firework i (none out of range).
    void PlayFireworkSound(int i);
    // The fireworks are still being let off.
    bool IsLettingOff() const;

private:
    eng::Routine FireworkExploder();
    void BringToModel(const std::vector<eng::Ref<eng::GameObject>>& effects);

    eng::RoutineHandle m_exploder;
};

} // namespace Vorn::MeshScene
