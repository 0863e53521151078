#pragma once
// The timing of one credits page: its texts and images fade in from
// `_transparent` to white over `_fadeTime`, stay `_creditsLengh` seconds,
// then `_onStartFadeOut` runs, they fade out over `_fadeTime`, and
// `_onCompleteFadeOut` runs (the scene binds the next page or the return to
// the menu there). The page starts when the component first becomes active;
// FadeIn() runs it again (a second sequence alongside a running one writes
// the same colours, the later one winning each frame). A fade of no length
// sets its end colour at once.
#include "engine/render/TextMesh.h"
#include "engine/render/WorldImage.h"
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

#include <functional>
#include <vector>

namespace Vorn::UI {

class UI_FadeCredits final : public eng::Component {
public:
    std::vector<eng::Ref<eng::TextMesh>> _textsToFade;
    std::vector<eng::Ref<eng::WorldImage>> _imagesToFade;
    float _fadeTime = 3;
    float _creditsLengh = 12;
    std::vector<std::function<void()>> _onStartFadeOut;
    std::vector<std::function<void()>> _onCompleteFadeOut;
    glm::vec4 _transparent{1, 1, 1, 0};

    void OnStart() override;
    void FadeIn();

private:
    eng::Routine Page();
    void SetAll(glm::vec4 color);
};

} // namespace Vorn::UI
