/*
 * Reads localised texts from assets and picks one by the system language when asked. English is
 * the common fallback, which is why Read() reports an error when it is empty but accepts the other
 * two empty.
 */
#include "menu/UiAssets.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetReader.h"
#include "engine/base/Language.h"
#include "menu/SO_LocalizedText.h"

namespace Vorn::UI {

std::string SO_LocalizedText::LocalText() const {
    // The language is queried on each call and not stored. A language without a case here also
    // ends at the English text.
    switch (eng::SystemLanguage()) {
    case eng::Language::Portuguese: return _ptText.empty() ? _enText : _ptText;
    case eng::Language::Spanish: return _spText.empty() ? _enText : _spText;
    case eng::Language::English: break;
    }
    return _enText;
}

void SO_LocalizedText::Read(const eng::AssetReader& r) {
    _enText = r.String("_enText");
    _ptText = r.String("_ptText");
    _spText = r.String("_spText");
    if (_enText.empty()) r.Error("_enText", "a localised text needs its English text");
}

void RegisterUiAssetTypes(eng::AssetDatabase& assets) { assets.RegisterType<SO_LocalizedText>("SO_LocalizedText"); }

} // namespace Vorn::UI
