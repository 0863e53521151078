#pragma once
// The hand panel's part of a scripted session (see SessionPlayer.h): from a
// puzzle, open the panel, mute and unmute the music, and go back to the
// menu; from the menu, open the panel and quit through its quit button.
// Every step goes through the simulated controllers: the left menu button,
// the right controller's ray and trigger.
namespace app {

class SessionPlayer;

void AddHandPanelSteps(SessionPlayer& player);

} // namespace app
