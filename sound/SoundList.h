#pragma once
#include <cstdint>

namespace Vorn::Sound {

// Every short sound of the game, as named to the sound catalogue (SO_UiSounds).
// Values as stored.
enum class SoundList : std::int32_t {
    OpenMenu = 0,
    CloseMenu = 1,
    MenuSelection = 2,
    MenuInteraction = 3,
    ObjectSelection = 4,
    ObjectGrab = 5,
    WhooshSmall = 6,
    WhooshBig = 7,
    TutorialStepCompletion = 8,
    WarningSound = 9,
    StartScene = 10,
    CompletionMusic = 11,
    MidPointMusic = 12,
    CheerFeedback = 13,
    KeyClips = 14,
    Bubbles = 15,
    ScalingSound = 16,
    OpenPortal = 17,
    ClosePortal = 18,
    LineCreation = 19,
    TouchVertex = 20,
    CreateLine = 21,
    PortalCrossing = 22,
    SingleFirework = 23,
    ConnectingToZero = 24,
    PortalMusic = 25,
};

} // namespace Vorn::Sound
