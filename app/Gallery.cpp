// The gallery: every puzzle object complete, in its final colour, in a
// labelled grid, rendered offscreen to one picture.
#include "app/Frontends.h"
#include "app/Game.h"
#include "engine/base/Log.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/Renderer.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {
namespace {

using Vorn::Menu::SO_ObjectPack;
using Vorn::Menu::SO_SceneObject;

// Gathers the objects that have a mesh, lays them out as a still scene and draws one picture of
// it. RunGallery gets the list first, so an empty one ends the run before OpenGL is touched, then
// starts the context and the renderer and registers BuildGallery as the scene's builder. The
// picture's width over its height steers both the column count and the camera distance, so the
// layout follows the requested size.
constexpr float kCell = 0.8f; // metres between models; each is about half a metre

// The objects in menu order: packs by number, then slots.
std::vector<const SO_SceneObject*> ObjectsInMenuOrder(const eng::AssetDatabase& assets) {
    std::vector<const SO_SceneObject*> out;
    // Empty slots and objects without a mesh are dropped here because BuildGallery dereferences
    // both unchecked. An object listed in two packs appears twice.
    for (const SO_ObjectPack* pack : Vorn::Menu::PacksInMenuOrder(assets))
        for (const SO_SceneObject* o : pack->SceneObjects)
            if (o && o->MeshObject) out.push_back(o);
    return out;
}

void BuildGallery(eng::Scene& scene, const std::vector<const SO_SceneObject*>& objects, float aspect) {
    const int count = static_cast<int>(objects.size());
    // Wider pictures get more columns: 40 objects at 2400 x 1350 give sqrt(40 * 1.778 * 0.8) =
    // 7.5, so 8 columns and, rounding up, 5 rows. The floor of 1 keeps the divisions by columns
    // valid.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count * aspect * 0.8f))));
    const int rows = (count + columns - 1) / columns;

    scene.CreateObject("Sky").Add<eng::SkyMaterial>(eng::MakeSkyMaterial(
        {0.42f, 0.45f, 0.5f, 1}, {0.86f, 0.9f, 0.95f, 1}, {0.55f, 0.72f, 0.92f, 1}, "Gallery sky"));

    // A three-quarter view, so that the models read as solids.
    const glm::quat turn = glm::angleAxis(glm::radians(-28.0f), glm::vec3(0, 1, 0)) *
                           glm::angleAxis(glm::radians(12.0f), glm::vec3(1, 0, 0));
    for (int i = 0; i < count; ++i) {
        const SO_SceneObject& object = *objects[static_cast<std::size_t>(i)];
        const int row = i / columns, column = i % columns;
        // Centres the grid on the origin, where the camera looks, with row 0 at the top. With 8
        // columns and 5 rows, x runs from -2.8 to 2.8 and y from 1.76 down to -1.76.
        const glm::vec3 at{(column - (columns - 1) * 0.5f) * kCell, ((rows - 1) * 0.5f - row) * kCell * 1.1f, 0};
        eng::GameObject& model = scene.CreateObject(object.ObjectName);
        model.SetPosition(at + glm::vec3(0, 0.04f, 0));
        model.SetRotation(turn); // side on: the turn that faces the portal would show some edge-on
        model.Add<eng::MeshFilter>(std::make_shared<eng::Mesh>(eng::MakeFlatShaded(*object.MeshObject)));
        auto material = std::make_shared<eng::Material>(object.ObjectName, "Lit");
        material->SetColor(object.MeshColor);
        model.Add<eng::MeshRenderer>(material);
        eng::GameObject& label = scene.CreateObject(object.ObjectName + " label");
        label.SetPosition(at + glm::vec3(0, -0.34f, 0));
        auto& text = label.Add<eng::TextMesh>();
        text.text = object.ObjectName;
        text.characterSize = 0.06f;
        text.color = {0.08f, 0.09f, 0.14f, 1};
    }
    // Far enough back that the whole grid fits a 50 degree view.
    const float width = columns * kCell, height = rows * kCell * 1.1f;
    const float fov = 50.0f;
    // The larger of the height and the width scaled to a height decides. For 8 by 5 cells that is
    // max(4.4, 6.4 / 1.778 = 3.6), so fit is 2.2 / tan(25 degrees), about 4.7 m.
    const float fit = std::max(height, width / aspect) * 0.5f / std::tan(glm::radians(fov * 0.5f));
    eng::GameObject& eye = scene.CreateObject("Camera");
    eye.SetPosition({0, 0, -(fit + 0.6f)});
    eye.LookAt({0, 0, 0});
    eye.Add<eng::Camera>().fieldOfView = fov;
}

} // namespace

int RunGallery(Game& game, const Options& options) {
    const std::vector<const SO_SceneObject*> objects = ObjectsInMenuOrder(game.Assets());
    if (objects.empty()) {
        eng::Log::Error("No puzzle object to show: the gallery " + options.gallery + " is not written");
        return 1;
    }
    // Declared before the renderer, so the context is destroyed after it.
    auto context = eng::GlContext::CreateOffscreen();
    if (!context) {
        eng::Log::Error("No gallery written to " + options.gallery + ": OpenGL is not available");
        return 1;
    }
    eng::Renderer renderer;
    const eng::RendererSettings settings = RendererSettingsFor(game);
    if (!renderer.Init(settings)) {
        eng::Log::Error("No gallery written to " + options.gallery + ": the renderer could not start");
        return 1;
    }
    const int width = options.sizeGiven ? options.width : 2400;
    const int height = options.sizeGiven ? options.height : 1350;
    eng::World& world = game.World();
    // The builder borrows these locals by reference, so the scene can only be built while this
    // function runs. The casts keep 2400 / 1350 from truncating to 1.
    world.RegisterScene("Gallery", [&](eng::Scene& s) { BuildGallery(s, objects, float(width) / float(height)); });
    world.LoadScene("Gallery");
    world.Step(1.0f / 90.0f);
    renderer.Render(world, width, height);
    if (!renderer.WritePng(options.gallery)) return 1;
    std::printf("wrote %s (%d x %d): %zu objects\n", options.gallery.c_str(), width, height, objects.size());
    return 0;
}

} // namespace app
