/*
 * Runs the splash and hands over to the menu. OnCreate subscribes before OnStart starts the
 * routine, so the listener is in place when the routine's last step loads the menu. That load
 * comes back through the listener, which unloads the splash scene. The token kept in between lets
 * OnDestroy end the subscription.
 */
#include "menu/UI_LoadingScreenImageLogic.h"

#include "engine/scene/World.h"
#include "menu/SO_SceneStarter.h"
#include "menu/UI_Fading.h"

namespace Vorn::UI {

void UI_LoadingScreenImageLogic::OnCreate() {
    eng::World& world = GetWorld();
    m_loadedToken = world.SubscribeSceneLoaded([&world](eng::Scene& scene, eng::LoadMode) {
        if (scene.Name() == "MainMenu" && world.FindLoadedScene("Load")) world.UnloadScene("Load");
    });
    if (_sky)
        for (const char* band : {"_ColorT", "_ColorM", "_ColorB"}) _sky->SetColor(band, _skyColor);
}

void UI_LoadingScreenImageLogic::OnDestroy() {
    GetWorld().UnsubscribeSceneLoaded(m_loadedToken);
    m_loadedToken = 0;
}

void UI_LoadingScreenImageLogic::OnStart() {
    if (_sceneStarter) _sceneStarter->SceneObject = nullptr;
    SetSplashAlpha(0);
    StartRoutine(ShowSplashThenLoad());
}

void UI_LoadingScreenImageLogic::SetSplashAlpha(float alpha) {
    if (auto* image = _image.get()) image->color = {1, 1, 1, alpha};
    // Texts keep their own red, green and blue and take only the alpha, while the image's colour
    // is written whole.
    for (const auto& t : _texts)
        if (auto* text = t.get()) text->color.a = alpha;
}

eng::Routine UI_LoadingScreenImageLogic::ShowSplashThenLoad() {
    co_await eng::Seconds(0.5);
    float timer = 0;
    while (timer < _fadeIme) {
        timer += GetWorld().GetClock().DeltaTime();
        SetSplashAlpha(FadeFraction(timer, _fadeIme));
        co_await eng::NextFrame();
    }
    SetSplashAlpha(1); // also for a fade of no length
    GetWorld().LoadScene("MainMenu", eng::LoadMode::Additive);
}

} // namespace Vorn::UI
