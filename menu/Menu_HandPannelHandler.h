#pragma once
// The hand panel: the menu button opens and closes a panel of buttons at
// `_panelTarget`, hides the left hand's model and gives the right controller
// a pointing ray; the right trigger presses the button under the ray. The
// buttons are reached through IButtonInteraction, always with the right
// hand. IsMenuOpen of the shared input is this component's: the menu's own
// pointers hide while it is set.
//
// Each frame: the menu button (one toggle per press), then, while open, the
// trigger and the ray, then the ray's width while both grips are held (the
// player is scaling).
//
// A press is a right trigger that went down while the panel was open and
// lands on the button under the ray then or, held, on the first button the
// ray reaches: a trigger already held when the panel opens has to be let go
// first. Closing deselects the button under the ray and forgets it, so no
// stale button is pressed when the panel opens again. Opening cancels the
// panel's tweens, so a panel reopened during its 0.1 s closing shrink is not
// then put away by the shrink's end.
#include "core/Core_InputGetter.h"
#include "core/SO_Input.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "menu/IButtonInteraction.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <vector>

class FloatVariable;

namespace Vorn::Sound {
class Sound_HandMenuSoundPlayer;
}
namespace Vorn::UI {
class UI_HandMenuBoarderHandler;
}

namespace Vorn::Menu {

class Menu_HandPannelHandler final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _panel;
    eng::Ref<eng::GameObject> _panelTarget;
    eng::Ref<eng::GameObject> _leftControllerTransform;
    eng::Ref<eng::GameObject> _rightControllerTransform;
    eng::Ref<Vorn::Sound::Sound_HandMenuSoundPlayer> _sounds;
    Vorn::Core::SO_Input* _input = nullptr;
    FloatVariable* _playerScale = nullptr;
    eng::Ref<Vorn::UI::UI_HandMenuBoarderHandler> _uiBorderLine;
    eng::Ref<Vorn::Core::Core_InputGetter> _inputHandler;
    std::uint32_t _rayMask = ~0u;
    float _rayDistanceWhenOutsidePanel = 2;
    std::vector<std::function<void()>> _onOpenEvent;
    std::vector<std::function<void()>> _onCloseEvent;
    glm::vec3 _handRayGab{0, 0, 0.06f};

    // How far the ray looks for a button, metres.
    static constexpr float kRayLength = 4;

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    void OpenPanel();
    void ClosePanel();
    void PanelEnabler(bool value);
    void UpdateLineWidth();
    void SetLineRenderer(glm::vec3 outPosition);
    void OnCloseAnimationComplete();

    bool IsOpen() const { return _input && _input->IsMenuOpen; }
    // The button under the ray; null when none (or it is gone).
    IButtonInteraction* ObjectInRay() const;
    const eng::LineRenderer* Ray() const { return _lineRend.get(); }

private:
    void HandleInput();
    void HandleRaycast();
    void ForgetObjectInRay();
    void SetLeftHandVisible(bool visible);
    void Invoke(const std::vector<std::function<void()>>& responses);
    float PlayerScale() const;

    eng::Ref<eng::LineRenderer> _lineRend;
    eng::Ref<eng::Component> _objectInRay; // the IButtonInteraction component
    eng::Ref<eng::Component> _leftHandRend;
    bool _inputMenu_ = false;
    bool _inputTrigger_ = false;
};

} // namespace Vorn::Menu
