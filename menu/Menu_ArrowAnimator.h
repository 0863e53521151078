#pragma once
// The look of a paging arrow: a bubble and an arrow shape. Lit ("_Alpha" 0.6
// on the bubble, white "_BaseColor" on the arrow) while it can page, greyed
// ("_Alpha" 0.15, grey) when it cannot. Pointed at, the bubble scales and the
// arrow bobs; pressed, the bubble jumps and bounces back.
#include "engine/scene/Component.h"

#include <glm/vec3.hpp>

namespace eng {
class GameObject;
class MeshRenderer;
} // namespace eng

namespace Vorn::Menu {

class Menu_ArrowAnimator final : public eng::Component {
public:
    static constexpr float kLitAlpha = 0.6f;
    static constexpr float kGreyAlpha = 0.15f;

    eng::Ref<eng::GameObject> _arrowModel;
    eng::Ref<eng::MeshRenderer> _bubbleRenderer;
    eng::Ref<eng::MeshRenderer> _arrowRenderer;
    float _bubbleSelectionScaleModulation = 0.1f;
    float _bubbleInteractionScaleModulation = -0.5f;
    float _startScaleModulation = 0.35f;
    eng::Ref<eng::GameObject> _arrowBubbleTransform; // this object, taken when created
    glm::vec3 _startScale{0.35f};
    bool _isEnabled = false;

    void OnCreate() override;
    void OnEnable() override { Activate(); }
    void Activate();
    void Deactivate();
    void Select();
    void Deselect();
    void Interact();
};

} // namespace Vorn::Menu
