/*
 * Records the credits as seen, leads back to the menu, and lets an object ride on the credits for
 * one physics step.
 */
#include "menu/Menu_CreditsSceneManager.h"

#include "core/Core_SaveData.h"
#include "engine/scene/World.h"

namespace Vorn::Menu {

void Menu_CreditsSceneManager::OnCreate() { Vorn::Core::Core_SaveData::SetHasSeenCredits(true); }

void Menu_CreditsSceneManager::LoadMainMenu() { GetWorld().LoadScene("MainMenu"); }

void Menu_CreditsParentSetter::Reposition() {
    eng::GameObject* credits = _creditsTransform.get();
    if (!credits) return;
    Owner().SetParent(credits, true);
    // Without this, the earlier wait could release the object before the new one has had its step.
    if (_unparent) StopRoutine(_unparent);
    _unparent = StartRoutine(Unparent());
}

eng::Routine Menu_CreditsParentSetter::Unparent() {
    co_await eng::NextPhysicsStep();
    Owner().SetParent(nullptr, true);
    _unparent = {};
}

} // namespace Vorn::Menu
