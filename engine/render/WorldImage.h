#pragma once
// A flat image in the world: a sprite filled with one colour (its alpha the
// image's transparency) in the object's XY plane, centred on the object,
// `size` local units wide and high (the object's scale applies), seen from
// both sides. It draws over the meshes, blended and depth-tested against
// them, and writes depth: the labels and texts drawn after it hide behind it
// (a panel in front of the puzzle), while a glyph on its own plane shows.
//
// A fill fraction shows part of the sprite, for progress: `fillAmount` 0 to
// 1 (clamped) of it, by `fillMethod`. Horizontal fills from the left edge,
// Vertical from the bottom, Radial clockwise from the top (12 o'clock) about
// the centre. With fillAmount 0, or alpha 0, nothing is drawn.
#include "engine/scene/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace eng {

// The built-in sprites, drawn as geometry (no textures): a square, a disc, a
// ring whose band is `ringThickness` of the radius, and a rounded square
// whose corners are `ringThickness` of the half-size.
enum class Sprite : std::uint8_t { Square, Circle, Ring, RoundedSquare };

enum class ImageFill : std::uint8_t { Horizontal, Vertical, Radial };

class WorldImage final : public Component {
public:
    glm::vec2 size{0.1f, 0.1f};
    glm::vec4 color{1, 1, 1, 1}; // sRGB; alpha is the image's opacity
    Sprite sprite = Sprite::Square;
    float ringThickness = 0.15f;
    ImageFill fillMethod = ImageFill::Radial;
    float fillAmount = 1;
    bool visible = true; // hidden without disabling the component

    float Alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }
};

} // namespace eng
