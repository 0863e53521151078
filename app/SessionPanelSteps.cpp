/*
 * Fills the session player's two hooks, returnToMenu and quit, with steps played through scripted
 * controllers. Each hook opens the panel first, then finds its buttons by name and presses them;
 * the first step that fails ends the hook with false.
 */
#include "app/SessionPanelSteps.h"

#include "app/SessionPlayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/xr/ScriptedXrBackend.h"
#include "engine/xr/XrInput.h"
#include "menu/Menu_HandPannelHandler.h"
#include "sound/MusicOptions.h"

#include <string>

namespace app {
namespace {

// A button of the loaded hand panel, by its object's name; null when none.
eng::GameObject* PanelButton(eng::World& world, const std::string& name) {
    // Only direct children of a root are searched, and the first match in scene order wins.
    for (eng::Scene* scene : world.LoadedScenes())
        if (eng::GameObject* panel = scene->FindRoot("Hand panel"))
            for (const auto& child : panel->Children())
                if (child->Name() == name) return child.get();
    return nullptr;
}

bool OpenPanel(SessionPlayer& p) {
    auto* handler = p.World().FindObjectOfType<Vorn::Menu::Menu_HandPannelHandler>();
    auto* xr = dynamic_cast<eng::ScriptedXrBackend*>(&p.World().Input().Backend());
    if (!handler || !xr) return false;
    if (handler->IsOpen()) return true;
    // Held for three frames, then released for three, so that frames run in both states.
    xr->SetButton(eng::XrNode::LeftHand, eng::XrButton::Menu, true);
    p.Frames(3);
    xr->SetButton(eng::XrNode::LeftHand, eng::XrButton::Menu, false);
    p.Frames(3);
    std::fprintf(p.Out(), "press menu button\n");
    p.Seconds(0.4); // the panel bounces open; its buttons reach the physics world
    return handler->IsOpen();
}

bool PressButton(SessionPlayer& p, const std::string& name) {
    eng::GameObject* button = PanelButton(p.World(), name);
    // An inactive button counts as a failed step, not as a press.
    if (!button || !button->ActiveInHierarchy()) return false;
    p.Press(*button, name);
    return true;
}

} // namespace

void AddHandPanelSteps(SessionPlayer& player) {
    player.returnToMenu = [](SessionPlayer& p) {
        p.Seconds(1.0);
        if (!OpenPanel(p)) return false;
        // Two presses bring a toggle back to its start: music that was on prints "muted", then
        // "on".
        for (int i = 0; i < 2; ++i) {
            if (!PressButton(p, "Music")) return false;
            std::fprintf(p.Out(), "music %s\n", Vorn::Sound::MusicOptions::IsMuted ? "muted" : "on");
            p.Seconds(0.3);
        }
        // True means pressed; the menu's loading is not awaited here.
        return PressButton(p, "Back to the menu");
    };
    player.quit = [](SessionPlayer& p) {
        if (!OpenPanel(p) || !PressButton(p, "Quit")) return false;
        return p.WaitFor([&p] { return p.World().QuitRequested(); }, 2.0);
    };
}

} // namespace app
