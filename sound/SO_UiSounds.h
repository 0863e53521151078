#pragma once
// The sound catalogue: one shared asset that names the clip, volume and
// positional flag of every short sound of the game (menu clicks, grabs,
// warnings, portal sounds, musical stingers, vertex notes) by its SoundList
// value, and plays them on the caller's own audio source.
//
//     {"type": "SO_UiSounds", "name": "UiSounds",
//      "OpenMenu": {"Clip": "clip_open_menu", "Volume": 0.8, "Spatial": false}, ...,
//      "KeyClips": ["clip_key_1", "clip_key_2", ...], "KeyClipsVolume": 0.8, ...,
//      "MainMusicChordTimeInterval": 10, "MainMusicFadeoutTime": 6, "MainMusicVolume": 1}
//
// Clips are AudioClip asset names. A single entry left out has no clip; its
// Volume defaults to 0.8 and Spatial to true, and every family volume to 0.8.
//
// Seven entries are families of interchangeable clips: each play picks one
// at random from the running world's random numbers (so a seeded run
// repeats). Keys, bubbles, line creation, touch vertex, warnings and
// fireworks never give the same clip twice in a row, and the first pick of
// a family is never its first clip (the first clip counts as picked before
// anything was). A family of one clip always gives that clip; an empty family
// gives nothing, with an error naming it. Cheers are a plain uniform pick.
// The last picks live in the asset, so they carry over from scene to scene.
//
// The catalogue owns no sources and allocates nothing per play: each family
// fills one reusable Sound_Clip. Main thread only.
#include "engine/assets/DataAsset.h"
#include "sound/SoundList.h"
#include "sound/Sound_Clip.h"

#include <concepts>
#include <vector>

namespace eng {
class AudioClip;
class AudioSource;
} // namespace eng

namespace Vorn::Sound {

class SO_UiSounds final : public eng::DataAsset {
public:
    Sound_Clip OpenMenu;
    Sound_Clip CloseMenu;
    Sound_Clip MenuSelection;
    Sound_Clip MenuInteraction;
    Sound_Clip ObjectSelection;
    Sound_Clip ObjectGrab;
    Sound_Clip WhooshSmall;
    Sound_Clip WhooshBig;
    Sound_Clip TutorialStepCompletion;
    Sound_Clip CreateLine;
    Sound_Clip ScalingSound;
    Sound_Clip StartScene;
    Sound_Clip ClosePortal;
    Sound_Clip OpenPortal;
    Sound_Clip PortalCrossing;
    Sound_Clip CompletionMusic;
    Sound_Clip MidPointMusic;
    Sound_Clip PortalMusic;
    Sound_Clip ConnectingToZero;

    std::vector<eng::AudioClip*> KeyClips;
    float KeyClipsVolume = 0.8f;
    std::vector<eng::AudioClip*> BubbleClips;
    float BubbleClipsVolume = 0.8f;
    std::vector<eng::AudioClip*> TouchVertexClips;
    float TouchVertexVolume = 0.8f;
    std::vector<eng::AudioClip*> LineCreationClips;
    float LineCreationVolume = 0.8f;
    std::vector<eng::AudioClip*> WarningClips;
    float WarningVolume = 0.8f;
    std::vector<eng::AudioClip*> CheerFeedback;
    float CheerFeedbackVolume = 0.8f;
    std::vector<eng::AudioClip*> SingleFireworkClips;
    float SingleFireworkVolume = 0.8f;

    // The puzzle music's settings.
    float MainMusicChordTimeInterval = 10.0f; // seconds between chords
    float MainMusicFadeoutTime = 6.0f;        // seconds
    float MainMusicVolume = 1.0f;

    // The entry for `clip`. For a family: its reusable record, refilled with a
    // fresh pick, the family volume and Spatial true (its contents change with
    // the next lookup of that family). Null, with the error "Audio Clip Not Specified "
    // and the value, for a value outside SoundList.
    const Sound_Clip* GetClipFromList(SoundList clip);

    // Each play looks the entry up, sets the source's clip, volume, spatial
    // blend and (where stated) pitch, and starts it; a source that is already
    // playing restarts with the new clip. An entry without a clip (an empty
    // family, an unset entry) or a value outside SoundList plays nothing and
    // leaves the source as it was.
    //
    // Volume: the entry's. Spatial blend: the entry's. Pitch: unchanged.
    void PlaySound(SoundList clip, eng::AudioSource& source);
    // Pitch: uniform random in [minPitch, maxPitch].
    void PlaySound(SoundList clip, float minPitch, float maxPitch, eng::AudioSource& source);
    // Volume: `volume`, instead of the entry's. Pitch: uniform random in [minPitch, maxPitch].
    void PlaySound(SoundList clip, float minPitch, float maxPitch, float volume, eng::AudioSource& source);
    // Volume: entry's x `volume`. Pitch: 1.
    void PlaySound(SoundList clip, float volume, eng::AudioSource& source);
    // The two overloads with a positional flag take only a bool there (not a
    // number that converts to one), so PlaySound(c, 0.3, s) sets a volume,
    // PlaySound(c, 0.2, 1.5, s) a pitch range, and PlaySound(c, false, s) the
    // flag.
    //
    // Volume: the entry's. Spatial blend: 1 if `spatial`, else 0. Pitch: 1.
    template <std::same_as<bool> Bool>
    void PlaySound(SoundList clip, Bool spatial, eng::AudioSource& source) {
        PlayScaled(clip, 1.0f, spatial, source);
    }
    // Volume: entry's x `volume`. Spatial blend: 1 if `spatial`, else 0. Pitch: 1.
    template <std::same_as<bool> Bool>
    void PlaySound(SoundList clip, float volume, Bool spatial, eng::AudioSource& source) {
        PlayScaled(clip, volume, spatial, source);
    }

    // Random picks from the families (null for an empty family, with an error).
    eng::AudioClip* GetRandomKey();
    eng::AudioClip* GetRandomBubble();
    eng::AudioClip* GetRandomLineCreation();
    eng::AudioClip* GetRandomTouchVertex();
    eng::AudioClip* GetRandomWarning();
    eng::AudioClip* GetRandomFirework();
    eng::AudioClip* GetRandomCheer();

    void Read(const eng::AssetReader& reader) override;

private:
    void PlayScaled(SoundList clip, float volume, bool spatial, eng::AudioSource& source);
    eng::AudioClip* PickWithoutRepeat(const std::vector<eng::AudioClip*>& family, eng::AudioClip*& last,
                                      const char* familyName);
    const Sound_Clip* Refill(Sound_Clip& record, eng::AudioClip* clip, float volume);

    eng::AudioClip* _lastPlayedKey = nullptr;
    eng::AudioClip* _lastPlayedBubble = nullptr;
    eng::AudioClip* _lastPlayedTouchVertex = nullptr;
    eng::AudioClip* _lastPlayedLineCreation = nullptr;
    eng::AudioClip* _lastPlayedWarning = nullptr;
    eng::AudioClip* _lastPlayedFirework = nullptr;

    Sound_Clip _key;
    Sound_Clip _bubble;
    Sound_Clip _touchVertex;
    Sound_Clip _lineCreation;
    Sound_Clip _warning;
    Sound_Clip _cheer;
    Sound_Clip _singleFirework;
};

} // namespace Vorn::Sound
