/*
 * Celebrates a completed puzzle in one of two ways, chosen by IsTutorial: the tutorial effects
 * alone, or the normal effects followed by a routine that sets off the fireworks one by one. Both
 * ways go through BringToModel. A reset puts away the tutorial effects and leaves a running
 * firework series alone.
 */
#include "mesh_scene/Mesh_ParticleSetter.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "menu/SO_SceneStarter.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::MeshScene {

void Mesh_ParticleSetter::OnPuzzleCompletion() {
    if (eng::GameObject* head = _playerHead.get()) Owner().SetPosition(head->Position());
    if (_sceneStarter && _sceneStarter->IsTutorial) {
        BringToModel(_tutorialShapeParticles);
        return;
    }
    BringToModel(_particles);
    // A series still running is stopped first, or two would burst the same fireworks.
    StopRoutine(m_exploder);
    m_exploder = StartRoutine(FireworkExploder());
}

void Mesh_ParticleSetter::BringToModel(const std::vector<eng::Ref<eng::GameObject>>& effects) {
    for (const eng::Ref<eng::GameObject>& ref : effects) {
        eng::GameObject* effect = ref.get();
        if (!effect) continue;
        if (eng::GameObject* model = _meshTransform.get()) effect->SetPosition(model->Position());
        if (eng::GameObject* rig = _xrRig.get()) effect->SetParent(rig);
        // Set after joining the rig, so the size is 1 relative to the rig's scale.
        effect->SetLocalScale(glm::vec3(1));
        effect->SetActive(true);
    }
}

eng::Routine Mesh_ParticleSetter::FireworkExploder() {
    for (std::size_t i = 0; i < _fireworkParticles.size(); ++i) {
        // The pause comes before the check for an empty slot, so an empty slot still takes its
        // time. With the default limits, five slots take 1 to 8.5 s in all.
        co_await eng::Seconds(GetWorld().GetRandom().Range(_minFiredowksPeriodDelay, _maxFiredowksPeriodDelay));
        eng::GameObject* firework = _fireworkParticles[i].get();
        if (!firework) continue;
        firework->SetActive(false);
        firework->SetActive(true);
        PlayFireworkSound(static_cast<int>(i));
    }
}

void Mesh_ParticleSetter::PlayFireworkSound(int i) {
    if (i < 0 || i >= static_cast<int>(_fireworkParticles.size()) || !_sounds) return;
    eng::GameObject* firework = _fireworkParticles[static_cast<std::size_t>(i)].get();
    if (!firework || !firework->ActiveInHierarchy()) return;
    auto& source = firework->Add<eng::AudioSource>([&](eng::AudioSource& s) {
        s.playOnAwake = false;
        s.outputAudioMixerGroup = _mixerGroup;
    });
    _sounds->PlaySound(Sound::SoundList::SingleFirework, source);
}

bool Mesh_ParticleSetter::IsLettingOff() const { return GetWorld().Routines().IsRunning(m_exploder); }

void Mesh_ParticleSetter::OnPuzzleReset() {
    for (const eng::Ref<eng::GameObject>& ref : _tutorialShapeParticles) {
        eng::GameObject* effect = ref.get();
        if (!effect) continue;
        effect->SetActive(false);
        if (eng::GameObject* model = _meshTransform.get()) effect->SetPosition(model->Position());
        effect->SetParent(&Owner());
    }
}

} // namespace Vorn::MeshScene
