#pragma once
// Pulses an image: while active its alpha runs as a ping-pong of
// timer × `_speed` between 0 and `_amount`, plus 0.5 (shown as half to fully
// opaque). Switched off, the alpha is 0.2 at once; the timer carries on
// from where it was when switched on again.
#include "engine/render/WorldImage.h"
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

namespace Vorn::UI {

class UI_OscilateCanvasImagetShine final : public eng::Component {
public:
    float _speed = 10;
    float _amount = 2;
    bool _isActive = true;
    eng::Ref<eng::WorldImage> _image;
    glm::vec4 _imageColor{1, 1, 1, 1};

    void OnUpdate() override;
    void SetActivation(bool state);

private:
    float _timer = 0;
};

} // namespace Vorn::UI
