#pragma once
// The menu side of the sky: three timed fades of the scene's sky material's
// bands "_ColorT", "_ColorM" and "_ColorB" (the material is the scene's
// eng::SkyMaterial when none is set).
//   Menu_SkyChanger   when it starts: each frame each band moves from where it
//                     is towards the menu's colours by t / SkyChangeTime.
//   Menu_SkyResetter  when it starts: ChangeSky(SkyColorTop, SkyColorBottom),
//                     an ease-out-quad fade from the present colours.
//   Menu_LoadSceneSkyHandler  the loading scene's: black when created, then an
//                     ease-in-out-sine fade to its colours after a timer, at
//                     once, or when ChangeSky() is called.
// The middle band of the menu is SkyColorTop moved towards white by
// MidSkyBrightness. Every fade ends exactly on its targets.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"
#include "menu/FunctionInvokingType.h"

#include <glm/vec4.hpp>

namespace Vorn::Menu {

class SO_MenuSkyColor;
class SO_ObjectSceneSettings;

float EaseOutQuad(float x);   // 1 - (1 - x)^2
float EaseInOutSine(float x); // (1 - cos(pi x)) / 2

class Menu_SkyChanger final : public eng::Component {
public:
    SO_ObjectSceneSettings* _sceneSettings = nullptr;
    SO_MenuSkyColor* _menuSkyColor = nullptr;
    eng::MaterialPtr _skyMaterial;
    void OnCreate() override;
    void OnStart() override;

private:
    eng::Routine Fade();
};

class Menu_SkyResetter final : public eng::Component {
public:
    SO_MenuSkyColor* _menuSkySettings = nullptr;
    SO_ObjectSceneSettings* _sceneSettings = nullptr;
    eng::MaterialPtr _skyMaterial;
    void OnCreate() override;
    void OnStart() override;
    void ChangeSky(glm::vec4 sky, glm::vec4 ground);

private:
    eng::Routine Fade(glm::vec4 sky, glm::vec4 ground);
};

class Menu_LoadSceneSkyHandler final : public eng::Component {
public:
    FunctionInvokingType _howToChangeSky = FunctionInvokingType::WaitForTimer;
    float _timeToChangeSky = 5;
    float _skyChangeDuration = 3;
    glm::vec4 _topColor{1}, _middleColor{1}, _bottomColor{1};
    eng::MaterialPtr _skyMaterial;

    void OnCreate() override; // takes the sky material, MakeSkyBlack()
    void OnStart() override;
    void MakeSkyBlack();
    void ChangeSky(); // starts the fade now (InvokeFunction mode)

private:
    eng::Routine WaitThenLerp();
    eng::Routine LerpSky();
    eng::RoutineHandle m_fade;
};

} // namespace Vorn::Menu
