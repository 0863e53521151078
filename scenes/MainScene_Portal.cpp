// The puzzle scene's part: the portal a newly solved model flies into.
//
//   Portal                  placed on the floor ahead of the player when the sequence starts
//     Portal body           hidden until then; grows from the floor (local scale y 0 to 1)
//       Portal surface      the disc, its "Portal" material and its trigger volume
//       Portal target       the point in the disc's centre the model flies to
//     Portal sound          the emitter, rising from under the floor as the portal opens
//     Portal particles      the burst, left where the model crossed
//   Portal target offset    the camera's place and yaw at the start; destroyed once used
//     Portal spot           where the portal should stand, ahead of the player
//   Mesh target             a marker that goes with the player rig
//   Portal sequence         the components that run the sequence, and their listeners
#include "scenes/MainSceneParts.h"

#include "blackboard/CallOn.h"
#include "engine/audio/AudioSource.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Scene.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_ControllerGrabber.h"
#include "mesh_scene/Mesh_MeshReparenting.h"
#include "mesh_scene/Mesh_MoveTowardsPortal.h"
#include "mesh_scene/Mesh_OpenPortal.h"
#include "mesh_scene/Mesh_PortalCollisionShaderEffect.h"
#include "mesh_scene/Mesh_PortalRepositioning.h"
#include "mesh_scene/Mesh_RescaleAndRepositionMesh.h"
#include "mesh_scene/Mesh_SpawnPortalParticles.h"

#include <memory>
#include <vector>

