#pragma once
// Colour spaces. Every colour the game sets (material properties, text, lines,
// particles) is sRGB, as an artist picks it; lighting and blending happen in
// linear space, and the picture is stored as sRGB again.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>

namespace eng {

inline float SrgbToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
inline float LinearToSrgb(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }
// Alpha is coverage, the same in both spaces.
inline glm::vec4 SrgbToLinear(glm::vec4 c) { return {SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b), c.a}; }
inline glm::vec4 LinearToSrgb(glm::vec4 c) { return {LinearToSrgb(c.r), LinearToSrgb(c.g), LinearToSrgb(c.b), c.a}; }

} // namespace eng
