/*
 * Keeps the ids of enabled listeners in one list shared by the process, ordered by when each was
 * last enabled. The last one that still resolves sends its object's pose to the AudioSystem.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <vector>

namespace eng {
namespace {
// Enabled listeners, oldest first.
std::vector<ObjectId>& EnabledListeners() {
    static std::vector<ObjectId> enabled;
    return enabled;
}
} // namespace

AudioListener* AudioListener::Active() {
    auto& enabled = EnabledListeners();
    // Ids whose object is gone resolve to null and are dropped here, so back() is live.
    std::erase_if(enabled, [](ObjectId id) { return ObjectTable::Resolve(id) == nullptr; });
    return enabled.empty() ? nullptr : static_cast<AudioListener*>(ObjectTable::Resolve(enabled.back()));
}

void AudioListener::OnEnable() {
    std::erase(EnabledListeners(), Id());
    EnabledListeners().push_back(Id());
    SendPose();
}

void AudioListener::OnDisable() { std::erase(EnabledListeners(), Id()); }

void AudioListener::OnLateUpdate() {
    if (Active() == this) SendPose();
}

void AudioListener::SendPose() const { AudioSystem::Get().SetListener({Owner().Position(), Owner().Rotation()}); }

} // namespace eng
