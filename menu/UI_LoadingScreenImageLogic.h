#pragma once
// The loading scene's work ("Load", the first scene of the game): when
// created it colours the whole sky `_skyColor` and starts listening for
// scenes loaded; when it starts it clears the chosen object, waits 0.5 s with
// the splash invisible, fades the splash in over `_fadeIme` seconds (alpha
// only, the image's colour kept white), then loads "MainMenu" additively, so
// the splash stays on screen while the menu is built. Once "MainMenu" has
// loaded it unloads "Load" (only while "Load" is loaded: a later load of
// the menu unloads nothing). The listening ends with the component.
//
// `_texts` belong to the splash (the game's name under its picture) and take
// the splash's colour as it fades.
#include "engine/render/TextMesh.h"
#include "engine/render/WorldImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace Vorn::Menu {
class SO_SceneStarter;
}

namespace Vorn::UI {

class UI_LoadingScreenImageLogic final : public eng::Component {
public:
    eng::Ref<eng::WorldImage> _image;
    std::vector<eng::Ref<eng::TextMesh>> _texts;
    eng::MaterialPtr _sky;
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr;
    float _fadeIme = 1;
    glm::vec4 _skyColor{0, 0, 0, 1};

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    eng::Routine ShowSplashThenLoad();
    void SetSplashAlpha(float alpha);

    std::uint64_t m_loadedToken = 0;
};

} // namespace Vorn::UI
