/*
 * Hides a list of objects when input focus is lost and shows them again when it returns, ignoring
 * losses until a start-up wait has passed.
 */
#include "core/Core_FocusAwearness.h"

#include "engine/scene/World.h"
#include "engine/xr/XrInput.h"

namespace Vorn::Core {

void Core_FocusAwearness::OnStart() {
    if (!_vertexTiming) {
        _canDeleteObjects = true;
        return;
    }
    StartRoutine(AllowHiding());
}

eng::Routine Core_FocusAwearness::AllowHiding() {
    // With a _maxVertexStartTime of 2, hiding is allowed after 2.01 seconds.
    co_await eng::Seconds(_vertexTiming->_maxVertexStartTime + 0.01);
    _canDeleteObjects = true;
}

void Core_FocusAwearness::OnEnable() {
    eng::XrInput& input = GetWorld().Input();
    // The callbacks hold a Ref and test it, so a call after the component is gone does nothing.
    eng::Ref<Core_FocusAwearness> self(this);
    m_lostToken = input.SubscribeFocusLost([self] {
        if (auto* s = self.get()) s->OnInputFocusLost();
    });
    m_acquiredToken = input.SubscribeFocusAcquired([self] {
        if (auto* s = self.get()) s->OnInputFocusAcquired();
    });
}

void Core_FocusAwearness::OnDisable() {
    eng::XrInput& input = GetWorld().Input();
    input.Unsubscribe(m_lostToken);
    input.Unsubscribe(m_acquiredToken);
    m_lostToken = m_acquiredToken = 0;
}

void Core_FocusAwearness::OnInputFocusLost() {
    if (_canDeleteObjects) SetListedActive(false);
}

// Not held back by _canDeleteObjects, so focus gained during the wait still activates the listed
// objects.
void Core_FocusAwearness::OnInputFocusAcquired() { SetListedActive(true); }

void Core_FocusAwearness::SetListedActive(bool active) {
    for (const auto& ref : _objectsToEnable)
        if (eng::GameObject* o = ref.get(); o && !o->IsDestroyPending()) o->SetActive(active);
}

} // namespace Vorn::Core
