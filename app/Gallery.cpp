// The gallery: every puzzle object complete, in its final colour, in a
// labelled grid, rendered offscreen to one picture. And the celebration's
// moments: the scripted player solves the puzzle and the player's view is
// taken a fixed time after the completion.
#include "app/AutoPlayer.h"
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
#include "engine/xr/XrInput.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "scenes/SceneAssets.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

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

// When each moment is taken, counted from the frame the puzzle is complete.
// The celebration runs on the clock from that event (fireworks from it, the
// portal or the end sequence after portalSequenceStartDelay), so the moments
// are times after it, not states to wait for.
struct Moment {
    std::string_view name;
    double seconds;   // after the completion
    bool needsNew;    // the portal opens only for an object solved the first time
    bool needsRepeat; // the end sequence follows an object solved before
};
constexpr Moment kMoments[] = {
    {"complete", 1.5, false, false}, // the colour has landed, the band sweeps
    {"fireworks", 2.5, false, false},
    {"portal", 7.0, true, false}, // open, the model on its way in
    {"end", 9.2, false, true},    // the model left alone, shrinking away
};

const Moment* FindMoment(std::string_view name) {
    for (const Moment& m : kMoments)
        if (m.name == name) return &m;
    return nullptr;
}

} // namespace

int RunMomentPicture(Game& game, const Options& options) {
    const Moment* moment = FindMoment(options.moment);
    auto* xr = dynamic_cast<eng::ScriptedXrBackend*>(&game.World().Input().Backend());
    auto* state = scenes::Find(game.Assets(), scenes::asset::MeshState);
    auto* starter = scenes::Find(game.Assets(), scenes::asset::SceneStarter);
    auto* newMesh = scenes::Find(game.Assets(), scenes::asset::HasCompletedNewMesh);
    const std::string noPicture = "No picture written to " + options.screenshot + ": ";
    if (!moment || !xr || !state || !starter || !newMesh) {
        eng::Log::Error(noPicture + "the moment '" + options.moment +
                        "' needs a headless run and the MeshState, SceneStarter and hasCompletedNewMesh assets");
        return 1;
    }
    auto context = eng::GlContext::CreateOffscreen();
    eng::Renderer renderer;
    if (!context || !renderer.Init(RendererSettingsFor(game))) {
        eng::Log::Error(noPicture + "OpenGL is not available");
        return 1;
    }
    eng::World& world = game.World();
    constexpr float kFrame = 1.0f / 90.0f;
    const long afterFrames = long(moment->seconds / kFrame + 0.5);
    world.LoadScene(options.scene);
    world.Step(kFrame);
    Vorn::Menu::SO_SceneObject* object = starter->SceneObject;
    const long edges = static_cast<long>(state->Triangles->size()) * 3 / 2 + 1;
    const long solveLimit = options.framesGiven ? options.frames : 2000 + edges * 120;
    auto player = std::make_unique<AutoPlayer>(world, *xr, *state, options.seed, nullptr);
    long solving = 0, sinceCompletion = -1;
    bool solvedBefore = false;
    while (sinceCompletion < afterFrames) {
        if (world.QuitRequested()) {
            eng::Log::Error(noPicture + "the game quit before the moment '" + options.moment + "'");
            return 1;
        }
        if (sinceCompletion < 0 && ++solving > solveLimit) {
            eng::Log::Error(noPicture + "the puzzle was not solved within " + std::to_string(solveLimit) + " frames");
            return 1;
        }
        player->BeforeFrame();
        world.Step(kFrame);
        player->AfterFrame();
        if (sinceCompletion >= 0) {
            ++sinceCompletion;
            continue;
        }
        if (!player->IsComplete()) continue;
        // The save handler answers the completion first: the flag is this
        // completion's by now.
        const bool isNew = newMesh->RuntimeValue;
        if (moment->needsRepeat && isNew && !solvedBefore && object) {
            // Solved for the first time: the same object again is a repeat.
            solvedBefore = true;
            player.reset();
            starter->SceneObject = object;
            starter->IsTutorial = false;
            world.LoadScene("Main");
            world.Step(kFrame);
            player = std::make_unique<AutoPlayer>(world, *xr, *state, options.seed, nullptr);
            solving = 0;
            continue;
        }
        if (moment->needsNew && !isNew) {
            eng::Log::Error(noPicture + "the portal opens for an object solved the first time, and this one was "
                                        "solved before (use a fresh --data-dir, or the pack's next object)");
            return 1;
        }
        if (moment->needsRepeat && isNew) {
            eng::Log::Error(noPicture + "the end sequence follows an object solved before, and this one could not "
                                        "be solved again");
            return 1;
        }
        sinceCompletion = 0;
    }
    renderer.Render(world, options.width, options.height);
    if (!renderer.WritePng(options.screenshot)) return 1;
    std::printf("wrote %s (%d x %d): %s, %.1f s after the %s completion\n", options.screenshot.c_str(), options.width,
                options.height, options.moment.c_str(), moment->seconds, newMesh->RuntimeValue ? "new" : "repeat");
    return 0;
}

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
