// The puzzle scene's part: grab glide, two-hand zoom and turn, holding the finished model.
#include "scenes/MainSceneParts.h"

#include "engine/mesh/Mesh.h"
#include "engine/scene/Collider.h"
#include "locomotion/Locomotion_GrabGlider.h"
#include "locomotion/Locomotion_GrabZoomAndRotateGlider.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_ControllerGrabber.h"
#include "scenes/MainScene.h"

#include <glm/common.hpp>

#include <cmath>
#include <optional>

namespace scenes {
namespace {

using namespace Vorn;

struct Bounds {
    glm::vec3 low{0}, high{0};
};

// The box around every shape the model object will hold (a tutorial holds
// several in turn), in the model's space; empty without a finite position.
std::optional<Bounds> ModelBounds(const PuzzleAssets& a) {
    std::optional<Bounds> bounds;
    const auto grow = [&bounds](const eng::MeshPtr& shape) {
        if (!shape) return;
        for (const glm::vec3& p : shape->positions) {
            if (!std::isfinite(p.x + p.y + p.z)) continue;
            if (!bounds)
                bounds = Bounds{p, p};
            else
                bounds = Bounds{glm::min(bounds->low, p), glm::max(bounds->high, p)};
        }
    };
    if (a.starter && a.starter->IsTutorial && a.tutorial) {
        for (const eng::MeshPtr& shape : a.tutorial->TutorialMeshes) grow(shape);
    } else if (a.starter && a.starter->SceneObject) {
        grow(a.starter->SceneObject->MeshObject);
    }
    return bounds;
}

// The volume a hand must be inside to take the finished model: a box round
// the model, a vertex's reach wider on every side, so a hand on an outer
// vertex is in it. On the puzzle's layer, so it never meets the vertices and
// lines inside it, only the hands.
void AddGrabVolume(MainSceneParts& parts) {
    const std::optional<Bounds> bounds = ModelBounds(parts.assets);
    if (!bounds) return;
    const float margin = parts.look.vertexRadius;
    eng::GameObject& model = parts.model.object;
    model.SetLayer(kPuzzleLayer);
    eng::ShapeDesc box;
    box.type = eng::ShapeType::Box;
    box.center = 0.5f * (bounds->low + bounds->high);
    box.halfExtents = glm::max(0.5f * (bounds->high - bounds->low) + glm::vec3(margin), glm::vec3(1e-3f));
    model.Add<eng::Collider>(box, true);
}

MeshScene::Mesh_ControllerGrabber& AddGrabber(eng::GameObject& hand, eng::XrNode node, MainSceneParts& parts) {
    return hand.Add<MeshScene::Mesh_ControllerGrabber>([&](MeshScene::Mesh_ControllerGrabber& g) {
        g._input = parts.assets.input;
        g._inputGetter = parts.inputReader;
        g._xrRig = parts.rig.origin;
        g._meshIsBeingGrabbed = parts.assets.meshIsBeingGrabbed;
        g._handNode = node;
        g._model = parts.model.object;
        // Held only once the puzzle is done: the flow enables them.
        g.SetEnabled(false);
    });
}

} // namespace

void BuildLocomotion(eng::Scene&, MainSceneParts& parts) {
    const PuzzleAssets& a = parts.assets;
    eng::GameObject& rig = parts.rig.origin;
    parts.grabGlider = &rig.Add<Locomotion::Locomotion_GrabGlider>([&](auto& g) { g._input = a.input; });
    parts.grabAndZoom = &rig.Add<Locomotion::Locomotion_GrabZoomAndRotateGlider>([&](auto& z) {
        z.CameraRig = rig;
        z.LeftHand = parts.rig.leftHand;
        z.RightHand = parts.rig.rightHand;
        z._input = a.input;
        z._playerScale = a.playerScale;
    });

    AddGrabVolume(parts);
    if (a.meshIsBeingGrabbed) a.meshIsBeingGrabbed->RuntimeValue = false;
    if (parts.rig.leftHand) parts.leftGrabber = &AddGrabber(*parts.rig.leftHand, eng::XrNode::LeftHand, parts);
    if (parts.rig.rightHand) parts.rightGrabber = &AddGrabber(*parts.rig.rightHand, eng::XrNode::RightHand, parts);

    // After a puzzle solved before, the player may hold the model while it
    // shrinks away.
    const eng::Ref<MeshScene::Mesh_ControllerGrabber> left(parts.leftGrabber), right(parts.rightGrabber);
    Listen(rig, a.endSequence,
           {[left] {
                if (auto* g = left.get()) g->SetEnabled(true);
            },
            [right] {
                if (auto* g = right.get()) g->SetEnabled(true);
            }});
}

} // namespace scenes
