#pragma once
// The sky behind everything: a three-band vertical gradient whose colours
// are the material properties "_ColorT" (top), "_ColorM" (horizon) and
// "_ColorB" (bottom) of the "Sky" shader. A scene that sets no sky shows the
// camera's clear colour.
//
// A sky that carries on: the World keeps the colours the last carrying sky
// showed across scene loads. A scene that sets its sky with
// AddCarriedOnSky(scene, material) starts from them: `material`'s three bands
// are set to the values that sky held when its scene went (or holds now),
// so a blend that starts from the material's present values starts from
// what the player last saw. The first carrying sky of a World keeps the
// colours it was made with. The kept sky is then this material, and the
// next scene carries on from whatever this one's bands show when it goes.
// A plain SkyMaterial neither reads nor changes the kept sky.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

namespace eng {

class Scene;

class SkyMaterial final : public Component {
public:
    SkyMaterial() = default;
    explicit SkyMaterial(MaterialPtr m) : material(std::move(m)) {}
    MaterialPtr material;
};

// A material for the "Sky" shader with its three bands (sRGB colours).
inline MaterialPtr MakeSkyMaterial(glm::vec4 bottom, glm::vec4 middle, glm::vec4 top, std::string name = "Sky") {
    auto sky = std::make_shared<Material>(std::move(name), "Sky");
    sky->SetColor("_ColorB", bottom);
    sky->SetColor("_ColorM", middle);
    sky->SetColor("_ColorT", top);
    return sky;
}

// Sets `scene`'s sky to `material`, carrying on from the kept sky (see
// above), on a new root object "Sky". Call from a scene's set-up function
// (or on a running scene); a null material is reported and makes a default sky.
SkyMaterial& AddCarriedOnSky(Scene& scene, MaterialPtr material);

// The sky kept across this World's loads; null before the first carrying sky.
MaterialPtr KeptSky(World& world);

} // namespace eng
