// The paging arrows, their look and the pack animations.
#include "blackboard/ValueVariables.h"
#include "core/Core_SaveData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "menu/Menu_ArrowAnimator.h"
#include "menu/Menu_NavigationAnimator.h"
#include "menu/Menu_NavigationButtons.h"
#include "menu/Menu_ObjectPack.h"
#include "menu/Menu_ObjectSlot.h"
#include "menu/Menu_StartSceneAnimation.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_SceneStarter.h"
#include "sound/Sound_ArrowsSoundAndHaptics.h"
#include "sound/Sound_MenuSelectionSoundAndHaptics.h"

#include <algorithm>

namespace Vorn::Menu {

// Arrows

Menu_NavigationButtons::ArrowActivation Menu_NavigationButtons::OnUpdateArrowActivation;

void Menu_NavigationButtons::ArrowActivation::Invoke() const {
    // Copied: an arrow's update may not change the list, but an arrow gone
    // from the world is simply skipped.
    const auto live = arrows;
    for (const auto& arrow : live)
        if (arrow) arrow->SetArrowActivation();
}

// The list is static and shared by all arrows, so each one has to enter when enabled and leave
// when disabled.
void Menu_NavigationButtons::OnEnable() { OnUpdateArrowActivation.arrows.emplace_back(this); }

void Menu_NavigationButtons::OnDisable() {
    auto& arrows = OnUpdateArrowActivation.arrows;
    // Also sweeps out references whose arrow is already gone.
    std::erase_if(arrows, [this](const eng::Ref<Menu_NavigationButtons>& a) { return !a || a.get() == this; });
}

void Menu_NavigationButtons::Initialize() {
    _numberOfPacks = _allPacks ? static_cast<int>(_allPacks->AllPacksLoaded.size()) : 0;
    // With a single pack there is nothing to page, so the whole arrow object goes. With no packs
    // it stays, greyed by CanNavigate().
    if (_numberOfPacks == 1) {
        eng::Destroy(Owner());
        return;
    }
    SetArrowActivation();
}

void Menu_NavigationButtons::SetArrowActivation() {
    if (!_arrowAnimator) return;
    if (CanNavigate())
        _arrowAnimator->Activate();
    else
        _arrowAnimator->Deactivate();
}

// With three packs, the previous arrow works at index 1 and 2 and the next arrow at 0 and 1. A
// missing _currentPack means no paging, which also guards MoveBy() against null.
bool Menu_NavigationButtons::CanNavigate() const {
    if (_numberOfPacks <= 1 || !_currentPack) return false;
    const int current = _currentPack->RuntimeValue;
    return _arrow == ArrowType::Previuos ? current > 0 : current < _numberOfPacks - 1;
}

// The bound checked is the one for _arrow, so the sign of step must match the arrow's type, as
// Interact() ensures. The new index is stored before the arrows are refreshed because they read
// it.
void Menu_NavigationButtons::MoveBy(int step) {
    if (!CanNavigate()) return;
    const int old = _currentPack->RuntimeValue;
    _currentPack->RuntimeValue = old + step;
    if (_slotsAnimator) _slotsAnimator->ChangePack(_currentPack->RuntimeValue, old);
    // One move can change both arrows: going from 1 to 2 of three packs greys the next arrow, and
    // going from 0 to 1 lights the previous one.
    OnUpdateArrowActivation.Invoke();
}

void Menu_NavigationButtons::MoveToNextPack() { MoveBy(1); }
void Menu_NavigationButtons::MoveToPreviousPack() { MoveBy(-1); }

void Menu_NavigationButtons::Select(eng::XrNode node) {
    // The pointer calls Select every frame it rests here; without this test the tweens and the
    // sound would restart each time.
    if (_selected_) return;
    _selected_ = true;
    if (_arrowAnimator) _arrowAnimator->Select();
    if (_sound) _sound->Select(node);
}

void Menu_NavigationButtons::Deselect(eng::XrNode) {
    if (!_selected_) return;
    _selected_ = false;
    if (_arrowAnimator) _arrowAnimator->Deselect();
}

void Menu_NavigationButtons::Interact(eng::XrNode node) {
    if (!_selected_) return;
    _selected_ = false;
    // Played before the move, since the move may grey this arrow and a greyed animator ignores
    // Interact().
    if (_arrowAnimator) _arrowAnimator->Interact();
    if (_sound) _sound->Interact(node);
    if (_arrow == ArrowType::Previuos)
        MoveToPreviousPack();
    else
        MoveToNextPack();
}

// Arrow look

void Menu_ArrowAnimator::OnCreate() {
    _arrowBubbleTransform = Owner();
    // Overwrites whatever _startScale held; the rest scale comes from the modulation alone, 0.35
    // on each axis by default.
    _startScale = glm::vec3(1) * _startScaleModulation;
}

void Menu_ArrowAnimator::Activate() {
    _isEnabled = true;
    if (_bubbleRenderer) _bubbleRenderer->MaterialInstance().SetFloat("_Alpha", kLitAlpha);
    if (_arrowRenderer) _arrowRenderer->MaterialInstance().SetColor("_BaseColor", glm::vec4(1));
}

void Menu_ArrowAnimator::Deactivate() {
    _isEnabled = false;
    if (_bubbleRenderer) _bubbleRenderer->MaterialInstance().SetFloat("_Alpha", kGreyAlpha);
    if (_arrowRenderer) _arrowRenderer->MaterialInstance().SetColor("_BaseColor", glm::vec4(0.5f, 0.5f, 0.5f, 1));
    // Deselect does not test _isEnabled, so it still brings a bobbing arrow to rest after the flag
    // is cleared.
    Deselect();
}

void Menu_ArrowAnimator::Select() {
    if (!_isEnabled) return;
    if (eng::GameObject* bubble = _arrowBubbleTransform.get()) {
        eng::CancelTweens(*bubble);
        // The modulation is a factor on the rest scale: by default 0.35 x 0.1 = 0.035.
        eng::TweenLocalScale(*bubble, _startScale * _bubbleSelectionScaleModulation, 0.1f)
            .SetEase(eng::Ease::OutBounce);
    }
    if (eng::GameObject* arrow = _arrowModel.get()) {
        eng::CancelTweens(*arrow);
        glm::vec3 up = arrow->LocalPosition();
        up.y = 0.1f;
        // Loops without end, so it runs until the tweens are cancelled, as Deselect() does.
        eng::TweenLocalPosition(*arrow, up, 1).SetEase(eng::Ease::InOutSine).SetLoops(-1, eng::LoopType::PingPong);
    }
}

void Menu_ArrowAnimator::Deselect() {
    if (eng::GameObject* arrow = _arrowModel.get()) {
        eng::CancelTweens(*arrow);
        // The cancelled bob can leave the arrow at any height, so only y is sent back to 0 and x
        // and z are kept.
        glm::vec3 rest = arrow->LocalPosition();
        rest.y = 0;
        eng::TweenLocalPosition(*arrow, rest, 0.5f).SetEase(eng::Ease::OutSine);
    }
    if (eng::GameObject* bubble = _arrowBubbleTransform.get()) {
        eng::CancelTweens(*bubble);
        eng::TweenLocalScale(*bubble, _startScale, 0.1f).SetEase(eng::Ease::OutBounce);
    }
}

void Menu_ArrowAnimator::Interact() {
    if (!_isEnabled) return;
    if (eng::GameObject* bubble = _arrowBubbleTransform.get()) {
        eng::CancelTweens(*bubble);
        // An absolute scale, not a factor on _startScale. The default -0.5 mirrors the bubble,
        // which passes through zero on its way back to 0.35.
        bubble->SetLocalScale(glm::vec3(1) * _bubbleInteractionScaleModulation);
        eng::TweenLocalScale(*bubble, _startScale, 0.4f).SetEase(eng::Ease::OutBounce);
    }
}

// Pack animations

void Menu_NavigationAnimator::OnCreate() {
    if (_sceneStarter) _sceneStartShrinkDelay = _sceneStarter->MenuSceneStartingTime * 0.5f;
}

float Menu_NavigationAnimator::ShrinkTime() const {
    const float startingTime = _sceneStarter ? _sceneStarter->MenuSceneStartingTime : 3.0f;
    return std::max(startingTime * 0.5f - 0.1f, 0.0f);
}

int Menu_NavigationAnimator::CurrentPack() const {
    const int packs = _allPacks ? static_cast<int>(_allPacks->AllPackLayoutsLoaded.size()) : 0;
    const int current = _currentPack ? _currentPack->RuntimeValue : 0;
    // The inner max keeps the upper bound from falling below the lower one when there are no
    // packs, which std::clamp does not allow. With three packs a stored 7 becomes 2.
    return std::clamp(current, 0, std::max(packs - 1, 0));
}

namespace {
// Gives null for a missing catalogue, an index out of range or a pack that is gone, so callers
// need only test the pointer.
Menu_ObjectPack* PackAt(SO_AllPacksAvailable* all, int index) {
    if (!all || index < 0 || index >= static_cast<int>(all->AllPackLayoutsLoaded.size())) return nullptr;
    return all->AllPackLayoutsLoaded[static_cast<std::size_t>(index)].get();
}
} // namespace

void Menu_NavigationAnimator::DisableAllInactivePacks(int onlyActivePackNumber) {
    if (!_allPacks) return;
    for (const auto& pack : _allPacks->AllPackLayoutsLoaded)
        if (pack) pack->Owner().SetActive(false);
    if (Menu_ObjectPack* shown = PackAt(_allPacks, onlyActivePackNumber)) shown->Owner().SetActive(true);
}

void Menu_NavigationAnimator::StartSceneAnimation() {
    // A value left from a run with more packs (or a catalogue that shrank) shows the last pack.
    if (_currentPack) _currentPack->RuntimeValue = CurrentPack();
    const int current = CurrentPack();
    DisableAllInactivePacks(current);
    // Scaled to zero before the pause, or the pack would stand at full size until GrowAfterPause()
    // begins.
    if (Menu_ObjectPack* pack = PackAt(_allPacks, current))
        for (const auto& t : pack->SceneObjectsTransforms)
            if (t) t->SetLocalScale(glm::vec3(0));
    StartRoutine(GrowAfterPause());
}

eng::Routine Menu_NavigationAnimator::GrowAfterPause() {
    co_await eng::Seconds(kShrinkPause);
    // The index is read again after the pause, so a page turned meanwhile grows the pack that is
    // current now.
    GrowAllObjects(CurrentPack());
}

void Menu_NavigationAnimator::GrowAllObjects(int packNumber) {
    Menu_ObjectPack* p = PackAt(_allPacks, packNumber);
    if (!p) return;
    for (const auto& o : p->SceneObjects)
        if (o) eng::TweenLocalScale(*o, glm::vec3(1), _growingTime).SetEase(eng::Ease::OutExpo);
    // Slots v to c - 1 are the ones completed since the last visit. With c = 5 and v = 3, slots 3
    // and 4 celebrate and only slot 4 plays its sound. In a pack of four slots the loop stops at 3
    // and no sound plays.
    const int c = Vorn::Core::Core_SaveData::GetCurrentPuzzleInPack(p->PackSKU);
    const int v = Vorn::Core::Core_SaveData::GetLastMenuVisitInPack(p->PackSKU);
    // Only slots the pack has: a saved number past the pack (or below 0) celebrates nothing more.
    const int last = std::min(c, static_cast<int>(p->SceneObjectsSlots.size())) - 1;
    for (int i = std::max(v, 0); i <= last; ++i) {
        Menu_ObjectSlot* slot = p->SceneObjectsSlots[static_cast<std::size_t>(i)].get();
        if (!slot) continue;
        if (slot->_animation) slot->_animation->ObjectCompletionFeedback();
        if (i == c - 1 && slot->_soundAndHaptics) slot->_soundAndHaptics->ObjectCompletionFeedback();
    }
    // Stored after v was read above; until c grows, the next visit starts the loop at c and
    // celebrates nothing.
    Vorn::Core::Core_SaveData::SetLastMenuVisit(p->PackSKU, c);
}

void Menu_NavigationAnimator::ShrinkPack(int packNumber) {
    Menu_ObjectPack* p = PackAt(_allPacks, packNumber);
    if (!p) return;
    for (const auto& o : p->SceneObjects)
        if (o) {
            // A growth still running would otherwise go on driving the same scale against the
            // shrink.
            eng::CancelTweens(*o);
            eng::TweenLocalScale(*o, glm::vec3(0), ShrinkTime()).SetEase(eng::Ease::OutExpo);
        }
}

void Menu_NavigationAnimator::ChangePack(int activatingPackNumber, int deactivatingPackNumber) {
    // Ends a switch still in its wait. Paging quickly from 0 to 1 to 2 drops the first switch, so
    // pack 1 is never activated, and the second one hides pack 0 because it turns off every pack
    // but its own.
    StopRoutine(_navigationRoutine);
    _navigationRoutine = StartRoutine(SwitchPacks(activatingPackNumber, deactivatingPackNumber));
}

eng::Routine Menu_NavigationAnimator::SwitchPacks(int next, int previous) {
    ShrinkPack(previous);
    // This wait decides when the old pack is hidden; the shrink tween has its own length, from
    // ShrinkTime().
    co_await eng::Seconds(_shrinkDuration);
    DisableAllInactivePacks(next);
    if (Menu_ObjectPack* p = PackAt(_allPacks, next))
        for (const auto& o : p->SceneObjects)
            if (o) {
                // When paging back quickly, the pack may still carry its shrink tween, so that is
                // cancelled and the growth starts from zero.
                eng::CancelTweens(*o);
                o->SetLocalScale(glm::vec3(0));
                eng::TweenLocalScale(*o, glm::vec3(1), _growingTime).SetEase(eng::Ease::OutExpo);
            }
}

void Menu_NavigationAnimator::OnStartMainScene() { StartRoutine(ShrinkForSceneStart()); }

eng::Routine Menu_NavigationAnimator::ShrinkForSceneStart() {
    co_await eng::Seconds(_sceneStartShrinkDelay);
    // Looked up after the delay, so the pack that shrinks is the one current at that moment.
    ShrinkPack(CurrentPack());
}

} // namespace Vorn::Menu
