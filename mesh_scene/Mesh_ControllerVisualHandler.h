#pragma once
// Animates one hand's controller model from its buttons, read from _input
// each frame (a press is a change from the state seen the frame before):
//   - trigger down: the renderer's material becomes OnMaterial; up:
//     OffMaterial; nothing while it stays;
//   - grip down: the model's tweens are cancelled and its local scale goes to
//     _grabScale (= _startScale × GrabScale) over GrabAnimationSpeed seconds,
//     ease-out quad; up: cancelled again and back to _startScale over the
//     same time, ease-out elastic. A tap shorter than the squeeze springs back
//     from wherever the squeeze had got to.
// _startScale is the model's local scale when this component is created.
// With no settings, no model or no renderer that part does nothing.
#include "engine/render/ControllerVisual.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/xr/XrBackend.h"
#include "mesh_scene/SO_ColorHighlightingSettings.h"

#include <glm/vec3.hpp>

#include <memory>

namespace Vorn::Core {
class SO_Input;
}

namespace Vorn::MeshScene {

class Mesh_ControllerVisualHandler final : public eng::Component {
public:
    Vorn::Core::SO_Input* _input = nullptr;
    std::shared_ptr<const SO_ColorHighlightingSettings> _highliiterSettings;
    eng::XrNode _hand = eng::XrNode::RightHand;
    eng::Ref<eng::GameObject> _controllerModel;
    eng::Ref<eng::ControllerVisual> _controllerRenderer;
    bool _trigger = false; // last seen trigger state
    bool _grab = false;    // last seen grip state
    glm::vec3 _startScale{1};
    glm::vec3 _grabScale{1};

    void SetControllerHighlighting(bool state);

    void OnCreate() override;
    void OnUpdate() override;

private:
    void TriggerAnimation();
    void GrabAnimation();
};

} // namespace Vorn::MeshScene
