/*
 * Copies the head's world pose onto its own object in the late update, and leaves that object
 * where it is while either reference is empty.
 */
#include "sound/Sound_ListenerDecoupler.h"

namespace Vorn::Sound {

void Sound_ListenerDecoupler::OnCreate() { _transform = Owner(); }

void Sound_ListenerDecoupler::OnLateUpdate() {
    eng::GameObject* self = _transform.get();
    const eng::GameObject* head = _playerHead.get();
    if (!self || !head) return;
    self->SetPosition(head->Position());
    self->SetRotation(head->Rotation());
}

} // namespace Vorn::Sound
