#pragma once
// The model's colour as the puzzle progresses, on the model's object. It
// writes "_MainColor" and "_ShinePosition" of its renderer's own material
// instance (eng::MeshRenderer::MaterialInstance), so other renderers that
// shared the model's material keep theirs; the scene gives the renderer a
// "Face" material.
//
// At start the faces take the object's MeshStartColor (the tutorial's
// TutorialMeshColor in a tutorial run). Each quarter of progress
// (OnFirstQuarter, OnHalfCompletion, OnThirdQuarter) moves the colour in one
// second to 25, 50 and 75 % of the way to the object's MeshColor; the first
// quarter's change always starts from MeshStartColor, the others from the
// colour reached. At completion (OnPuzzleCompletion) the colour moves in one
// second to MeshColor, and a band of light sweeps twice across the model,
// each sweep lasting EndPuzzleTimer / 3 seconds. A colour change replaces the
// one running; while one runs, the band is held at rest (-0.3) each frame,
// so the sweep shows once the colour has landed.
//
// In a tutorial run the colour stays the tutorial's and only the sweep
// plays. Once complete, stage events are ignored until the puzzle is reset:
// the completion's colour is the last word even when a stage event of the
// same closing face answers after it. OnResetPuzzle stops the sweep and puts
// the band back to rest.
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

namespace Vorn::Menu {
class SO_SceneStarter;
class SO_ObjectSceneSettings;
class SO_TutorialSettings;
} // namespace Vorn::Menu

namespace Vorn::MeshScene {

class Mesh_MeshMaterialHandler final : public eng::Component {
public:
    static constexpr float kShineRest = -0.3f;

    Menu::SO_SceneStarter* _SceneStarter = nullptr;
    Menu::SO_TutorialSettings* _tutorialSettings = nullptr;
    Menu::SO_ObjectSceneSettings* _scebeSettings = nullptr;

    void SetMeshColor(glm::vec4 meshColor);
    // From the object's MeshStartColor (at 0) to its MeshColor (at 1).
    glm::vec4 LerpedColorValue(float value) const;

    void OnFirstQuarter();
    void OnHalfCompletion();
    void OnThirdQuarter();
    void OnPuzzleCompletion();
    void OnResetPuzzle();

    // The colour the last colour change set (transparent black before any).
    glm::vec4 CurrentModelColor() const { return _currentModelColor; }
    bool IsChangingColor() const;
    bool IsShining() const;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    eng::Routine LerpColor(glm::vec4 startColor, glm::vec4 endColor);
    eng::Routine LerpMeshShine();
    void StartColorChange(glm::vec4 from, float share);
    eng::Material* Model();
    bool IsTutorial() const;

    eng::Ref<eng::MeshRenderer> _meshRend;
    glm::vec4 _currentModelColor{0};
    eng::RoutineHandle m_change;
    eng::RoutineHandle m_shine;
    bool m_complete = false;
};

} // namespace Vorn::MeshScene
