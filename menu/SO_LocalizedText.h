#pragma once
// One text of the interface in the game's three languages (button names,
// the legend, credits headings, instructions):
//
//     {"type": "SO_LocalizedText", "name": "text_exit",
//      "_enText": "Quit the game", "_ptText": "Sair do jogo", "_spText": "Salir del juego"}
//
// LocalText() answers in the player's language (eng::SystemLanguage(), read
// at each call). A translation left empty falls back to the English text, so
// a text missing in one language still says something.
#include "engine/assets/DataAsset.h"

#include <string>

namespace Vorn::UI {

class SO_LocalizedText final : public eng::DataAsset {
public:
    std::string _enText;
    std::string _ptText;
    std::string _spText;

    std::string LocalText() const;

    void Read(const eng::AssetReader& reader) override;
};

} // namespace Vorn::UI
