/*
 * Fills the menu's settings and puzzle objects from authored assets, starts the scenes they lead
 * to and registers their types with the asset database. Loading has two steps for anything with a
 * mesh: Read keeps the referenced model assets, and OnLoaded takes the meshes out of them, so the
 * mesh fields are not filled until the second step. The scene starter also carries the tutorial
 * flag, which is set before the scene load is requested.
 */
#include "menu/MenuAssets.h"

#include "blackboard/GameEvent.h"
#include "core/SO_Input.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetReader.h"
#include "engine/base/Log.h"
#include "engine/mesh/ModelAsset.h"
#include "engine/scene/World.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_MenuSkyColor.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_SlotSettings.h"
#include "menu/SO_TutorialSettings.h"

namespace Vorn::Menu {
namespace {
// A missing model gives a null mesh, so callers need no check of their own.
eng::MeshPtr MeshOf(const eng::ModelAsset* model) { return model ? model->mesh : nullptr; }
} // namespace

void SO_SceneObject::Read(const eng::AssetReader& r) {
    m_model = r.Asset<eng::ModelAsset>("MeshObject");
    m_helpModel = r.Has("HelpMesh") ? r.Asset<eng::ModelAsset>("HelpMesh") : nullptr;
    ObjectName = r.String("ObjectName", Name());
    SkyColor = r.Color("SkyColor");
    EndSkyColor = r.Color("EndSkyColor");
    GroundColor = r.Color("GroundColor");
    MeshColor = r.Color("MeshColor");
    MeshStartColor = r.Color("MeshStartColor");
    const int ambient = r.Int("AmbientSound", 0);
    if (ambient < 0 || ambient > 5) r.Error("AmbientSound", "not a known ambient sound (0 to 5)");
    // Only 0 to 5 reach the enum: an authored 7 is reported above and stored as 0.
    AmbientSound = static_cast<Vorn::Sound::BgSounds>(ambient >= 0 && ambient <= 5 ? ambient : 0);
    GrabableModelScale = r.Float("GrabableModelScale", 1);
    ForwardRotation = r.Quat("ForwardRotation");
    ObjectNumber = r.Int("ObjectNumber");
    PackName = r.String("PackName");
    PackSKU = r.String("PackSKU");
}

void SO_SceneObject::OnLoaded() {
    if (m_model) MeshObject = MeshOf(m_model); // objects made in code bring their own mesh
    if (m_helpModel) HelpMesh = MeshOf(m_helpModel);
}

void SO_SceneStarter::Read(const eng::AssetReader& r) {
    MenuSceneStartingTime = r.Float("MenuSceneStartingTime", 3);
    IsTutorial = r.Bool("IsTutorial");
    SceneObject = r.Has("SceneObject") ? r.Asset<SO_SceneObject>("SceneObject") : nullptr;
}

void SO_SceneStarter::StartScene() {
    // Clears what an earlier StartTutorial left set; the flag lives in this asset, not in the
    // scene.
    IsTutorial = false;
    eng::World::Current().LoadScene("Main");
}

void SO_SceneStarter::StartTutorial() {
    eng::World& world = eng::World::Current();
    // Checked before the flag changes, so a refused start leaves IsTutorial as it was. The warning
    // is logged once per starter, however often this is called.
    if (!world.HasScene("Tutorial")) {
        if (!m_toldNoTutorial) eng::Log::Warning("The tutorial is not in this build yet: the game stays where it is");
        m_toldNoTutorial = true;
        return;
    }
    IsTutorial = true;
    world.LoadScene("Tutorial");
}

void SO_SceneStarter::StartCredits() { eng::World::Current().LoadScene("Credits"); }

void SO_ObjectSceneSettings::Read(const eng::AssetReader& r) {
    EndPuzzleTimer = r.Float("EndPuzzleTimer", 7);
    SkyChangeTime = r.Float("SkyChangeTime", 3);
    PortalOpeningTime = r.Float("PortalOpeningTime", 3);
    MidSkyBrightness = r.Float("MidSkyBrightness", 0.3f);
}

eng::MeshPtr SO_TutorialSettings::GetMeshFromTutorialStep() const {
    // With three meshes, steps 0 to 2 give a mesh, and -1 or 3 give null. A negative step must be
    // caught here, as the cast below would make it a huge index.
    if (CurrentTutorialStep < 0 || CurrentTutorialStep >= static_cast<int>(TutorialMeshes.size())) return nullptr;
    return TutorialMeshes[static_cast<std::size_t>(CurrentTutorialStep)];
}

void SO_TutorialSettings::Read(const eng::AssetReader& r) {
    m_models = r.AssetArray<eng::ModelAsset>("TutorialMeshes");
    ResetPuzzleTimer = r.Float("ResetPuzzleTimer", 3);
    TutorialMeshColor = r.Color("TutorialMeshColor");
    SkyColor = r.Color("SkyColor");
    GroundColor = r.Color("GroundColor");
    CurrentTutorialStep = r.Int("CurrentTutorialStep");
}

void SO_TutorialSettings::OnLoaded() {
    // Emptied first, so a repeated call rebuilds the list instead of appending to it.
    TutorialMeshes.clear();
    // A null model still adds a null entry, which keeps each mesh at the index of its step.
    for (const eng::ModelAsset* model : m_models) TutorialMeshes.push_back(MeshOf(model));
}

void SO_SlotSettings::Read(const eng::AssetReader& r) {
    UnlockedSphereScale = r.Float("UnlockedSphereScale", 0.43704f);
    LockedSphereScale = r.Float("LockedSphereScale", 0.2f);
    SceneStarter = r.Has("SceneStarter") ? r.Asset<SO_SceneStarter>("SceneStarter") : nullptr;
    Input = r.Has("Input") ? r.Asset<Vorn::Core::SO_Input>("Input") : nullptr;
    StartMenuSceneEvent = r.Has("StartMenuSceneEvent") ? r.Asset<GameEvent>("StartMenuSceneEvent") : nullptr;
}

void SO_MenuSkyColor::Read(const eng::AssetReader& r) {
    // The present values are the fallbacks, so an omitted key changes nothing.
    SkyColorTop = r.Color("SkyColorTop", SkyColorTop);
    SkyColorBottom = r.Color("SkyColorBottom", SkyColorBottom);
}

glm::vec4 MenuMiddleSkyColor(glm::vec4 top, float brightness) {
    // Moves each channel the given part of the way to white: a top of (0.2, 0.4, 0.6, 1) at
    // brightness 0.3 gives (0.44, 0.58, 0.72, 1).
    return glm::mix(top, glm::vec4(1), glm::clamp(brightness, 0.0f, 1.0f));
}

void RegisterMenuAssetTypes(eng::AssetDatabase& assets) {
    assets.RegisterType<SO_SlotSettings>("SO_SlotSettings");
    assets.RegisterType<SO_MenuSkyColor>("SO_MenuSkyColor");
    assets.RegisterType<SO_SceneObject>("SO_SceneObject");
    assets.RegisterType<SO_SceneStarter>("SO_SceneStarter");
    assets.RegisterType<SO_ObjectSceneSettings>("SO_ObjectSceneSettings");
    assets.RegisterType<SO_TutorialSettings>("SO_TutorialSettings");
    assets.RegisterType<SO_ObjectPack>("SO_ObjectPack");
    assets.RegisterType<SO_AllPacksAvailable>("SO_AllPacksAvailable");
}

} // namespace Vorn::Menu
