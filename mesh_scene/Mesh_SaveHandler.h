#pragma once
// Records progress when the puzzle is complete. A normal run advances the
// pack's progress when the model was the pack's next unsolved object and
// counts every completion; a tutorial run steps through the tutorial's shapes
// and, after the last, stores the tutorial as completed, leaving pack
// progress and the total alone.
//
// Bind OnPuzzleComplete to the puzzle-complete event so that it answers
// before the scene's flow, which reads the step and _hasCompletedNewMesh
// written here.
#include "engine/scene/Component.h"

class BoolVariable;

namespace Vorn::Menu {
class SO_SceneStarter;
class SO_TutorialSettings;
} // namespace Vorn::Menu

namespace Vorn::MeshScene {

class Mesh_SaveHandler final : public eng::Component {
public:
    Vorn::Menu::SO_SceneStarter* _sceneStartingSettings = nullptr;
    Vorn::Menu::SO_TutorialSettings* _tutorialSettings = nullptr; // may be absent: a tutorial run then records nothing
    BoolVariable* _hasCompletedNewMesh = nullptr;

    void OnPuzzleComplete();
    void HandleSaveIncrementation();

    void OnStart() override;
};

} // namespace Vorn::MeshScene
