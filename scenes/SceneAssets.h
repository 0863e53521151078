/*
 * Ties each authored asset's name to its C++ class once, so scene builders get typed pointers
 * without repeating strings or types. Each constant carries the name and registered type as data
 * and the class as a template argument. Find uses the name and the class; SceneAssets() drops the
 * class and hands out plain pairs of name and type that a check can walk. A new asset therefore
 * needs both its constant and a line in that list.
 */
#pragma once
// The authored assets the scenes look up by name, with the type each must
// be. The scenes look them up through these entries only, and the start-up
// content check holds the authored data to SceneAssets(), so a scene cannot
// come to need an asset that start-up does not check.
#include "analytics/SO_AllData.h"
#include "blackboard/GameEvent.h"
#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioMixer.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_Credits.h"
#include "menu/SO_LocalizedText.h"
#include "menu/SO_MenuSkyColor.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_SlotSettings.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/SO_MeshState.h"
#include "mesh_scene/SO_VertexAnimationSettings.h"
#include "sound/SO_MusicSettings.h"
#include "sound/SO_SceneObjectSounds.h"
#include "sound/SO_UiSounds.h"

#include <span>
#include <string_view>

namespace scenes {

// The part of an entry that needs no template, so entries of different classes can stand in one
// array.
struct SceneAsset {
    // The look-up goes by this text, so it must be spelled as in the authored data: the constant
    // PlayerScale stands for "playerScale". It is a view and not a copy, so it must point at text
    // that lives on, as a literal does.
    std::string_view name;
    // Find does not read this; it goes by T. The two are written separately and must agree, or a
    // check by type name and a typed look-up would ask for different things.
    std::string_view type; // the name its type is registered under
};

// An entry that also names the asset's class, for typed look-ups.
template <class T>
struct SceneAssetOf : SceneAsset {};

namespace asset {
// The outer braces fill the SceneAssetOf aggregate and the inner ones its SceneAsset base; T is
// given by hand. Being inline constexpr, each constant is one object shared by every source file
// that includes this header.
inline constexpr SceneAssetOf<Vorn::Core::SO_Input> Input{{"Input", "SO_Input"}};
inline constexpr SceneAssetOf<Vorn::MeshScene::SO_MeshState> MeshState{{"MeshState", "SO_MeshState"}};
inline constexpr SceneAssetOf<Vorn::MeshScene::SO_VertexAnimationSettings> VertexAnimationSettings{
    {"VertexAnimationSettings", "SO_VertexAnimationSettings"}};
// This type name is registered directly in RegisterAssetTypes, not through one of the per-module
// calls there.
inline constexpr SceneAssetOf<Vorn::Analytics::SO_AllData> AllData{{"AllData", "SO_AllData"}};
// Entries of one class differ by their name alone: if the strings of PlayerScale and LineWidth
// were exchanged, the code would still compile and both look-ups would still ask for the right
// type.
inline constexpr SceneAssetOf<FloatVariable> PlayerScale{{"playerScale", "FloatVariable"}};
inline constexpr SceneAssetOf<FloatVariable> LineWidth{{"lineWidth", "FloatVariable"}};
inline constexpr SceneAssetOf<GameEvent> UpdateFace{{"updateFace", "GameEvent"}};
inline constexpr SceneAssetOf<GameEvent> CompletePuzzle{{"completePuzzle", "GameEvent"}};
inline constexpr SceneAssetOf<GameEvent> ResetPuzzle{{"resetPuzzle", "GameEvent"}};
inline constexpr SceneAssetOf<Vorn::Menu::SO_SceneStarter> SceneStarter{{"SceneStarter", "SO_SceneStarter"}};
inline constexpr SceneAssetOf<Vorn::Menu::SO_TutorialSettings> TutorialSettings{
    {"TutorialSettings", "SO_TutorialSettings"}};
inline constexpr SceneAssetOf<Vorn::Sound::SO_UiSounds> UiSounds{{"UiSounds", "SO_UiSounds"}};
inline constexpr SceneAssetOf<BoolVariable> HasCompletedNewMesh{{"hasCompletedNewMesh", "BoolVariable"}};
inline constexpr SceneAssetOf<Vorn::Menu::SO_AllPacksAvailable> AllPacksAvailable{
    {"AllPacksAvailable", "SO_AllPacksAvailable"}};
inline constexpr SceneAssetOf<GameEvent> FirstQuarterCompletion{{"firstQuarterCompletion", "GameEvent"}};
inline constexpr SceneAssetOf<GameEvent> MidPointCompletion{{"midPointCompletion", "GameEvent"}};
inline constexpr SceneAssetOf<GameEvent> ThirdQuarterCompletion{{"thirdQuarterCompletion", "GameEvent"}};
inline constexpr SceneAssetOf<GameEvent> StartPortalSequence{{"startPortalSequence", "GameEvent"}};
inline constexpr SceneAssetOf<GameEvent> EndSequence{{"endSequence", "GameEvent"}};
inline constexpr SceneAssetOf<GameEvent> StartClosingPortal{{"startClosingPortal", "GameEvent"}};
inline constexpr SceneAssetOf<GameEvent> ReturnToMainMenu{{"returnToMainMenu", "GameEvent"}};
inline constexpr SceneAssetOf<BoolVariable> MeshIsBeingGrabbed{{"meshIsBeingGrabbed", "BoolVariable"}};
inline constexpr SceneAssetOf<BoolVariable> CanSeeHelp{{"canSeeHelp", "BoolVariable"}};
inline constexpr SceneAssetOf<FloatVariable> HintLerpedTimer{{"hintLerpedTimer", "FloatVariable"}};
inline constexpr SceneAssetOf<FloatVariable> PortalSequenceStartDelay{{"portalSequenceStartDelay", "FloatVariable"}};
inline constexpr SceneAssetOf<FloatVariable> TimeToShowHelp{{"timeToShowHelp", "FloatVariable"}};
inline constexpr SceneAssetOf<Vorn::Menu::SO_ObjectSceneSettings> ObjectSceneSettings{
    {"ObjectSceneSettings", "SO_ObjectSceneSettings"}};
// BuildMenuSounds gives this group to both the audio source and the component that reads the
// starting level, so the two work on the same group.
inline constexpr SceneAssetOf<eng::AudioMixerGroup> MusicGroup{{"MusicGroup", "AudioMixerGroup"}};
inline constexpr SceneAssetOf<eng::AudioMixerGroup> KeysGroup{{"KeysGroup", "AudioMixerGroup"}};
inline constexpr SceneAssetOf<eng::AudioMixerGroup> FireworksGroup{{"FireworksGroup", "AudioMixerGroup"}};
inline constexpr SceneAssetOf<eng::AudioMixerGroup> DefaultGroup{{"DefaultGroup", "AudioMixerGroup"}};
inline constexpr SceneAssetOf<Vorn::Sound::SO_SceneObjectSounds> SceneObjectSounds{
    {"SceneObjectSounds", "SO_SceneObjectSounds"}};
inline constexpr SceneAssetOf<Vorn::Menu::SO_SlotSettings> SlotSettings{{"SlotSettings", "SO_SlotSettings"}};
inline constexpr SceneAssetOf<Vorn::Menu::SO_MenuSkyColor> MenuSkyColor{{"MenuSkyColor", "SO_MenuSkyColor"}};
// The menu's music listens for this event; when it is not found, BuildMenuSounds adds no listener.
inline constexpr SceneAssetOf<GameEvent> StartMenuScene{{"startMenuScene", "GameEvent"}};
inline constexpr SceneAssetOf<IntVariable> CurrentPack{{"currentPack", "IntVariable"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextReturnToMenu{{"text_returnToMenu", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextMusic{{"text_music", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextHelp{{"text_help", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextTutorial{{"text_tutorial", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextCredits{{"text_credits", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextMore{{"text_more", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextClearData{{"text_clearData", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextExit{{"text_exit", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_LocalizedText> TextConfirmHint{{"text_confirmHint", "SO_LocalizedText"}};
inline constexpr SceneAssetOf<Vorn::UI::SO_Credits> Credits{{"Credits", "SO_Credits"}};
inline constexpr SceneAssetOf<Vorn::Sound::SO_MusicSettings> MusicSettings{{"MusicSettings", "SO_MusicSettings"}};
} // namespace asset

// Every entry of `asset`, in the order above.
inline std::span<const SceneAsset> SceneAssets() {
    // Each element is built from the SceneAsset base of a constant, which copies the two views and
    // leaves T behind. The list is written by hand: Find compiles for a constant that is absent
    // here, but a walk over this list would not see it. Being static, the array outlives the call.
    static constexpr SceneAsset list[] = {
        asset::Input,
        asset::MeshState,
        asset::VertexAnimationSettings,
        asset::AllData,
        asset::PlayerScale,
        asset::LineWidth,
        asset::UpdateFace,
        asset::CompletePuzzle,
        asset::ResetPuzzle,
        asset::SceneStarter,
        asset::TutorialSettings,
        asset::UiSounds,
        asset::HasCompletedNewMesh,
        asset::AllPacksAvailable,
        asset::FirstQuarterCompletion,
        asset::MidPointCompletion,
        asset::ThirdQuarterCompletion,
        asset::StartPortalSequence,
        asset::EndSequence,
        asset::StartClosingPortal,
        asset::ReturnToMainMenu,
        asset::MeshIsBeingGrabbed,
        asset::CanSeeHelp,
        asset::HintLerpedTimer,
        asset::PortalSequenceStartDelay,
        asset::TimeToShowHelp,
        asset::ObjectSceneSettings,
        asset::MusicGroup,
        asset::KeysGroup,
        asset::FireworksGroup,
        asset::DefaultGroup,
        asset::SceneObjectSounds,
        asset::SlotSettings,
        asset::MenuSkyColor,
        asset::StartMenuScene,
        asset::CurrentPack,
        asset::TextReturnToMenu,
        asset::TextMusic,
        asset::TextHelp,
        asset::TextTutorial,
        asset::TextCredits,
        asset::TextMore,
        asset::TextClearData,
        asset::TextExit,
        asset::TextConfirmHint,
        asset::Credits,
        asset::MusicSettings,
    };
    // The span only points at the static array, so callers may keep it and have nothing to free.
    return list;
}

// The entry's asset; null, with the database's error, when it is missing or
// of another type.
template <class T>
T* Find(const eng::AssetDatabase& assets, const SceneAssetOf<T>& entry) {
    // T is deduced from the entry, so Find(assets, asset::StartMenuScene) gives a GameEvent*
    // without the caller naming a type, and storing it as a pointer to an unrelated class does not
    // compile.
    return assets.Find<T>(entry.name);
}

} // namespace scenes
