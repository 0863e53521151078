#pragma once
// Fades one interface image between its shown colour (`_startColor`) and
// the same colour fully transparent, on request (FadeIn, FadeOut, bound by
// the scene). A fade started in the middle of another starts from the colour
// reached and still takes the whole `_imageFadeTime`; one of no length ends
// on its colour at once. The colour survives disabling (which stops a
// running fade); the next fade starts from it.
#include "engine/render/WorldImage.h"
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

namespace Vorn::UI {

class UI_ImageFade final : public eng::Component {
public:
    eng::Ref<eng::WorldImage> _image;
    float _imageFadeTime = 2;
    glm::vec4 _startColor{1, 1, 1, 1};
    bool _startTransparent = false;

    void OnStart() override;
    void OnDisable() override;

    void FadeIn();
    void FadeOut();

    glm::vec4 CurrentColor() const { return _currentColor; }

private:
    void Settle();
    eng::Routine Fade(glm::vec4 from, glm::vec4 to);
    void Show(glm::vec4 color);

    glm::vec4 _endColor{1, 1, 1, 0};
    glm::vec4 _currentColor{1, 1, 1, 1};
    bool m_settled = false;
    eng::RoutineHandle m_fade;
};

} // namespace Vorn::UI
