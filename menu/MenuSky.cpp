/*
 * Fades the top, middle and bottom colours of a sky material, one step per frame, in routines
 * started by three components. Each settles on its material in OnCreate, taking the scene's own
 * when none was set, so OnStart can begin a fade. The fades differ in where they start from: one
 * reads the material again each frame, the others once at the beginning.
 */
#include "menu/MenuSky.h"

#include "engine/render/SkyMaterial.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "menu/SO_MenuSkyColor.h"
#include "menu/SO_ObjectSceneSettings.h"

#include <glm/glm.hpp>

#include <cmath>

namespace Vorn::Menu {
namespace {

constexpr const char* kTop = "_ColorT";
constexpr const char* kMiddle = "_ColorM";
constexpr const char* kBottom = "_ColorB";

// The scene's own sky: the first SkyMaterial among its objects.
eng::MaterialPtr SceneSky(const eng::Component& c) {
    for (const auto& root : c.Owner().GetScene().Roots())
        if (auto* sky = root->GetInChildren<eng::SkyMaterial>(true); sky && sky->material) return sky->material;
    return nullptr;
}

struct Bands {
    glm::vec4 top, middle, bottom;
};

Bands Read(const eng::Material& m) { return {m.GetColor(kTop), m.GetColor(kMiddle), m.GetColor(kBottom)}; }

void Write(eng::Material& m, const Bands& b) {
    m.SetColor(kTop, b.top);
    m.SetColor(kMiddle, b.middle);
    m.SetColor(kBottom, b.bottom);
}

Bands Mix(const Bands& from, const Bands& to, float f) {
    // The last step of a fade can overshoot its duration; unclamped, it would carry the colours
    // past the target.
    f = glm::clamp(f, 0.0f, 1.0f);
    return {glm::mix(from.top, to.top, f), glm::mix(from.middle, to.middle, f), glm::mix(from.bottom, to.bottom, f)};
}

float ChangeTime(const SO_ObjectSceneSettings* s) { return s ? s->SkyChangeTime : 3.0f; }
float MidBrightness(const SO_ObjectSceneSettings* s) { return s ? s->MidSkyBrightness : 0.3f; }

} // namespace

// Fast first, slow at the end: halfway in time gives 0.75.
float EaseOutQuad(float x) { return 1 - (1 - x) * (1 - x); }
// Slow at both ends: 0.25 gives about 0.146, 0.5 gives 0.5.
float EaseInOutSine(float x) { return (1 - std::cos(3.14159265358979f * x)) / 2; }

void Menu_SkyChanger::OnCreate() {
    if (!_skyMaterial) _skyMaterial = SceneSky(*this);
}

void Menu_SkyChanger::OnStart() {
    // Fade uses both pointers unchecked, so this test must stay ahead of it.
    if (_skyMaterial && _menuSkyColor) StartRoutine(Fade());
}

eng::Routine Menu_SkyChanger::Fade() {
    const float d = ChangeTime(_sceneSettings);
    const Bands target{_menuSkyColor->SkyColorTop,
                       MenuMiddleSkyColor(_menuSkyColor->SkyColorTop, MidBrightness(_sceneSettings)),
                       _menuSkyColor->SkyColorBottom};
    float t = 0;
    // With d = 3 and one-second frames, 2/3 of the distance is left after the first step, 2/9
    // after the second and none after the third.
    while (t <= d) {
        t += GetWorld().GetClock().DeltaTime();
        // From where each band is now: faster than linear, on target once t reaches d.
        Write(*_skyMaterial, Mix(Read(*_skyMaterial), target, d > 0 ? t / d : 1.0f));
        co_await eng::NextFrame();
    }
}

void Menu_SkyResetter::OnCreate() {
    if (!_skyMaterial) _skyMaterial = SceneSky(*this);
}

void Menu_SkyResetter::OnStart() {
    if (_menuSkySettings) ChangeSky(_menuSkySettings->SkyColorTop, _menuSkySettings->SkyColorBottom);
}

void Menu_SkyResetter::ChangeSky(glm::vec4 sky, glm::vec4 ground) {
    if (_skyMaterial) StartRoutine(Fade(sky, ground));
}

eng::Routine Menu_SkyResetter::Fade(glm::vec4 sky, glm::vec4 ground) {
    const float d = ChangeTime(_sceneSettings);
    const Bands target{sky, MenuMiddleSkyColor(sky, MidBrightness(_sceneSettings)), ground};
    const Bands start = Read(*_skyMaterial);
    float t = 0;
    while (t <= d) {
        t += GetWorld().GetClock().DeltaTime();
        Write(*_skyMaterial, Mix(start, target, d > 0 ? EaseOutQuad(glm::clamp(t / d, 0.0f, 1.0f)) : 1.0f));
        co_await eng::NextFrame();
    }
    // Lands exactly on the target, also for a negative duration, when the loop never runs.
    Write(*_skyMaterial, target);
}

void Menu_LoadSceneSkyHandler::OnCreate() {
    if (!_skyMaterial) _skyMaterial = SceneSky(*this);
    // Done before OnStart, so the fade has black to start from.
    MakeSkyBlack();
}

void Menu_LoadSceneSkyHandler::MakeSkyBlack() {
    if (_skyMaterial) Write(*_skyMaterial, {glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1)});
}

void Menu_LoadSceneSkyHandler::OnStart() {
    switch (_howToChangeSky) {
    case FunctionInvokingType::WaitForTimer: m_fade = StartRoutine(WaitThenLerp()); break;
    case FunctionInvokingType::Imediately: ChangeSky(); break;
    case FunctionInvokingType::InvokeFunction: break;
    }
}

void Menu_LoadSceneSkyHandler::ChangeSky() {
    // Ends a pending wait or a running fade, so that one routine of this component at a time
    // writes the sky.
    StopRoutine(m_fade);
    m_fade = StartRoutine(LerpSky());
}

eng::Routine Menu_LoadSceneSkyHandler::WaitThenLerp() {
    co_await eng::Seconds(_timeToChangeSky);
    // Replaces the handle of this wait, so a later ChangeSky stops the fade itself.
    m_fade = StartRoutine(LerpSky());
}

eng::Routine Menu_LoadSceneSkyHandler::LerpSky() {
    if (!_skyMaterial) co_return;
    // Taken when the fade begins: one that interrupts another goes on from the colours on show.
    const Bands start = Read(*_skyMaterial);
    const Bands target{_topColor, _middleColor, _bottomColor};
    const float d = _skyChangeDuration;
    float t = 0;
    while (t <= d) {
        t += GetWorld().GetClock().DeltaTime();
        Write(*_skyMaterial, Mix(start, target, d > 0 ? EaseInOutSine(glm::clamp(t / d, 0.0f, 1.0f)) : 1.0f));
        co_await eng::NextFrame();
    }
    Write(*_skyMaterial, target);
}

} // namespace Vorn::Menu
