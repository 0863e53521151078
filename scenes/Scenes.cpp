/*
 * Ties names to code at start-up: type names to asset classes, and scene names to the functions
 * that build them.
 */
#include "scenes/Scenes.h"

#include "analytics/SO_AllData.h"
#include "blackboard/BlackboardAssets.h"
#include "core/CoreAssets.h"
#include "core/Core_InputGetter.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/mesh/ModelAsset.h"
#include "engine/scene/World.h"
#include "menu/MenuAssets.h"
#include "menu/UiAssets.h"
#include "mesh_scene/MeshSceneAssets.h"
#include "scenes/InterfaceScenes.h"
#include "scenes/MainScene.h"
#include "scenes/MenuScene.h"
#include "scenes/SceneAssets.h"
#include "sound/SoundAssets.h"

namespace scenes {
// The lambda sets _input on the component as it is added; the pointer is stored as given, null
// included.
Vorn::Core::Core_InputGetter& AddInputReader(eng::Scene& scene, Vorn::Core::SO_Input* input) {
    return scene.CreateObject("Input").Add<Vorn::Core::Core_InputGetter>(
        [input](Vorn::Core::Core_InputGetter& reader) { reader._input = input; });
}

void RegisterAssetTypes(eng::AssetDatabase& assets) {
    assets.RegisterType<eng::ModelAsset>("Model");
    RegisterBlackboardAssetTypes(assets);
    Vorn::Core::RegisterCoreAssetTypes(assets);
    Vorn::Menu::RegisterMenuAssetTypes(assets);
    Vorn::UI::RegisterUiAssetTypes(assets);
    Vorn::Sound::RegisterSoundAssetTypes(assets);
    Vorn::MeshScene::RegisterMeshSceneAssetTypes(assets);
    // The string must equal both the type the data names and the type in the asset's SceneAssets.h
    // entry, here asset::AllData.
    assets.RegisterType<Vorn::Analytics::SO_AllData>("SO_AllData");
}

void RegisterScenes(eng::World& world, eng::AssetDatabase& assets, const PlayerView& view) {
    // view is captured by value because it may be a temporary, as the default argument is; assets
    // is captured by reference and must outlive the registered functions.
    world.RegisterScene("Load", [&assets, view](eng::Scene& s) { BuildLoadScene(s, assets, view); });
    world.RegisterScene("Main", [&assets, view](eng::Scene& s) { BuildMainScene(s, assets, view); });
    world.RegisterScene("MainMenu", [&assets, view](eng::Scene& s) { BuildMenuScene(s, assets, view); });
}

} // namespace scenes
