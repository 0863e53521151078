#include "menu/Mesh_DestroySelfIfTutorial.h"

#include "engine/scene/World.h"
#include "menu/SO_SceneStarter.h"

namespace Vorn::Menu {

void Mesh_DestroySelfIfTutorial::OnCreate() {
    if (!_sceneStarter || !_sceneStarter->IsTutorial) return;
    // Hidden now, so nothing under it comes alive before it goes.
    Owner().SetActive(false);
    eng::Destroy(Owner());
}

} // namespace Vorn::Menu
