// The menu models' companions: spinner, tumbler, floater and colour setter.
#include "engine/base/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "menu/Menu_LockedObjectRandomRotation.h"
#include "menu/Menu_MakeObjectFloatRandomely.h"
#include "menu/Menu_RotateTransform.h"
#include "menu/Menu_SetMenuObjectColor.h"

#include <glm/gtc/quaternion.hpp>

namespace Vorn::Menu {

// The draw is centred on the speed held at the moment and the result replaces it, so a second call
// draws around the first result. A speed of 20 becomes something between 15 and 30, negated when
// the direction draw is 0.5 or less.
void Menu_RotateTransform::MakeRotationRandom() {
    eng::Random& random = GetWorld().GetRandom();
    _positiveRotation = random.Value() > 0.5f;
    const float s = random.Range(_rotationSpeed - 5, _rotationSpeed + 10);
    _rotationSpeed = _normalRotationSpeed = _positiveRotation ? s : -s;
}

void Menu_RotateTransform::OnStart() {
    const int k = GetWorld().GetRandom().Range(0, 180);
    // Replaces the whole world rotation, so a tilt the object was placed with does not survive the
    // start.
    Owner().SetRotation(glm::angleAxis(glm::radians(float(k)), glm::vec3(0, 1, 0)));
    MakeRotationRandom();
}

void Menu_RotateTransform::OnUpdate() {
    const float degrees = -_rotationSpeed * GetWorld().GetClock().DeltaTime();
    eng::GameObject& o = Owner();
    // Multiplying on the right turns the object about its own Y axis, so a tilted object spins
    // about its tilted axis.
    o.SetLocalRotation(o.LocalRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
}

void Menu_LockedObjectRandomRotation::OnStart() {
    eng::Random& random = GetWorld().GetRandom();
    // The declarators are evaluated in order, so a is always the first draw. Draws of 0.3 and 0.4
    // have length 0.5 and give the axis (0.6, 0.8, 0).
    const float a = random.Value(), b = random.Value();
    const glm::vec3 axis(a, b, 0);
    // Two zero draws give no axis to normalise: keep the default one.
    if (glm::length(axis) > 1e-6f) _randomRotationAxis = glm::normalize(axis);
}

void Menu_LockedObjectRandomRotation::OnUpdate() {
    const glm::vec3 degrees = _randomRotationAxis * (_rotationSpeed * GetWorld().GetClock().DeltaTime());
    eng::GameObject& o = Owner();
    o.SetLocalRotation(o.LocalRotation() * eng::RotationFromEuler(degrees));
}

void Menu_MakeObjectFloatRandomely::OnStart() {
    // Every drift is measured from this point and not from where the last one ended, so the
    // offsets never add up. It has to be stored before the routine that reads it starts.
    _startPosition = Owner().LocalPosition();
    StartRoutine(Float());
}

eng::Routine Menu_MakeObjectFloatRandomely::Float() {
    for (;;) {
        eng::GameObject& o = Owner();
        // Polled each frame: a tween started on the object by other code also holds the next drift
        // back.
        if (!eng::IsTweening(o)) {
            eng::Random& random = GetWorld().GetRandom();
            float dx = random.Range(_minFloatingDistance, _maxFloatingDistance);
            if (!(random.Value() > 0.5f)) dx = -dx;
            float dy = random.Range(_minFloatingDistance, _maxFloatingDistance);
            if (!(random.Value() > 0.5f)) dy = -dy;
            const float duration = random.Range(_minfloatingTime, _maxfloatingTime);
            eng::TweenLocalPosition(o, _startPosition + glm::vec3(dx, dy, 0), duration).SetEase(eng::Ease::InOutSine);
        }
        co_await eng::NextFrame();
    }
}

void Menu_SetMenuObjectColor::SetMenuObjectColor(glm::vec4 color) {
    // Colours the one renderer the search returns; with none found the call does nothing.
    if (auto* renderer = Owner().GetInChildren<eng::MeshRenderer>(true)) renderer->MaterialInstance().SetColor(color);
}

} // namespace Vorn::Menu
