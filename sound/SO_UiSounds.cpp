/*
 * Turns a SoundList value into a clip with its volume and positional flag, and starts it on the
 * caller's source. Each way of playing goes through GetClipFromList, stops if there is no clip,
 * works out volume, blend and pitch, and ends in Start. Single sounds are returned as the fields
 * themselves; families first pick a clip and write it into a reusable record, so a look-up can
 * change the asset's state. Read fills both kinds from tables of keys and member pointers.
 */
#include "sound/SO_UiSounds.h"

#include "engine/assets/AssetReader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <string>

namespace Vorn::Sound {
namespace {

struct SingleEntry {
    const char* key;
    Sound_Clip SO_UiSounds::*entry;
};

// Read walks this table, so a single sound without a row keeps its default entry whatever the data
// says.
constexpr SingleEntry kSingleEntries[] = {
    {"OpenMenu", &SO_UiSounds::OpenMenu},
    {"CloseMenu", &SO_UiSounds::CloseMenu},
    {"MenuSelection", &SO_UiSounds::MenuSelection},
    {"MenuInteraction", &SO_UiSounds::MenuInteraction},
    {"ObjectSelection", &SO_UiSounds::ObjectSelection},
    {"ObjectGrab", &SO_UiSounds::ObjectGrab},
    {"WhooshSmall", &SO_UiSounds::WhooshSmall},
    {"WhooshBig", &SO_UiSounds::WhooshBig},
    {"TutorialStepCompletion", &SO_UiSounds::TutorialStepCompletion},
    {"CreateLine", &SO_UiSounds::CreateLine},
    {"ScalingSound", &SO_UiSounds::ScalingSound},
    {"StartScene", &SO_UiSounds::StartScene},
    {"ClosePortal", &SO_UiSounds::ClosePortal},
    {"OpenPortal", &SO_UiSounds::OpenPortal},
    {"PortalCrossing", &SO_UiSounds::PortalCrossing},
    {"CompletionMusic", &SO_UiSounds::CompletionMusic},
    {"MidPointMusic", &SO_UiSounds::MidPointMusic},
    {"PortalMusic", &SO_UiSounds::PortalMusic},
    {"ConnectingToZero", &SO_UiSounds::ConnectingToZero},
};

struct FamilyEntry {
    const char* key;
    std::vector<eng::AudioClip*> SO_UiSounds::*clips;
    const char* volumeKey;
    float SO_UiSounds::*volume;
};

// The volume keys are spelled out because they do not follow one pattern: KeyClips goes with
// KeyClipsVolume, but WarningClips with WarningVolume.
constexpr FamilyEntry kFamilies[] = {
    {"KeyClips", &SO_UiSounds::KeyClips, "KeyClipsVolume", &SO_UiSounds::KeyClipsVolume},
    {"BubbleClips", &SO_UiSounds::BubbleClips, "BubbleClipsVolume", &SO_UiSounds::BubbleClipsVolume},
    {"TouchVertexClips", &SO_UiSounds::TouchVertexClips, "TouchVertexVolume", &SO_UiSounds::TouchVertexVolume},
    {"LineCreationClips", &SO_UiSounds::LineCreationClips, "LineCreationVolume", &SO_UiSounds::LineCreationVolume},
    {"WarningClips", &SO_UiSounds::WarningClips, "WarningVolume", &SO_UiSounds::WarningVolume},
    {"CheerFeedback", &SO_UiSounds::CheerFeedback, "CheerFeedbackVolume", &SO_UiSounds::CheerFeedbackVolume},
    {"SingleFireworkClips", &SO_UiSounds::SingleFireworkClips, "SingleFireworkVolume",
     &SO_UiSounds::SingleFireworkVolume},
};

// The running world's random numbers; a fixed generator when no world runs.
eng::Random& Rng() {
    // Asked for at each draw and not kept, so draws follow whichever world is current. The
    // fallback is static, so later calls continue its sequence instead of starting it over.
    if (eng::World* world = eng::World::CurrentOrNull()) return world->GetRandom();
    static eng::Random fallback;
    return fallback;
}

// Callers must have checked entry.Clip. Volume and blend are passed apart from the entry because
// some overloads scale or replace them; clamping comes here, after the scaling.
void Start(const Sound_Clip& entry, float volume, float spatialBlend, const float* pitch, eng::AudioSource& source) {
    source.clip = entry.Clip;
    source.volume = ClampedVolume(volume);
    source.spatialBlend = spatialBlend;
    // A null pitch leaves the source's own value, so a source that last played at 1.3 plays at 1.3
    // again.
    if (pitch) source.pitch = *pitch;
    source.Play();
}

} // namespace

// A family has no authored flag, so its record is positional unless the caller overrides that. A
// null clip is stored too: it overwrites the previous pick, and the caller's clip check then stops
// the play.
const Sound_Clip* SO_UiSounds::Refill(Sound_Clip& record, eng::AudioClip* clip, float volume) {
    record.Clip = clip;
    record.Volume = volume;
    record.Spatial = true;
    return &record;
}

// Looking up a family that has clips uses up random numbers and, for all but cheers, moves its
// last pick on. Call it once per play; a call just to inspect a sound changes what comes next.
const Sound_Clip* SO_UiSounds::GetClipFromList(SoundList clip) {
    switch (clip) {
    case SoundList::OpenMenu: return &OpenMenu;
    case SoundList::CloseMenu: return &CloseMenu;
    case SoundList::MenuSelection: return &MenuSelection;
    case SoundList::MenuInteraction: return &MenuInteraction;
    case SoundList::ObjectSelection: return &ObjectSelection;
    case SoundList::ObjectGrab: return &ObjectGrab;
    case SoundList::WhooshSmall: return &WhooshSmall;
    case SoundList::WhooshBig: return &WhooshBig;
    case SoundList::TutorialStepCompletion: return &TutorialStepCompletion;
    case SoundList::WarningSound: return Refill(_warning, GetRandomWarning(), WarningVolume);
    case SoundList::StartScene: return &StartScene;
    case SoundList::CompletionMusic: return &CompletionMusic;
    case SoundList::MidPointMusic: return &MidPointMusic;
    case SoundList::CheerFeedback: return Refill(_cheer, GetRandomCheer(), CheerFeedbackVolume);
    case SoundList::KeyClips: return Refill(_key, GetRandomKey(), KeyClipsVolume);
    case SoundList::Bubbles: return Refill(_bubble, GetRandomBubble(), BubbleClipsVolume);
    case SoundList::ScalingSound: return &ScalingSound;
    case SoundList::OpenPortal: return &OpenPortal;
    case SoundList::ClosePortal: return &ClosePortal;
    case SoundList::LineCreation: return Refill(_lineCreation, GetRandomLineCreation(), LineCreationVolume);
    case SoundList::TouchVertex: return Refill(_touchVertex, GetRandomTouchVertex(), TouchVertexVolume);
    case SoundList::CreateLine: return &CreateLine;
    case SoundList::PortalCrossing: return &PortalCrossing;
    case SoundList::SingleFirework: return Refill(_singleFirework, GetRandomFirework(), SingleFireworkVolume);
    case SoundList::ConnectingToZero: return &ConnectingToZero;
    case SoundList::PortalMusic: return &PortalMusic;
    }
    // Reached by a number cast to SoundList that matches no case. With no default label, a
    // compiler that warns about unhandled enumerators can point out a missing one.
    eng::Log::Error("Audio Clip Not Specified " + std::to_string(static_cast<std::int32_t>(clip)));
    return nullptr;
}

void SO_UiSounds::PlaySound(SoundList clip, eng::AudioSource& source) {
    const Sound_Clip* entry = GetClipFromList(clip);
    if (!entry || !entry->Clip) return;
    Start(*entry, entry->Volume, entry->SpatialBlend(), nullptr, source);
}

void SO_UiSounds::PlaySound(SoundList clip, float minPitch, float maxPitch, eng::AudioSource& source) {
    const Sound_Clip* entry = GetClipFromList(clip);
    if (!entry || !entry->Clip) return;
    // Drawn after the clip, and only when there is one. For a family the clip's draws come first,
    // and changing that order would change what a seeded run plays.
    const float pitch = Rng().Range(minPitch, maxPitch);
    Start(*entry, entry->Volume, entry->SpatialBlend(), &pitch, source);
}

void SO_UiSounds::PlaySound(SoundList clip, float minPitch, float maxPitch, float volume, eng::AudioSource& source) {
    const Sound_Clip* entry = GetClipFromList(clip);
    if (!entry || !entry->Clip) return;
    const float pitch = Rng().Range(minPitch, maxPitch);
    // The entry's own volume is not used: for an entry at 0.8 and a volume of 0.5, Start gets 0.5
    // here but 0.4 from the overload below.
    Start(*entry, volume, entry->SpatialBlend(), &pitch, source);
}

void SO_UiSounds::PlaySound(SoundList clip, float volume, eng::AudioSource& source) {
    const Sound_Clip* entry = GetClipFromList(clip);
    if (!entry || !entry->Clip) return;
    // Set to 1 explicitly, so a random pitch from an earlier play on this source does not linger.
    const float pitch = 1.0f;
    Start(*entry, entry->Volume * volume, entry->SpatialBlend(), &pitch, source);
}

// Serves both overloads that take a flag; spatial replaces the entry's own Spatial, even for a
// family, whose record says true.
void SO_UiSounds::PlayScaled(SoundList clip, float volume, bool spatial, eng::AudioSource& source) {
    const Sound_Clip* entry = GetClipFromList(clip);
    if (!entry || !entry->Clip) return;
    const float pitch = 1.0f;
    Start(*entry, entry->Volume * volume, spatial ? 1.0f : 0.0f, &pitch, source);
}

// last refers to one of the _lastPlayed fields, so the pick is remembered in the asset. Clips are
// compared by pointer: a clip listed twice counts as the same one, and a list holding nothing else
// counts as having no alternative.
eng::AudioClip* SO_UiSounds::PickWithoutRepeat(const std::vector<eng::AudioClip*>& family, eng::AudioClip*& last,
                                               const char* familyName) {
    if (family.empty()) {
        eng::Log::Error("SO_UiSounds '" + Name() + "': the family " + familyName + " has no clips");
        return nullptr;
    }
    const int n = static_cast<int>(family.size());
    // The result is used as an index, so n itself must stay out of the range: three clips give 0,
    // 1 or 2.
    int a = Rng().Range(0, n);
    // Null before the family's first pick. With clips A, B and C this marks A as played, so a draw
    // of 0 is repeated until it gives 1 or 2.
    if (!last) last = family[0];
    // With no clip other than the last one (a family of one) a repeat cannot be avoided.
    const bool canAvoid = std::any_of(family.begin(), family.end(), [&](eng::AudioClip* c) { return c != last; });
    while (canAvoid && family[a] == last) a = Rng().Range(0, n);
    last = family[a];
    return last;
}

eng::AudioClip* SO_UiSounds::GetRandomKey() { return PickWithoutRepeat(KeyClips, _lastPlayedKey, "KeyClips"); }
eng::AudioClip* SO_UiSounds::GetRandomBubble() {
    return PickWithoutRepeat(BubbleClips, _lastPlayedBubble, "BubbleClips");
}
eng::AudioClip* SO_UiSounds::GetRandomLineCreation() {
    return PickWithoutRepeat(LineCreationClips, _lastPlayedLineCreation, "LineCreationClips");
}
eng::AudioClip* SO_UiSounds::GetRandomTouchVertex() {
    return PickWithoutRepeat(TouchVertexClips, _lastPlayedTouchVertex, "TouchVertexClips");
}
eng::AudioClip* SO_UiSounds::GetRandomWarning() {
    return PickWithoutRepeat(WarningClips, _lastPlayedWarning, "WarningClips");
}
eng::AudioClip* SO_UiSounds::GetRandomFirework() {
    return PickWithoutRepeat(SingleFireworkClips, _lastPlayedFirework, "SingleFireworkClips");
}

eng::AudioClip* SO_UiSounds::GetRandomCheer() {
    if (CheerFeedback.empty()) {
        eng::Log::Error("SO_UiSounds '" + Name() + "': the family CheerFeedback has no clips");
        return nullptr;
    }
    // Takes exactly one draw, while the other families may take several before they accept a clip.
    return CheerFeedback[Rng().Range(0, static_cast<int>(CheerFeedback.size()))];
}

void SO_UiSounds::Read(const eng::AssetReader& reader) {
    for (const SingleEntry& single : kSingleEntries) {
        Sound_Clip& entry = this->*single.entry;
        // Reset first, so a second read keeps nothing of the first and the defaults passed in
        // below are those of a fresh Sound_Clip.
        entry = Sound_Clip{};
        const eng::AssetReader object = reader.Object(single.key);
        entry.Clip = object.Asset<eng::AudioClip>("Clip");
        entry.Volume = object.Float("Volume", entry.Volume);
        entry.Spatial = object.Bool("Spatial", entry.Spatial);
    }
    for (const FamilyEntry& family : kFamilies) {
        // The last picks are not reset here. A remembered clip that is no longer in the list
        // matches nothing, so the first draw stands.
        this->*family.clips = reader.AssetArray<eng::AudioClip>(family.key);
        this->*family.volume = reader.Float(family.volumeKey, 0.8f);
    }
    // These three are only stored here; no play method of this class uses them.
    MainMusicChordTimeInterval = reader.Float("MainMusicChordTimeInterval", 10.0f);
    MainMusicFadeoutTime = reader.Float("MainMusicFadeoutTime", 6.0f);
    MainMusicVolume = reader.Float("MainMusicVolume", 1.0f);
}

} // namespace Vorn::Sound
