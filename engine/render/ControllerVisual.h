#pragma once
// Marks an object as a tracked controller: the renderer draws a built-in
// controller model at the object's pose (pointing along its forward axis).
// The model takes the accent colour while its hand's trigger (body and tip)
// or grip (band) is held, read from XrInput each update, and flashes briefly
// on Pulse, which the frontend calls for each haptic impulse to that hand.
//
// A game may paint the body itself: with `material` set, the body takes the
// material's main colour ("_Color") instead of `color`, and a held trigger no
// longer tints it (the game's material is the highlight); the tip and band
// still show held buttons and pulses. The model is drawn with the object's
// whole transform, its scale included, so a tween of the object's local
// scale squeezes the model.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"
#include "engine/xr/XrBackend.h"

#include <glm/vec4.hpp>

namespace eng {

class ControllerVisual final : public Component {
public:
    ControllerVisual() = default;
    explicit ControllerVisual(XrNode hand) : hand(hand) {}

    XrNode hand = XrNode::RightHand;
    glm::vec4 color{0.80f, 0.82f, 0.88f, 1};      // body, sRGB
    glm::vec4 accentColor{0.25f, 0.78f, 1.0f, 1}; // held buttons and pulses, sRGB
    float scale = 1.0f;                           // of the built-in model (about 12 cm long)
    MaterialPtr material;                         // null: the body is `color`

    bool triggerHeld = false;
    bool gripHeld = false;

    // A visible flash of strength `amplitude` (0..1) that fades over
    // `duration` seconds (at least a tenth of a second, so short buzzes show).
    void Pulse(float amplitude, float duration);
    // The current flash strength, 0..1.
    float PulseLevel() const { return m_pulse; }

    void OnUpdate() override;

private:
    float m_pulse = 0;
    float m_fadeRate = 0; // strength lost a second
};

} // namespace eng
