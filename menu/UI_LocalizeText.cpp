/*
 * Finds the text component to fill, then copies the localised string into it a single time.
 */
#include "menu/UI_LocalizeText.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "menu/SO_LocalizedText.h"

namespace Vorn::UI {

void UI_LocalizeText::OnCreate() {
    if (!_text) _text = Owner().Get<eng::TextMesh>();
    eng::TextMesh* text = _text.get();
    if (!text || !_localizedText) {
        // With both missing, only the missing text component is logged.
        eng::Log::Error(text ? "Localized text not specified" : "No text to localize");
        return;
    }
    text->text = _localizedText->LocalText();
}

} // namespace Vorn::UI