namespace scenes {
namespace {

using namespace Vorn::MeshScene;

constexpr float kPortalRadius = 0.7f;
constexpr float kPortalDistance = 2.5f; // ahead of the player's eyes
constexpr float kEmitterStartHeight = -1.5f;
// Half the depth of the portal's volume: a model flying in at full speed
// (some 5 cm a frame) is inside it for several physics steps before it
// reaches the disc's centre and goes.
constexpr float kPortalHalfDepth = 0.15f;

// Every point the model object will hold: a tutorial changes shape in place.
std::vector<glm::vec3> ModelPoints(const PuzzleAssets& a) {
    std::vector<eng::MeshPtr> shapes;
    if (a.starter && a.starter->IsTutorial && a.tutorial)
        shapes = a.tutorial->TutorialMeshes;
    else if (a.starter && a.starter->SceneObject)
        shapes.push_back(a.starter->SceneObject->MeshObject);
    std::vector<glm::vec3> points;
    for (const eng::MeshPtr& shape : shapes)
        if (shape) points.insert(points.end(), shape->positions.begin(), shape->positions.end());
    return points;
}

// The model's own volume, tagged "Object" with the model object: the hull of
// its mesh, which the hands take it by and the portal sees it cross. One
// volume only: a simpler one put there before is reshaped.
void GiveModelItsHull(MainSceneParts& parts) {
    const std::vector<glm::vec3> points = ModelPoints(parts.assets);
    if (points.empty()) return;
    eng::GameObject& model = parts.model.object;
    if (eng::Collider* existing = model.Get<eng::Collider>())
        existing->SetShape(eng::ConvexHullOf(points));
    else
        eng::Collider::AddConvexHull(model, points);
}

eng::MaterialPtr PortalMaterial() {
    auto material = std::make_shared<eng::Material>("Portal", "Portal");
    material->SetColor(glm::vec4(0.22f, 0.12f, 0.55f, 1));
    material->SetColor("_RimColor", glm::vec4(0.55f, 0.95f, 1.0f, 1));
    material->SetFloat("_Fresnel", Mesh_PortalCollisionShaderEffect::kClosedFresnel);
    material->SetFloat("_TotalWiggle", 0);
    return material;
}

void SetUpBurst(eng::ParticleSystem& p) {
    p.burstCount = 120;
    p.rateOverTime = 0;
    p.startLifetime = 1.1f;
    p.startSpeed = 1.6f;
    p.startSize = 0.05f;
    p.endSize = 0.005f;
    p.spread = 180;
    p.gravity = 0.6f;
    p.drag = 1.5f;
    p.startColor = glm::vec4(0.6f, 0.95f, 1.0f, 1);
    p.endColor = glm::vec4(0.6f, 0.3f, 1.0f, 0);
    p.additive = true;
}

void EnableGrabber(Mesh_ControllerGrabber* grabber, std::vector<std::function<void()>>& responses) {
    if (!grabber) return;
    responses.push_back([g = eng::Ref<Mesh_ControllerGrabber>(grabber)] {
        if (g) g->SetEnabled(true);
    });
}

} // namespace

void BuildPortal(eng::Scene& scene, MainSceneParts& parts) {
    const PuzzleAssets& a = parts.assets;
    GiveModelItsHull(parts);

    eng::GameObject& portal = scene.CreateObject("Portal");
    portal.SetLocalPosition({0, 0, kPortalDistance});
    eng::GameObject& body = portal.AddChild("Portal body");
    eng::GameObject& surface = body.AddChild("Portal surface");
    surface.SetLocalPosition({0, kPortalRadius, 0});
    surface.SetLocalScale({kPortalRadius, kPortalRadius, 1});
    surface.Add<eng::MeshFilter>(std::make_shared<eng::Mesh>(eng::MakeDisc(64)));
    auto& renderer = surface.Add<eng::MeshRenderer>(PortalMaterial());
    renderer.twoSided = true;
    eng::Collider::AddBox(surface, {1, 1, kPortalHalfDepth});
    eng::GameObject& target = body.AddChild("Portal target");
    target.SetLocalPosition({0, kPortalRadius, 0});
    eng::GameObject& emitter = portal.AddChild("Portal sound");
    emitter.SetLocalPosition({0, kEmitterStartHeight, 0});
    emitter.Add<eng::AudioSource>([](eng::AudioSource& s) {
        s.playOnAwake = false;
        s.spatialBlend = 1;
    });
    eng::GameObject& particles = portal.AddChild("Portal particles");
    SetUpBurst(particles.Add<eng::ParticleSystem>());

    eng::GameObject& offset = scene.CreateObject("Portal target offset");
    offset.SetLocalPosition(kHeadPosition);
    eng::GameObject& spot = offset.AddChild("Portal spot");
    spot.SetLocalPosition({0, 0, kPortalDistance});
    eng::GameObject& meshTarget = scene.CreateObject("Mesh target");
    meshTarget.SetLocalPosition(parts.look.modelPosition);

    eng::GameObject& sequence = scene.CreateObject("Portal sequence");
    auto& reparenting = sequence.Add<Mesh_MeshReparenting>([&](Mesh_MeshReparenting& r) {
        r._xrRig = parts.rig.origin;
        r._mesh = parts.model.object;
    });
    auto& rescale = sequence.Add<Mesh_RescaleAndRepositionMesh>([&](Mesh_RescaleAndRepositionMesh& r) {
        r._meshTransform = parts.model.object;
        r._xrRig = parts.rig.origin;
        r._meshTarget = meshTarget;
        r._sceneStarter = a.starter;
        r._playerScale = a.playerScale;
        EnableGrabber(parts.leftGrabber, r._onCompleteRescaling);
        EnableGrabber(parts.rightGrabber, r._onCompleteRescaling);
    });
    auto& repositioning = sequence.Add<Mesh_PortalRepositioning>([&](Mesh_PortalRepositioning& r) {
        r._portal = portal;
        r._xrRig = parts.rig.origin;
        r._portalTarget = spot;
        r._portalTargetOffset = offset;
        r._camera = parts.rig.head;
    });
    auto& opening = sequence.Add<Mesh_OpenPortal>([&](Mesh_OpenPortal& o) {
        o._portal = body;
        o._portalAudioSource = emitter;
        o._portalRenderer = renderer;
        o._sceneSettings = a.sceneSettings;
        o._sounds = a.sounds;
        o._returnToMainMenu = a.returnToMainMenu;
    });
    auto& rim = sequence.Add<Mesh_PortalCollisionShaderEffect>([&](Mesh_PortalCollisionShaderEffect& r) {
        r._portalRenderer = renderer;
        r._sceneSettings = a.sceneSettings;
    });
    surface.Add<Mesh_SpawnPortalParticles>([&](Mesh_SpawnPortalParticles& s) {
        s._particleObject = particles;
        s._onObjectPortalCollision = {CallOn<&Mesh_PortalCollisionShaderEffect::OnPortalMeshCollision>(rim)};
    });
    auto& flight = parts.model.object.Add<Mesh_MoveTowardsPortal>([&](Mesh_MoveTowardsPortal& m) {
        m._portalTarget = target;
        m._sceneStarter = a.starter;
        m._meshIsBeingGrabbed = a.meshIsBeingGrabbed;
        m._startClosingPortal = a.startClosingPortal;
    });

    // Listeners answer newest first, so they are registered last to first:
    // the model joins the rig and the rig goes back to the origin before the
    // portal is placed by the camera (and made the rig's child), and the
    // portal is placed before it opens.
    Listen(sequence, a.startPortalSequence, {CallOn<&Mesh_MoveTowardsPortal::OnStartPortalSequence>(flight)});
    Listen(sequence, a.startPortalSequence, {CallOn<&Mesh_PortalCollisionShaderEffect::OnPortalOpening>(rim)});
    Listen(sequence, a.startPortalSequence, {CallOn<&Mesh_OpenPortal::OnStartPortalSequence>(opening)});
    Listen(sequence, a.startPortalSequence, {CallOn<&Mesh_PortalRepositioning::OnStartPortalScene>(repositioning)});
    Listen(sequence, a.startPortalSequence, {CallOn<&Mesh_RescaleAndRepositionMesh::OnStartPortalSequence>(rescale)});
    Listen(sequence, a.startPortalSequence, {CallOn<&Mesh_MeshReparenting::OnStartPortalSequence>(reparenting)});
    Listen(sequence, a.startClosingPortal, {CallOn<&Mesh_OpenPortal::OnStartClosingPortal>(opening)});
}

} // namespace scenes
