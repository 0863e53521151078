#include "menu/UiAssets.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetReader.h"
#include "engine/base/Language.h"
#include "menu/SO_Credits.h"
#include "menu/SO_LocalizedText.h"

namespace Vorn::UI {
namespace {
std::string InLanguage(const std::string& en, const std::string& pt, const std::string& es) {
    switch (eng::SystemLanguage()) {
    case eng::Language::Portuguese: return pt.empty() ? en : pt;
    case eng::Language::Spanish: return es.empty() ? en : es;
    case eng::Language::English: break;
    }
    return en;
}
} // namespace

std::string SO_LocalizedText::LocalText() const { return InLanguage(_enText, _ptText, _spText); }

void SO_LocalizedText::Read(const eng::AssetReader& r) {
    _enText = r.String("_enText");
    _ptText = r.String("_ptText");
    _spText = r.String("_spText");
    if (_enText.empty()) r.Error("_enText", "a localised text needs its English text");
}

std::string SO_Credits::Page::Heading() const { return InLanguage(_enText, _ptText, _spText); }

void SO_Credits::Read(const eng::AssetReader& r) {
    pages.clear();
    for (std::size_t i = 0; i < r.ArraySize("pages"); ++i) {
        const eng::AssetReader page = r.ObjectAt("pages", i);
        Page p;
        p._enText = page.String("_enText");
        p._ptText = page.String("_ptText");
        p._spText = page.String("_spText");
        p.lines = page.StringArray("lines");
        if (p._enText.empty() && p.lines.empty()) {
            r.Error("pages", "page " + std::to_string(i) + " has neither a heading nor lines");
            continue;
        }
        pages.push_back(std::move(p));
    }
    if (pages.empty()) r.Error("pages", "the credits need at least one page");
}

void RegisterUiAssetTypes(eng::AssetDatabase& assets) {
    assets.RegisterType<SO_LocalizedText>("SO_LocalizedText");
    assets.RegisterType<SO_Credits>("SO_Credits");
}

} // namespace Vorn::UI
