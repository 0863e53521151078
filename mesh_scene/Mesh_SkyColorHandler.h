#pragma once
// The puzzle scene's sky as the puzzle progresses.
//
// When it starts, the sky blends over SkyChangeTime seconds from what it
// shows (the sky carried on from the previous scene, see
// engine/render/SkyMaterial.h) to the object's sky: the top band to
// SkyColor, the horizon to SkyColor brightened by MidSkyBrightness towards
// white, the bottom band to GroundColor (the tutorial's colours in a tutorial
// run). Each frame moves from the band's present value, so the blend is quick
// at first and lands exactly on its targets in its last frame.
//
// After that blend, each new face (OnUpdateMesh, the line's updateFace event)
// starts a step of _skyChangeIncrementTime seconds that closes the share
// C / T of what remains between the top band and the object's EndSkyColor
// (C complete triangles of T); at completion the top band is EndSkyColor. A
// step started while one runs replaces it, from the colour reached so far.
// Faces closed during the opening blend, and every face of a tutorial run,
// leave the sky alone. The ground band is only touched by the opening blend.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

#include <glm/vec4.hpp>

namespace Vorn::Menu {
class SO_SceneStarter;
class SO_ObjectSceneSettings;
class SO_TutorialSettings;
} // namespace Vorn::Menu

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_SkyColorHandler final : public eng::Component {
public:
    Menu::SO_SceneStarter* _sceneStarter = nullptr;
    Menu::SO_ObjectSceneSettings* _sceneSettings = nullptr;
    Menu::SO_TutorialSettings* _tutorialSettings = nullptr;
    SO_MeshState* _meshState = nullptr;
    float _skyChangeIncrementTime = 1;
    // The scene's sky material; when the scene sets none, the first
    // SkyMaterial's when this component is created. With none at all the
    // handler does nothing.
    eng::MaterialPtr _skyMaterial;

    void OnUpdateMesh();

    // The top colour as this handler last set it.
    glm::vec4 CurrentSkyColor() const { return _currentSkyColor; }
    bool IsDoneWithInitialSkyLerp() const { return _isDoneWithInitialSkyLerp; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    eng::Routine ChangeSky(glm::vec4 sky, glm::vec4 ground);
    eng::Routine GradualSkyChange();
    bool IsTutorial() const;
    float MidSkyBrightness() const;

    glm::vec4 _currentSkyColor{0};
    bool _isDoneWithInitialSkyLerp = false;
    eng::RoutineHandle m_step;
};

} // namespace Vorn::MeshScene
