#pragma once
// The credits: pages shown one after another in the credits scene, each a
// heading in the game's three languages and lines that stay as written (the
// names of fonts, sounds and libraries, and their licences as their Debian
// packages state them in /usr/share/doc/<package>/copyright).
//
//     {"type": "SO_Credits", "name": "Credits", "pages": [
//        {"_enText": "Libraries", "_ptText": "Bibliotecas", "_spText": "Bibliotecas",
//         "lines": ["SDL 2 - zlib licence", ...]}]}
#include "engine/assets/DataAsset.h"

#include <string>
#include <vector>

namespace Vorn::UI {

class SO_Credits final : public eng::DataAsset {
public:
    struct Page {
        std::string _enText, _ptText, _spText; // the heading
        std::vector<std::string> lines;
        // The heading in the player's language (English when a translation is empty).
        std::string Heading() const;
    };
    std::vector<Page> pages;

    void Read(const eng::AssetReader& reader) override;
};

} // namespace Vorn::UI
