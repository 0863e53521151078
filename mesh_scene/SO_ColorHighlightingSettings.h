#pragma once
// How a controller model answers its buttons (shared by both hands'
// Mesh_ControllerVisualHandler): the look while its trigger is held or not,
// and the squeeze while its grip is held. Built by the scene, which gives it
// its materials; the handlers hold it by shared pointer.
#include "engine/scene/Material.h"

namespace Vorn::MeshScene {

class SO_ColorHighlightingSettings {
public:
    eng::MaterialPtr OnMaterial;      // while the trigger is held
    eng::MaterialPtr OffMaterial;     // otherwise
    float GrabScale = 0.7f;           // factor on the model's scale while the grip is held
    float GrabAnimationSpeed = 0.05f; // seconds of the squeeze and of the release
};

} // namespace Vorn::MeshScene
