#pragma once
// Spatialisation settings for the AudioSource on the same object: head-
// related rendering and early room reflections. The source sends them with
// its voice; backends without a spatialiser ignore them.
#include "engine/scene/Component.h"

namespace eng {

class AudioSpatializer final : public Component {
public:
    bool spatialize = true;
    bool earlyReflections = false;
};

} // namespace eng
