#pragma once
// The controllers' button states, shared by every component of a scene.
// Core_InputGetter copies the devices into it late in each frame; everyone
// else reads it, never the devices. The flags are levels (held or not held):
// readers that need a press keep their own previous state.
#include "engine/assets/DataAsset.h"
#include "engine/xr/XrBackend.h"

namespace Vorn::Core {

class SO_Input final : public eng::DataAsset {
public:
    bool InputEnabled = false; // whether the flags below are refreshed
    bool TriggerL = false;
    bool TriggerR = false;
    bool HandL = false; // grips
    bool HandR = false;
    bool PrimaryL = false;
    bool PrimaryR = false;
    bool SecondaryL = false;
    bool SecondaryR = false;
    bool MenuButton = false; // left controller only
    bool IsMenuOpen = false; // written by the hand panel

    // Both grips held: the scaling gesture.
    bool IsBoth() const { return HandL && HandR; }
    // The other queries answer false, with an error in the log, for any node
    // but the two hands.
    bool GetTrigger(eng::XrNode node) const;
    bool GetHand(eng::XrNode node) const;
    bool GetSceneStartInput(eng::XrNode node) const; // trigger, primary or secondary
    bool GetDeleteButton(eng::XrNode node) const;    // primary or secondary
};

} // namespace Vorn::Core
