#pragma once
// Keyboard and mouse for desktop play: turns SDL events into one frame of
// emulated headset and controller input (eng::DesktopXrControls) plus the
// window's own commands (help, frame times, fullscreen, quit). The bindings
// are listed once, in Bindings(), for the help overlay and the README.
#include "engine/xr/DesktopXrBackend.h"

#include <SDL.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// One row of the controls table: the keys (or, for the last rows about the
// puzzle, the thing seen) and what they do.
struct DesktopBinding {
    const char* keys;
    const char* action;
};

class DesktopInput {
public:
    static const std::vector<DesktopBinding>& Bindings();

    explicit DesktopInput(SDL_Window* window) : m_window(window) {}

    void HandleEvent(const SDL_Event& event);
    // The controls for a frame of `dt` seconds; mouse motion, wheel and key
    // presses gathered since the last call are used up.
    eng::DesktopXrControls TakeControls(float dt);

    bool QuitRequested() const { return m_quit; }
    bool HelpVisible() const { return m_help; }
    bool FrameTimesVisible() const { return m_frameTimes; }
    bool MouseLookLocked() const { return m_locked; }
    // The window's last change of keyboard focus since the previous call
    // (true: regained, false: lost), used up; nothing when it did not change.
    // The window stands in for the headset's input focus.
    std::optional<bool> TakeFocusChange() { return std::exchange(m_focusChange, std::nullopt); }

private:
    void SetLooking(bool looking);
    void ReleaseAll();
    void OnKey(SDL_Keycode key, bool down);

    SDL_Window* m_window;
    bool m_quit = false, m_help = false, m_frameTimes = false;
    bool m_locked = false;   // mouse-look toggled on: cursor captured
    bool m_dragLook = false; // right button held
    glm::vec2 m_look{0};     // mouse motion while looking, pixels
    glm::ivec2 m_cursor{0};  // last cursor position outside mouse look
    bool m_hasCursor = false;
    float m_wheel = 0;
    float m_pairSpread = 0, m_pairTurn = 0; // wheel notches and degrees while both grips are held
    bool m_switchHand = false, m_resetHead = false;
    bool m_forward = false, m_back = false, m_left = false, m_right = false, m_up = false, m_down = false;
    bool m_turnLeft = false, m_turnRight = false, m_turnUp = false, m_turnDown = false;
    bool m_sprint = false, m_trigger = false, m_gripKey = false, m_gripButton = false;
    bool m_primary = false, m_secondary = false, m_menu = false, m_bothGrips = false;
    // Buttons pressed since the last TakeControls, held or not by now.
    std::array<bool, eng::kXrButtonCount> m_tapped{};
    bool m_tappedBothGrips = false;
    std::optional<bool> m_focusChange;
};

} // namespace app
