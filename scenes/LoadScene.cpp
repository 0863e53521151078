// "Load": the first scene of the game. A black sky and, after half a second,
// the splash fading in straight ahead; then "MainMenu" is loaded on top and
// "Load" unloads itself once the menu is there (UI_LoadingScreenImageLogic).
//
// The loading sky starts black, the colour the sky has when the game
// starts: `_skyColor` is authored black here, so the splash's sky and the
// menu sky's fade from black agree. The sky is carried on, so the menu's sky
// starts from what this scene showed.
#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/render/WorldImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/xr/DesktopXrBackend.h"
#include "menu/UI_LoadingScreenImageLogic.h"
#include "scenes/InterfaceScenes.h"
#include "scenes/SceneAssets.h"

namespace scenes {

InterfaceRig BuildInterfaceRig(eng::Scene& scene, const PlayerView& view, bool withHands) {
    eng::GameObject& origin = scene.CreateObject("XR Origin");
    eng::GameObject& head = origin.AddChild("Main Camera");
    head.SetLocalPosition({0, eng::kDesktopEyeHeight, 0});
    head.Add<eng::TrackedPoseDriver>(eng::XrNode::Head);
    head.Add<eng::Camera>().fieldOfView = view.verticalFov;
    head.Add<eng::AudioListener>();
    if (!withHands) return {origin, head, origin, origin};
    auto hand = [&](eng::XrNode node, const char* name, float side) -> eng::GameObject& {
        eng::GameObject& h = origin.AddChild(name);
        h.SetLocalPosition({side * 0.2f, eng::kDesktopEyeHeight - 0.35f, 0.3f});
        h.Add<eng::TrackedPoseDriver>(node);
        return h;
    };
    eng::GameObject& left = hand(eng::XrNode::LeftHand, "LeftHand Controller", -1);
    eng::GameObject& right = hand(eng::XrNode::RightHand, "RightHand Controller", 1);
    return {origin, head, left, right};
}

void BuildLoadScene(eng::Scene& scene, eng::AssetDatabase& assets, const PlayerView& view) {
    AddInputReader(scene, Find(assets, asset::Input));
    BuildInterfaceRig(scene, view, false);

    const glm::vec4 black{0, 0, 0, 1};
    eng::MaterialPtr sky = eng::MakeSkyMaterial(black, black, black, "Load sky");
    eng::AddCarriedOnSky(scene, sky);

    eng::GameObject& splash = scene.CreateObject("Splash");
    // The image and the texts lie in the object's XY plane, read from the
    // player's side.
    splash.SetPosition({0, eng::kDesktopEyeHeight + 0.25f, kInterfaceDistance});
    auto& ring = splash.Add<eng::WorldImage>([](eng::WorldImage& i) {
        i.sprite = eng::Sprite::Ring;
        i.size = {0.8f, 0.8f};
        i.ringThickness = 0.12f;
        i.color = {1, 1, 1, 0};
    });
    std::vector<eng::Ref<eng::TextMesh>> texts;
    auto addText = [&](const char* name, const char* words, float y, float size) {
        eng::GameObject& o = splash.AddChild(name);
        o.SetLocalPosition({0, y, 0});
        texts.push_back(&o.Add<eng::TextMesh>([&](eng::TextMesh& t) {
            t.text = words;
            t.characterSize = size;
            t.color = {1, 1, 1, 0};
        }));
    };
    addText("Title", "PELMORA", -0.62f, 0.12f);
    addText("Subtitle", "connect the vertices", -0.85f, 0.045f);

    scene.CreateObject("Loading Screen").Add<Vorn::UI::UI_LoadingScreenImageLogic>([&](auto& logic) {
        logic._image = &ring;
        logic._texts = texts;
        logic._sky = sky;
        logic._sceneStarter = Find(assets, asset::SceneStarter);
        logic._fadeIme = 1.0f;
        logic._skyColor = black;
    });
}

} // namespace scenes
