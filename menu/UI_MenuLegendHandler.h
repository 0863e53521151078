#pragma once
// The hand panel's legend: one line of text naming the button under the
// pointer. A new name first fades out what is shown (in a fifth of
// `_fadeTime`), then fades in; leaving a button fades the legend away. Every
// fade step moves from the colour reached towards its target, so a change in
// the middle of a fade carries on from where the legend stands. One fade
// runs at a time; enabling resets the legend to hidden at once.
#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

#include <string>

namespace Vorn::UI {

class SO_LocalizedText;

class UI_MenuLegendHandler final : public eng::Component {
public:
    eng::Ref<eng::TextMesh> _textObject;
    float _fadeTime = 3;
    glm::vec4 _white{1, 1, 1, 1};
    glm::vec4 _transparent{1, 1, 1, 0};

    // Shows `localizedText` in the player's language. A missing text is
    // logged ("Legend text not specified") and changes nothing.
    void ChangeText(const SO_LocalizedText* localizedText);
    void DeselectText();
    void StopFade();

    bool IsShowingText() const { return _isShowingText; }
    glm::vec4 CurrentColor() const { return _currentColor; }

    void OnEnable() override;
    void OnDisable() override;

private:
    eng::Routine ChangeRoutine(std::string text);
    eng::Routine FadeOutRoutine();
    // One step of a fade: from the colour reached towards `target`.
    void Step(glm::vec4 target, float fraction);
    void SetColor(glm::vec4 color);

    eng::RoutineHandle _fade;
    glm::vec4 _currentColor{1, 1, 1, 0};
    bool _isShowingText = false;
};

} // namespace Vorn::UI
