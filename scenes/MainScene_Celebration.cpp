// The puzzle scene's part: the end sequence, the fireworks and the scene's placement helpers.
#include "scenes/MainSceneParts.h"

#include "blackboard/CallOn.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "menu/Mesh_DestroySelfIfTutorial.h"
#include "mesh_scene/Mesh_ControllerVisualHandler.h"
#include "mesh_scene/Mesh_EndSequence.h"
#include "mesh_scene/Mesh_ParticleSetter.h"
#include "mesh_scene/Mesh_ResetPuzleStartPosition.h"
#include "mesh_scene/Mesh_ResizeParticle.h"
#include "mesh_scene/Mesh_SceneManager.h"
#include "mesh_scene/Mesh_WindParticleDeparenting.h"
#include "mesh_scene/SO_ColorHighlightingSettings.h"
#if __has_include("mesh_scene/Mesh_ControllerGrabber.h")
#include "mesh_scene/Mesh_ControllerGrabber.h"
#define PELMORA_HAVE_GRABBERS 1
#endif

#include <array>

namespace scenes {

using namespace Vorn::MeshScene;

namespace {

void BuildEndSequence(eng::Scene& scene, MainSceneParts& parts) {
    const PuzzleAssets& a = parts.assets;
    auto& end = scene.CreateObject("End sequence").Add<Mesh_EndSequence>([&](Mesh_EndSequence& e) {
        e._meshObject = parts.model.object;
        e._meshBeingGrabbed = a.meshIsBeingGrabbed;
        e._sounds = a.sounds;
        e._input = a.input;
        e._sceneManager = parts.sceneManager;
#ifdef PELMORA_HAVE_GRABBERS
        for (Mesh_ControllerGrabber* grabber : {parts.leftGrabber, parts.rightGrabber})
            if (grabber) e._grabbers.push_back(eng::Ref<eng::Component>(grabber));
#endif
    });
    Listen(end.Owner(), a.endSequence, {CallOn<&Mesh_EndSequence::OnStartEndSequence>(end)});
}

// One burst of a firework, as seen at world scale 1.
struct Burst {
    glm::vec4 start, end;
    int count;
    float speed, size, lifetime;
};

eng::ParticleSystem& AddBurst(eng::GameObject& o, const Burst& b) {
    return o.Add<eng::ParticleSystem>([&](eng::ParticleSystem& p) {
        p.burstCount = b.count;
        p.maxParticles = b.count;
        p.startSpeed = b.speed;
        p.startSize = b.size;
        p.endSize = b.size * 0.35f;
        p.startLifetime = b.lifetime;
        p.startColor = b.start;
        p.endColor = b.end;
        p.gravity = 0.9f;
        p.drag = 1.1f;
        p.spread = 180;
        // Covering, not glowing: added light washes out to white on a bright sky.
        p.additive = false;
    });
}

// A firework: a coloured shell with a crackle of its fading colour inside
// it, both bursting each time the firework is shown.
eng::GameObject& BuildFirework(eng::GameObject& group, int i, glm::vec3 worldOffset, glm::vec4 colour, glm::vec4 fade) {
    eng::GameObject& firework = group.AddChild("Firework " + std::to_string(i + 1));
    // The group carries Mesh_ResizeParticle's scale: undo it here, so that a
    // firework is authored in metres at player scale 1.
    firework.SetLocalPosition(worldOffset / Mesh_ResizeParticle::kScale);
    firework.SetLocalScale(glm::vec3(1.0f / Mesh_ResizeParticle::kScale));
    AddBurst(firework, {colour, fade, 260, 4.2f, 0.2f, 2.2f});
    eng::GameObject& crackle = firework.AddChild("Crackle");
    AddBurst(crackle, {glm::vec4(glm::vec3(fade), 1), glm::vec4(glm::vec3(colour), 0), 110, 1.8f, 0.12f, 1.6f});
    firework.SetActive(false);
    return firework;
}

// A sparkle burst that flies out of the finished model.
eng::GameObject& BuildModelSparkles(eng::GameObject& parent, const char* name, glm::vec4 start, glm::vec4 end) {
    eng::GameObject& sparkles = parent.AddChild(name);
    sparkles.Add<eng::ParticleSystem>([&](eng::ParticleSystem& p) {
        p.burstCount = 140;
        p.rateOverTime = 40;
        p.duration = 2.5f;
        p.startSpeed = 0.9f;
        p.startSize = 0.035f;
        p.endSize = 0.008f;
        p.startLifetime = 1.8f;
        p.additive = false;
        p.gravity = 0.25f;
        p.drag = 1.5f;
        p.startColor = start;
        p.endColor = end;
    });
    sparkles.SetActive(false);
    return sparkles;
}

void BuildFireworks(eng::Scene& scene, MainSceneParts& parts) {
    const PuzzleAssets& a = parts.assets;
    eng::GameObject& centre = scene.CreateObject("Particle setter");
    centre.SetPosition(parts.rig.head.Position());

    // Fireworks around the player, most ahead of them, high over the model;
    // the group keeps them the same size to the player at any zoom.
    eng::GameObject& group = centre.AddChild("Fireworks");
    group.Add<Mesh_ResizeParticle>([&](Mesh_ResizeParticle& r) { r._playerScale = a.playerScale; });
    group.Add<Vorn::Menu::Mesh_DestroySelfIfTutorial>(
        [&](Vorn::Menu::Mesh_DestroySelfIfTutorial& d) { d._sceneStarter = a.starter; });
    group.SetLocalScale(glm::vec3(Mesh_ResizeParticle::kScale));
    struct Shell {
        glm::vec3 offset;
        glm::vec4 colour, fade;
    };
    const std::array<Shell, 8> shells{{
        {{-3.2f, 2.2f, 7.5f}, {1.0f, 0.3f, 0.45f, 1}, {0.9f, 0.2f, 1.0f, 0}},
        {{3.4f, 2.8f, 8.0f}, {0.3f, 0.85f, 1.0f, 1}, {0.3f, 0.4f, 1.0f, 0}},
        {{0.4f, 3.9f, 9.5f}, {1.0f, 0.85f, 0.25f, 1}, {1.0f, 0.35f, 0.1f, 0}},
        {{-5.8f, 1.4f, 5.5f}, {0.45f, 1.0f, 0.45f, 1}, {0.1f, 0.8f, 0.7f, 0}},
        {{5.9f, 1.6f, 5.0f}, {1.0f, 0.5f, 0.9f, 1}, {1.0f, 0.3f, 0.3f, 0}},
        {{-1.6f, 1.5f, 10.5f}, {0.6f, 0.55f, 1.0f, 1}, {1.0f, 0.4f, 0.9f, 0}},
        {{1.0f, 3.2f, -8.0f}, {1.0f, 0.6f, 0.2f, 1}, {1.0f, 0.95f, 0.5f, 0}},
        {{-7.0f, 2.6f, -2.5f}, {0.35f, 0.95f, 0.95f, 1}, {0.5f, 1.0f, 0.5f, 0}},
    }};
    std::vector<eng::Ref<eng::GameObject>> fireworks;
    for (std::size_t i = 0; i < shells.size(); ++i)
        fireworks.push_back(BuildFirework(group, int(i), shells[i].offset, shells[i].colour, shells[i].fade));

    eng::GameObject& sparkles =
        BuildModelSparkles(centre, "Completion sparkles", {1, 0.8f, 0.15f, 1}, {1, 0.25f, 0.6f, 0});
    eng::GameObject& tutorialSparkles =
        BuildModelSparkles(centre, "Tutorial shape sparkles", {0.3f, 0.9f, 0.45f, 1}, {0.2f, 0.5f, 1, 0});

    auto& setter = centre.Add<Mesh_ParticleSetter>([&](Mesh_ParticleSetter& s) {
        s._xrRig = parts.rig.origin;
        s._playerHead = parts.rig.head;
        s._sceneStarter = a.starter;
        s._meshTransform = parts.model.object;
        s._sounds = a.sounds;
        s._particles = {sparkles};
        s._tutorialShapeParticles = {tutorialSparkles};
        s._fireworkParticles = std::move(fireworks);
    });
    Listen(centre, a.completePuzzle, {CallOn<&Mesh_ParticleSetter::OnPuzzleCompletion>(setter)});
    Listen(centre, a.resetPuzzle, {CallOn<&Mesh_ParticleSetter::OnPuzzleReset>(setter)});
}

// The model's start spot where the desk view frames it; the headset's eye
// height replaces the desk one half a second in.
void BuildStartPosition(eng::Scene& scene, MainSceneParts& parts) {
    eng::GameObject& marker = scene.CreateObject("Puzzle start position");
    const glm::vec3 framed = parts.look.modelPosition;
    marker.SetPosition({framed.x, 0, framed.z});
    marker.Add<Mesh_ResetPuzleStartPosition>([&](Mesh_ResetPuzleStartPosition& r) {
        r._startPositionTransform = marker;
        r._playerHead = parts.rig.head;
        r._meshTransform = parts.model.object;
        r._heightOffset = framed.y - kHeadPosition.y;
    });
}

// Pale motes drifting past the player, carried along with the rig.
void BuildWind(eng::Scene& scene, MainSceneParts& parts) {
    eng::GameObject& wind = scene.CreateObject("Wind particles");
    wind.SetPosition(parts.rig.head.Position() + glm::vec3(-4, 0.6f, 2.5f));
    wind.LookAt(wind.Position() + glm::vec3(1, -0.05f, -0.2f));
    wind.Add<eng::ParticleSystem>([](eng::ParticleSystem& p) {
        p.burstCount = 0;
        p.rateOverTime = 6;
        p.duration = 5;
        p.loop = true;
        p.startSpeed = 0.9f;
        p.startSize = 0.012f;
        p.endSize = 0.006f;
        p.startLifetime = 9;
        p.spread = 25;
        p.gravity = 0;
        p.drag = 0;
        p.startColor = {1, 1, 1, 0.35f};
        p.endColor = {0.9f, 0.95f, 1, 0};
    });
    wind.Add<Mesh_WindParticleDeparenting>([&](Mesh_WindParticleDeparenting& w) {
        w._windParticles = wind;
        w._xrRig = parts.rig.origin;
    });
}

// Each hand's controller model squeezes with the grip and lights with the
// trigger. The model is a child of the hand, so the squeeze leaves the hand's
// touch volume as it is.
void BuildControllerVisuals(MainSceneParts& parts) {
    auto settings = std::make_shared<SO_ColorHighlightingSettings>();
    settings->OffMaterial = std::make_shared<eng::Material>("Controller", "Lit");
    settings->OffMaterial->SetColor(glm::vec4(0.80f, 0.82f, 0.88f, 1));
    settings->OnMaterial = std::make_shared<eng::Material>("Controller highlighted", "Lit");
    settings->OnMaterial->SetColor(glm::vec4(0.45f, 0.82f, 1.0f, 1));
    for (eng::GameObject* hand : {parts.rig.leftHand, parts.rig.rightHand}) {
        if (!hand) continue;
        eng::ControllerVisual* own = hand->Get<eng::ControllerVisual>();
        const eng::XrNode node =
            own ? own->hand : (hand == parts.rig.leftHand ? eng::XrNode::LeftHand : eng::XrNode::RightHand);
        if (own) eng::Destroy(*own);
        eng::GameObject& model = hand->AddChild("Controller model");
        auto& visual = model.Add<eng::ControllerVisual>(node);
        visual.material = settings->OffMaterial;
        hand->Add<Mesh_ControllerVisualHandler>([&](Mesh_ControllerVisualHandler& h) {
            h._input = parts.assets.input;
            h._highliiterSettings = settings;
            h._hand = node;
            h._controllerModel = model;
            h._controllerRenderer = visual;
        });
    }
}

} // namespace

void BuildCelebration(eng::Scene& scene, MainSceneParts& parts) {
    BuildEndSequence(scene, parts);
    BuildFireworks(scene, parts);
    BuildStartPosition(scene, parts);
    BuildWind(scene, parts);
    BuildControllerVisuals(parts);
}

} // namespace scenes
