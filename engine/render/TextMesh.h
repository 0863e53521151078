#pragma once
// Text drawn in 3D at the object, centred on it. characterSize is the height
// of a capital in local units (the object's scale applies).
//
// By default the text lies in the object's plane (local X right, Y up). A
// billboard instead turns to the camera in the vertex stage (upright on the
// screen, readable from every side, no per-frame work for the object),
// moved `towardsCamera` local units from the object towards the eye, and is
// drawn at least `minCapPixels` high (a capital, in pixels of a 720-row
// picture; taller pictures scale it) however far away it is. A backing disc
// in `backing` (alpha 0 for none) sits behind a billboard's characters.
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

#include <string>

namespace eng {

class TextMesh final : public Component {
public:
    std::string text;
    glm::vec4 color{1, 1, 1, 1};
    float characterSize = 0.1f;
    bool billboard = false;
    float towardsCamera = 0;
    float minCapPixels = 0;
    glm::vec4 backing{0, 0, 0, 0};
};

} // namespace eng
