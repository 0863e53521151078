#pragma once
// Fills a text once, when created, with `_localizedText` in the player's
// language (the text is not updated later). With no text component set, the
// one on the same object is used. A missing text or text component is
// logged and leaves the text as it is.
#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"

namespace Vorn::UI {

class SO_LocalizedText;

class UI_LocalizeText final : public eng::Component {
public:
    eng::Ref<eng::TextMesh> _text;
    const SO_LocalizedText* _localizedText = nullptr;

    void OnCreate() override;
};

} // namespace Vorn::UI
