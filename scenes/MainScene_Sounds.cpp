// The puzzle scene's part: its music and sounds.
//
//   Music                   the mute's start-of-scene level and the chord player (two sources)
//   Stingers                the start, half-way and completion stingers
//   Zoom sound              the zoom hum's manager; its emitter "Scalign Sound" goes under the rig
//   Portal
//     Portal body / Portal surface / Portal crossing      the crossing sound, where the model crosses
//     Portal sound / Portal music                         the portal theme, riding on the portal's emitter
//     Portal ambience                                     the object's world, heard through the portal
//   <each hand> / Grab sound                              grabbing and letting go of the finished model
//
// Music, stingers and the portal theme play through the music group, which
// the mute silences; key notes, fireworks and the rest have groups of their own.
// The menu's music and sounds belong to the menu scene, not here.
#include "scenes/MainSceneParts.h"

#include "blackboard/CallOn.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Scene.h"
#include "mesh_scene/Mesh_ControllerGrabber.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_ParticleSetter.h"
#include "mesh_scene/Mesh_SpawnPortalParticles.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "sound/Sound_BgAudioHandler.h"
#include "sound/Sound_ControllerGrabbingFeedback.h"
#include "sound/Sound_GetInitialMusicVolume.h"
#include "sound/Sound_MainMusicPlayer.h"
#include "sound/Sound_PortalSequenceMusicHandler.h"
#include "sound/Sound_PortalSoundTrigger.h"
#include "sound/Sound_PuzzleMusicHandler.h"
#include "sound/Sound_ResizeSoundManager.h"

#include <string>
#include <vector>

