#pragma once
// The hand panel's buttons. Each is pointed at through IButtonInteraction
// by the panel's ray (Menu_HandPannelHandler), which plays the sounds and
// sends the haptics: the buttons themselves only react.
//
// Shared look (UI_HandMenuButton): the first Select after a Deselect swells
// the button by 0.05 on each axis and names it in the legend; the first
// Deselect after a Select undoes exactly that and fades the legend out.
// What a press does is each button's own:
//   UI_Button_Exit           after 0.2 s, quits the game (also when the
//                            panel is closed in between)
//   UI_Button_ReturnToMenu   after 1 s: runs `_onInteract`, stores the
//                            tutorial as completed in a tutorial run, loads
//                            "MainMenu"; disabled first (the panel closed),
//                            nothing of it happens
//   UI_Button_StartTutorial  the menu's delayed tutorial start, the start
//                            event, closes the panel, hides both hands
//   UI_Button_Credits        the same for the credits
//   UI_Button_Music          mutes or unmutes the music (MusicOptions),
//                            stores "Muted", shows the matching picture
//   UI_Button_More           opens or closes its sub-panel
//   UI_Button_ClearData      hides itself, then `_onInteract` (the scene
//                            shows the confirmation)
//   UI_Button_ConfirmFormat  wipes the saved progress and loads "MainMenu";
//                            pointed away from, it hides and runs
//                            `_onDeselect` (the scene shows clear-data again)
//   UI_Button_Help           shows or hides the puzzle's solution model once
//                            help is offered; before that (and in a tutorial
//                            run) a press is a warning pulse on the right hand
#include "blackboard/GameEvent.h"
#include "blackboard/ValueVariables.h"
#include "core/Core_InputGetter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/WorldImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "menu/IButtonInteraction.h"

#include <glm/vec4.hpp>

#include <functional>
#include <vector>

namespace Vorn::Menu {
class Menu_HandPannelHandler;
class Menu_ObjectSceneStarter;
class SO_SceneStarter;
} // namespace Vorn::Menu

namespace Vorn::UI {

class SO_LocalizedText;
class UI_MenuLegendHandler;

using Responses = std::vector<std::function<void()>>;

class UI_HandMenuButton : public eng::Component, public IButtonInteraction {
public:
    eng::Ref<UI_MenuLegendHandler> _menuLegendHandler;
    const SO_LocalizedText* _buttonName = nullptr;

    void Select(eng::XrNode) override;
    void Deselect(eng::XrNode) override;
    bool IsInflated() const { return _inflated; }

protected:
    void Swell(bool inflate);
    void ShowName();
    void HideName();
    static void Invoke(const Responses& responses);
    bool _inflated = false;
};

class UI_Button_Exit final : public UI_HandMenuButton {
public:
    void Interact(eng::XrNode) override;

private:
    eng::Routine InteractionDelay();
};

class UI_Button_ReturnToMenu final : public UI_HandMenuButton {
public:
    Vorn::Menu::SO_SceneStarter* _sceneSettings = nullptr;
    Responses _onInteract;

    void Interact(eng::XrNode) override;
    void OnDisable() override;

private:
    eng::Routine InteractionDelay();
};

class UI_Button_StartTutorial final : public UI_HandMenuButton {
public:
    eng::Ref<Vorn::Menu::Menu_ObjectSceneStarter> _objectSceneStarter;
    eng::Ref<Vorn::Menu::Menu_HandPannelHandler> _menu;
    GameEvent* _startMenuScene = nullptr;
    eng::Ref<eng::GameObject> _leftHand;
    eng::Ref<eng::GameObject> _rightHand;
    Responses _interacted;

    void Interact(eng::XrNode) override;
};

class UI_Button_Credits final : public UI_HandMenuButton {
public:
    eng::Ref<Vorn::Menu::Menu_ObjectSceneStarter> _sceneStarter;
    eng::Ref<Vorn::Menu::Menu_HandPannelHandler> _menu;
    GameEvent* _startMenuScene = nullptr;
    eng::Ref<eng::GameObject> _leftHand;
    eng::Ref<eng::GameObject> _rightHand;

    void Interact(eng::XrNode) override;
};

class UI_Button_Music final : public UI_HandMenuButton {
public:
    eng::Ref<eng::GameObject> _muteSprite;
    eng::Ref<eng::GameObject> _unMuteSprite;
    eng::AudioMixerGroup* _mixerGroup = nullptr;
    Responses _onInteract;

    void OnEnable() override;
    void Interact(eng::XrNode) override;

private:
    void UpdateSprites();
};

class UI_Button_More final : public UI_HandMenuButton {
public:
    eng::Ref<eng::GameObject> _morePanel;
    float _scaleTime = 0.3f;

    void OnEnable() override;
    void Interact(eng::XrNode) override;
    bool IsMorePanelOpen() const { return _isMorePanelOpen; }

private:
    bool _isMorePanelOpen = false;
};

class UI_Button_ClearData final : public UI_HandMenuButton {
public:
    Responses _onInteract;
    void Interact(eng::XrNode) override;
};

class UI_Button_ConfirmFormat final : public UI_HandMenuButton {
public:
    Responses _onDeselect;

    void OnEnable() override;
    void Select(eng::XrNode) override;
    void Deselect(eng::XrNode) override;
    void Interact(eng::XrNode) override;
};

class UI_Button_Help final : public UI_HandMenuButton {
public:
    eng::Ref<eng::WorldImage> _icon;
    eng::Ref<eng::WorldImage> _border;
    BoolVariable* _isHelpEnabled = nullptr;
    eng::Ref<Vorn::Core::Core_InputGetter> _InputGetter;
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr;
    eng::Ref<eng::GameObject> _solutionObjectTarget;
    FloatVariable* _hintLerpedTime = nullptr;
    glm::vec4 InactiveColor{1, 1, 1, 0.1f};
    Responses _onInteract;

    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void Select(eng::XrNode) override;
    void Deselect(eng::XrNode) override;
    void Interact(eng::XrNode) override;

    void EnableButton();
    bool IsEnabled() const { return _isEnabled; }
    bool IsSolutionObjectVisible() const { return _isSolutionObjectVisible; }
    eng::GameObject* SolutionObject() const { return _solutionObject.get(); }

private:
    bool IsTutorialRun() const;
    bool _isEnabled = false;
    bool _isSolutionObjectVisible = false;
    eng::Ref<eng::GameObject> _solutionObject;
};

} // namespace Vorn::UI
