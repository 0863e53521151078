#include "engine/render/SkyMaterial.h"

#include "engine/base/Log.h"
#include "engine/scene/World.h"

namespace eng {
namespace {

// Holds the kept sky on an object of the World's scene that is never
// unloaded. Not a SkyMaterial, so nothing draws it: a scene without a sky
// of its own still shows the clear colour.
class KeptSkyHolder final : public Component {
public:
    MaterialPtr material;
};

KeptSkyHolder* FindHolder(World& world) { return world.FindObjectOfType<KeptSkyHolder>(); }

} // namespace

MaterialPtr KeptSky(World& world) {
    KeptSkyHolder* holder = FindHolder(world);
    return holder ? holder->material : nullptr;
}

SkyMaterial& AddCarriedOnSky(Scene& scene, MaterialPtr material) {
    if (!material) {
        Log::Error("A carried-on sky needs a material; the scene '" + scene.Name() + "' gets a plain white one");
        material = MakeSkyMaterial(glm::vec4(1), glm::vec4(1), glm::vec4(1));
    }
    World& world = scene.GetWorld();
    KeptSkyHolder* holder = FindHolder(world);
    if (!holder) {
        GameObject& keeper = scene.CreateObject("Kept sky");
        world.KeepAcrossLoads(keeper);
        holder = &keeper.Add<KeptSkyHolder>();
    } else if (holder->material && holder->material != material) {
        for (const char* band : {"_ColorT", "_ColorM", "_ColorB"})
            if (holder->material->HasColor(band)) material->SetColor(band, holder->material->GetColor(band));
    }
    holder->material = material;
    return scene.CreateObject("Sky").Add<SkyMaterial>(std::move(material));
}

} // namespace eng