namespace scenes {
namespace {

using namespace Vorn::Sound;

// The chord clips of each stage, as clips.json names them.
std::vector<eng::AudioClip*> StageClips(const eng::AssetDatabase& db, int stage) {
    std::vector<eng::AudioClip*> clips;
    for (int i = 1; i <= 3; ++i)
        if (auto* clip = db.Find<eng::AudioClip>("clip_music_stage" + std::to_string(stage) + "_" + std::to_string(i)))
            clips.push_back(clip);
    return clips;
}

eng::AudioSource& AddSource(eng::GameObject& o, eng::AudioMixerGroup* group, float spatialBlend) {
    return o.Add<eng::AudioSource>([&](eng::AudioSource& s) {
        s.playOnAwake = false;
        s.spatialBlend = spatialBlend;
        s.outputAudioMixerGroup = group;
    });
}

struct Groups {
    eng::AudioMixerGroup* music;
    eng::AudioMixerGroup* keys;
    eng::AudioMixerGroup* fireworks;
    eng::AudioMixerGroup* other;
};

void BuildMusic(eng::Scene& scene, MainSceneParts& parts, const Groups& groups) {
    const PuzzleAssets& a = parts.assets;
    eng::GameObject& music = scene.CreateObject("Music");
    music.Add<Sound_GetInitialMusicVolume>([&](auto& m) { m._mixerGroup = groups.music; });
    auto& player = music.Add<Sound_MainMusicPlayer>([&](Sound_MainMusicPlayer& p) {
        p._sounds = a.sounds;
        p._sceneStarter = a.starter;
        p._mixerGroup = groups.music;
        p._meshState = a.meshState;
        p.StageOneClips = StageClips(a.db, 1);
        p.StageTwoClips = StageClips(a.db, 2);
        p.StageThreeClips = StageClips(a.db, 3);
    });
    // A tutorial run's player removes itself: bind nothing to it.
    if (!(a.starter && a.starter->IsTutorial)) {
        Listen(music, a.updateFace, {CallOn<&Sound_MainMusicPlayer::OnFaceUpdate>(player)});
        // The chords make way for the portal theme, or for the end of a puzzle solved before.
        for (GameEvent* end : {a.startPortalSequence, a.endSequence})
            Listen(music, end, {CallOn<&Sound_MainMusicPlayer::FadeoutMusic>(player)});
    }

    eng::GameObject& stingers = scene.CreateObject("Stingers");
    AddSource(stingers, groups.music, 0);
    auto& handler = stingers.Add<Sound_PuzzleMusicHandler>([&](auto& h) { h._sounds = a.sounds; });
    Listen(stingers, a.midPointCompletion, {CallOn<&Sound_PuzzleMusicHandler::OnHalfPointCompletion>(handler)});
    Listen(stingers, a.completePuzzle, {CallOn<&Sound_PuzzleMusicHandler::OnCompletePuzzle>(handler)});
}

void BuildPortalSounds(eng::Scene& scene, MainSceneParts& parts, const Groups& groups) {
    const PuzzleAssets& a = parts.assets;
    eng::GameObject* portal = scene.FindRoot("Portal");
    if (!portal) return;
    eng::GameObject* body = portal->FindChild("Portal body");
    eng::GameObject* surface = body ? body->FindChild("Portal surface") : nullptr;
    eng::GameObject* target = body ? body->FindChild("Portal target") : nullptr;
    eng::GameObject* emitter = portal->FindChild("Portal sound");

    if (surface) {
        eng::GameObject& crossing = surface->AddChild("Portal crossing");
        AddSource(crossing, groups.other, 1);
        auto& trigger = crossing.Add<Sound_PortalSoundTrigger>([&](auto& t) { t._sounds = a.sounds; });
        if (auto* spawner = surface->Get<Vorn::MeshScene::Mesh_SpawnPortalParticles>())
            spawner->_onObjectPortalCollision.push_back(
                CallOn<&Sound_PortalSoundTrigger::OnObjectPortalCollision>(trigger));
    }
    if (emitter && target) {
        eng::GameObject& theme = emitter->AddChild("Portal music");
        AddSource(theme, groups.music, 0);
        auto& handler = theme.Add<Sound_PortalSequenceMusicHandler>([&](Sound_PortalSequenceMusicHandler& h) {
            h._sounds = a.sounds;
            h._portalTarget = *target;
        });
        Listen(theme, a.startPortalSequence,
               {CallOn<&Sound_PortalSequenceMusicHandler::OnStartPortalSequence>(handler)});
    }
    eng::GameObject& ambience = portal->AddChild("Portal ambience");
    AddSource(ambience, groups.other, 0);
    auto& bg = ambience.Add<Sound_BgAudioHandler>([&](Sound_BgAudioHandler& h) {
        h._sceneStarter = a.starter;
        h._bgSounds = Find(a.db, asset::SceneObjectSounds);
        h._sceneSettings = a.sceneSettings;
    });
    Listen(ambience, a.startPortalSequence, {CallOn<&Sound_BgAudioHandler::OnStartPortalSequence>(bg)});
    Listen(ambience, a.startClosingPortal, {CallOn<&Sound_BgAudioHandler::OnPortalClised>(bg)});
}

void BuildHandSounds(eng::Scene& scene, MainSceneParts& parts, const Groups& groups) {
    const PuzzleAssets& a = parts.assets;
    scene.CreateObject("Zoom sound").Add<Sound_ResizeSoundManager>([&](Sound_ResizeSoundManager& r) {
        r._xrRig = parts.rig.origin;
        if (parts.rig.leftHand) r._leftController = *parts.rig.leftHand;
        if (parts.rig.rightHand) r._rightController = *parts.rig.rightHand;
        // Full near the hands, fading out over the source's maximum distance.
        r._rolloff = eng::AnimationCurve::Linear(0, 1, 1, 0);
        r._playerScale = a.playerScale;
        r._uiSounds = a.sounds;
        r._input = a.input;
    });
    const std::pair<eng::GameObject*, Vorn::MeshScene::Mesh_ControllerGrabber*> hands[] = {
        {parts.rig.leftHand, parts.leftGrabber}, {parts.rig.rightHand, parts.rightGrabber}};
    for (const auto& [hand, grabber] : hands) {
        if (!hand || !grabber) continue;
        eng::GameObject& grab = hand->AddChild("Grab sound");
        AddSource(grab, groups.other, 1);
        auto& feedback = grab.Add<Sound_ControllerGrabbingFeedback>([&](auto& f) { f._sounds = a.sounds; });
        grabber->_onGrab.push_back(CallOn<&Sound_ControllerGrabbingFeedback::OnGrab>(feedback));
        grabber->_onLetGo.push_back(CallOn<&Sound_ControllerGrabbingFeedback::OnLetGo>(feedback));
    }
}

// The groups of the sounds the other parts made.
void RouteOtherSounds(eng::Scene& scene, MainSceneParts& parts, const Groups& groups) {
    if (eng::GameObject* vertex = parts.model.initializer._vertexTemplate.get())
        if (auto* data = vertex->Get<Vorn::MeshScene::Mesh_VertexData>()) data->_keySoundMixerGroup = groups.keys;
    if (eng::GameObject* centre = scene.FindRoot("Particle setter"))
        if (auto* setter = centre->Get<Vorn::MeshScene::Mesh_ParticleSetter>()) setter->_mixerGroup = groups.fireworks;
}

} // namespace

void BuildSounds(eng::Scene& scene, MainSceneParts& parts) {
    const eng::AssetDatabase& db = parts.assets.db;
    const Groups groups{Find(db, asset::MusicGroup), Find(db, asset::KeysGroup), Find(db, asset::FireworksGroup),
                        Find(db, asset::DefaultGroup)};
    BuildMusic(scene, parts, groups);
    BuildPortalSounds(scene, parts, groups);
    BuildHandSounds(scene, parts, groups);
    RouteOtherSounds(scene, parts, groups);
}

} // namespace scenes
