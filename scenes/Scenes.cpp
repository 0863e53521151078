#include "scenes/Scenes.h"

#include "blackboard/BlackboardAssets.h"
#include "core/CoreAssets.h"
#include "core/Core_InputGetter.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/scene/World.h"

namespace scenes {
namespace {

// Every scene reads the controllers through one input reader.
void AddInputReader(eng::Scene& scene, eng::AssetDatabase& assets) {
    auto& getter = scene.CreateObject("Input").Add<Vorn::Core::Core_InputGetter>();
    getter._input = assets.Find<Vorn::Core::SO_Input>("Input");
}

void BuildLoad(eng::Scene& scene, eng::AssetDatabase& assets) {
    AddInputReader(scene, assets);
    scene.CreateObject("Splash");
}

} // namespace

void RegisterAssetTypes(eng::AssetDatabase& assets) {
    RegisterBlackboardAssetTypes(assets);
    Vorn::Core::RegisterCoreAssetTypes(assets);
}

void RegisterScenes(eng::World& world, eng::AssetDatabase& assets) {
    world.RegisterScene("Load", [&assets](eng::Scene& s) { BuildLoad(s, assets); });
}

} // namespace scenes
