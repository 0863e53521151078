// The vertex's spatial sounds: each play gets a fresh source and spatializer
// on the vertex, removed once the sound has finished, so that sounds of one
// vertex can overlap.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatializer.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/Mesh_VertexPopIn.h"
#include "sound/SO_UiSounds.h"
#include "sound/SoundList.h"

namespace Vorn::MeshScene {
namespace {

using Vorn::Sound::SoundList;

struct Voice {
    eng::AudioSource* source;
    eng::AudioSpatializer* spatializer;
};

Voice NewVoice(eng::GameObject& vertex, float dopplerLevel, bool bypassReverbZones, eng::AudioMixerGroup* output) {
    auto& source = vertex.Add<eng::AudioSource>();
    source.playOnAwake = false;
    source.dopplerLevel = dopplerLevel;
    source.bypassReverbZones = bypassReverbZones;
    source.outputAudioMixerGroup = output;
    auto& spatializer = vertex.Add<eng::AudioSpatializer>();
    spatializer.spatialize = true;
    spatializer.earlyReflections = false;
    return {&source, &spatializer};
}

// Tests right away and then each frame whether the source still plays; once
// it has stopped, removes it and its spatializer and ends a frame later.
eng::Routine CleanUp(eng::Ref<eng::AudioSource> source, eng::Ref<eng::AudioSpatializer> spatializer) {
    while (source && source->IsPlaying()) co_await eng::NextFrame();
    if (source) eng::Destroy(*source);
    if (spatializer) eng::Destroy(*spatializer);
    co_await eng::NextFrame();
}

} // namespace

void Mesh_VertexData::PlayKey() {
    if (!_sounds) return;
    Voice v = NewVoice(Owner(), 0.1f, false, _keySoundMixerGroup);
    v.source->pitch = 1.0f;
    _sounds->PlaySound(SoundList::KeyClips, *v.source);
    StartRoutine(CleanUp(*v.source, *v.spatializer));
}

void Mesh_VertexData::PlayLineConnectionSound() {
    if (!_sounds) return;
    Voice v = NewVoice(Owner(), 0.0f, true, nullptr);
    _sounds->PlaySound(SoundList::LineCreation, 0.8f, 1.3f, *v.source);
    StartRoutine(CleanUp(*v.source, *v.spatializer));
}

void Mesh_VertexData::PlayConnectingToZeroSound() {
    if (!_sounds) return;
    Voice v = NewVoice(Owner(), 0.0f, true, nullptr);
    _sounds->PlaySound(SoundList::ConnectingToZero, *v.source);
    StartRoutine(CleanUp(*v.source, *v.spatializer));
}

// Through the pop-in queue, within its limits on bubbles at once.
void Mesh_VertexData::PlayBubbleSound() {
    if (!_sounds) return;
    Mesh_VertexPopIn* popIn = _popIn.get();
    if (popIn && !popIn->MayStartBubble()) return;
    Voice v = NewVoice(Owner(), 0.0f, true, nullptr);
    const float volume = GetWorld().GetRandom().Range(0.4f, 0.7f);
    _sounds->PlaySound(SoundList::Bubbles, 0.8f, 1.3f, volume, *v.source);
    if (popIn) popIn->BubbleStarted(*v.source);
    StartRoutine(CleanUp(*v.source, *v.spatializer));
}

} // namespace Vorn::MeshScene
