#pragma once
// Settings shared by every object slot of the menu. The sizes are authored
// (assets/menu/SlotSettings.json); the mystery shape's template and the three
// materials are scene content, set by the menu's set-up each time it is built
// (the asset outlives the scene, its templates do not: Refs test empty once
// the menu is gone).
#include "engine/assets/DataAsset.h"
#include "engine/scene/Material.h"
#include "engine/scene/Object.h"

class GameEvent;
namespace eng {
class GameObject;
}
namespace Vorn::Core {
class SO_Input;
}

namespace Vorn::Menu {

class SO_SceneStarter;

class SO_SlotSettings final : public eng::DataAsset {
public:
    eng::Ref<eng::GameObject> IncognitoSlotTemplate; // the mystery shape of the NextModel slot
    eng::MaterialPtr IncognitoTemplateMaterial;      // every mesh of the mystery shape
    eng::MaterialPtr IncognitoSphereMaterial;        // the NextModel slot's sphere
    eng::MaterialPtr LockedSphereMaterial;           // a Locked slot's sphere
    float UnlockedSphereScale = 0.43704f;
    float LockedSphereScale = 0.2f;
    SO_SceneStarter* SceneStarter = nullptr; // receives the chosen object
    Vorn::Core::SO_Input* Input = nullptr;   // InputEnabled goes off when a slot starts a scene
    GameEvent* StartMenuSceneEvent = nullptr;

    void Read(const eng::AssetReader& reader) override;
};

} // namespace Vorn::Menu
