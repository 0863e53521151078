/*
 * Turns SDL keyboard, mouse and window events into the controls of a simulated headset with two
 * controllers. HandleEvent updates the stored state as events arrive, and TakeControls turns it
 * into one frame's controls. Held keys and buttons stay set until their release, while mouse
 * travel, wheel steps, taps and one-time requests gather between frames and are cleared once
 * taken. TakeControls should therefore run once a frame, after that frame's events, as a second
 * call would find the gathered input gone. Losing the window's focus lets go of everything held.
 */
#include "app/DesktopInput.h"

#include <algorithm>

namespace app {
namespace {
// Mouse travel is a distance, so it turns the view by the same angle at any frame rate: 100 pixels
// make 15 degrees.
constexpr float kMouseDegreesPerPixel = 0.15f;
// Keys turn at a rate and are scaled by the frame time: a frame of 1/60 second turns 1.5 degrees.
constexpr float kKeyTurnDegreesPerSecond = 90.0f;
// With both grips held the mouse moves the hands instead of the cursor's hand.
constexpr float kPairTurnDegreesPerPixel = 0.3f;
constexpr float kPairSpreadStepsPerPixel = 0.05f; // 20 pixels up: one wheel notch apart
} // namespace

// The table is built on the first call and shared after that, so the reference stays valid. It is
// text for people only: the event code does not read it, and a key changed there must be changed
// here as well.
const std::vector<DesktopBinding>& DesktopInput::Bindings() {
    // What each key does in the puzzle comes from the connection handler: a
    // trigger press on a vertex starts a line, its release on another vertex
    // draws it; a trigger press touching only lines, or the delete button
    // (primary or secondary) anywhere, deletes what is touched.
    static const std::vector<DesktopBinding> bindings = {
        {"Mouse", "point: the controller goes to the vertex or line under the cursor (ringed)"},
        {"Left button: hold on a vertex, release on another", "draw a line between them"},
        {"Left button on a line", "delete that line"},
        {"1 or 2 on a vertex", "delete every line at that vertex"},
        {"1 or 2 on a line", "delete that line"},
        {"Number on a vertex", "lines still to draw there; 0: the vertex is done"},
        {"False line", "joins two vertices that share no face: uses up both numbers, delete it"},
        {"In the menu: mouse", "the right controller's ray follows the cursor; a slot or arrow under it swells"},
        {"In the menu: left button on a slot", "play that object (a locked one only shakes, with a warning buzz)"},
        {"In the menu: left button on an arrow", "show the next / previous pack (a greyed arrow is at the end)"},
        {"Mouse wheel", "over empty space: controller nearer / further"},
        {"Tab", "switch the active controller (left / right)"},
        {"Right button (hold)", "look around with the mouse"},
        {"C", "mouse look on / off (controller stays mid-view)"},
        {"Arrow keys", "look around"},
        {"W A S D", "step forward / left / back / right"},
        {"Q / E", "down / up"},
        {"Shift (hold)", "step faster"},
        {"R", "reset the headset to its start pose"},
        {"F or middle button (hold) and move the mouse",
         "grip: pull yourself through the scene; pointed at the finished model: hold it, move, let go to throw"},
        {"Mouse wheel with F or middle button held", "hand nearer / further: a held model comes along, else you glide"},
        {"Space (hold)", "both grips: zoom and turn about the point between the hands"},
        {"Mouse wheel or up / down with Space held", "hands apart: the model grows / together: it shrinks"},
        {"Mouse left / right with Space held", "turn the world about the point between the hands"},
        {"3", "menu button (later)"},
        {"F1", "this help"},
        {"F3", "frame times"},
        {"F11", "fullscreen"},
        {"Esc", "quit"},
    };
    return bindings;
}

void DesktopInput::SetLooking(bool looking) {
    const bool was = SDL_GetRelativeMouseMode() == SDL_TRUE;
    // Leaving early when nothing changes protects the saved cursor. Without this, pressing the
    // right button while C already has mouse look on would save a new position over the one to
    // return to.
    if (looking == was) return;
    if (looking) {
        // The position has to be read before relative mode starts. It is where the hand stays
        // during a look and where the cursor reappears afterwards.
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        m_cursor = {x, y};
        m_hasCursor = true;
    }
    SDL_SetRelativeMouseMode(looking ? SDL_TRUE : SDL_FALSE);
    if (!looking && m_hasCursor && m_window) SDL_WarpMouseInWindow(m_window, m_cursor.x, m_cursor.y);
}

// Lets go of held input, waiting taps and the two-handed movement. The help and frame time
// switches and a request to quit are left alone. Mouse look locked with C ends as well, so it must
// be switched on again.
void DesktopInput::ReleaseAll() {
    m_forward = m_back = m_left = m_right = m_up = m_down = false;
    m_turnLeft = m_turnRight = m_turnUp = m_turnDown = false;
    m_sprint = m_trigger = m_gripKey = m_gripButton = false;
    m_primary = m_secondary = m_menu = m_bothGrips = false;
    m_pairSpread = m_pairTurn = 0;
    m_tapped = {};
    m_tappedBothGrips = false;
    m_dragLook = m_locked = false;
    SetLooking(false);
}

// Keeps two records: taps, which only a press sets, and held states, which follow both press and
// release. Movement and turn keys have no tap record, so they count only if they are down when the
// controls are taken.
void DesktopInput::OnKey(SDL_Keycode key, bool down) {
    if (down) {
        // A press stays seen until the next frame's controls are taken, so a
        // tap shorter than a frame still holds the button for one frame.
        switch (key) {
        case SDLK_f: m_tapped[int(eng::XrButton::Grip)] = true; break;
        case SDLK_1: m_tapped[int(eng::XrButton::Primary)] = true; break;
        case SDLK_2: m_tapped[int(eng::XrButton::Secondary)] = true; break;
        case SDLK_3: m_tapped[int(eng::XrButton::Menu)] = true; break;
        case SDLK_SPACE: m_tappedBothGrips = true; break;
        default: break;
        }
    }
    switch (key) {
    case SDLK_w: m_forward = down; break;
    case SDLK_s: m_back = down; break;
    case SDLK_a: m_left = down; break;
    case SDLK_d: m_right = down; break;
    case SDLK_e: m_up = down; break;
    case SDLK_q: m_down = down; break;
    case SDLK_LEFT: m_turnLeft = down; break;
    case SDLK_RIGHT: m_turnRight = down; break;
    case SDLK_UP: m_turnUp = down; break;
    case SDLK_DOWN: m_turnDown = down; break;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: m_sprint = down; break;
    case SDLK_f: m_gripKey = down; break;
    case SDLK_SPACE: m_bothGrips = down; break;
    case SDLK_1: m_primary = down; break;
    case SDLK_2: m_secondary = down; break;
    case SDLK_3: m_menu = down; break;
    default: break;
    }
}

void DesktopInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: m_quit = true; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) m_quit = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Keys released while away would otherwise stay held.
            ReleaseAll();
            // Cancels a gain of focus that was noted before this loss.
            m_focusChange = false;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) m_focusChange = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Keycode key = event.key.keysym.sym;
        // A held key sends repeated presses. Without this test, holding F1 would flicker the help
        // and holding F11 would flip fullscreen back and forth.
        if (down && !event.key.repeat) {
            switch (key) {
            case SDLK_ESCAPE: m_quit = true; break;
            case SDLK_F1: m_help = !m_help; break;
            case SDLK_F3: m_frameTimes = !m_frameTimes; break;
            case SDLK_F11:
                if (m_window) {
                    // The desktop fullscreen flag contains the bit of plain fullscreen, so this
                    // test is true for either kind.
                    const bool full = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
            case SDLK_TAB: m_switchHand = true; break;
            case SDLK_r: m_resetHead = true; break;
            case SDLK_c:
                m_locked = !m_locked;
                // Looking lasts while either C or the right button asks for it, so letting go of
                // the button does not end a look locked with C.
                SetLooking(m_locked || m_dragLook);
                break;
            default: break;
            }
        }
        // Repeats may pass here, since they only set states that are already set.
        OnKey(key, down);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT) {
            m_trigger = down;
            if (down) m_tapped[int(eng::XrButton::Trigger)] = true;
        }
        if (event.button.button == SDL_BUTTON_MIDDLE) {
            m_gripButton = down;
            if (down) m_tapped[int(eng::XrButton::Grip)] = true;
        }
        if (event.button.button == SDL_BUTTON_RIGHT) {
            m_dragLook = down;
            SetLooking(m_locked || m_dragLook);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        // With both grips held the movement belongs to the hands, even during mouse look. With
        // neither, it is dropped, as TakeControls reads the cursor's position directly.
        if (m_bothGrips) {
            m_pairTurn += float(event.motion.xrel) * kPairTurnDegreesPerPixel;
            // SDL counts y downwards, so moving up gives a negative yrel, and the subtraction
            // turns it into hands apart: 20 pixels up add one step.
            m_pairSpread -= float(event.motion.yrel) * kPairSpreadStepsPerPixel;
        } else if (SDL_GetRelativeMouseMode()) {
            m_look += glm::vec2(float(event.motion.xrel), float(event.motion.yrel));
        }
        break;
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports its direction reversed, and the sign change undoes that. The
        // precise value keeps the parts of a notch that smooth wheels and touchpads send.
        const float y = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY : event.wheel.preciseY;
        (m_bothGrips ? m_pairSpread : m_wheel) += y;
        break;
    }
    default: break;
    }
}

// Takes the frame time in seconds, which only the turn keys use; steps are passed on as
// directions.
eng::DesktopXrControls DesktopInput::TakeControls(float dt) {
    eng::DesktopXrControls c;
    // Opposite keys held together cancel out to 0, and each axis is -1, 0 or 1.
    c.move = {float(m_right) - float(m_left), float(m_up) - float(m_down), float(m_forward) - float(m_back)};
    c.sprint = m_sprint;
    const glm::vec2 keyTurn{float(m_turnRight) - float(m_turnLeft), float(m_turnUp) - float(m_turnDown)};
    // Mouse y is negated so that moving up looks up, the same sign as the up key. Only the key
    // part is multiplied by dt, because the pixels already cover the whole frame.
    c.lookDegrees = glm::vec2(m_look.x, -m_look.y) * kMouseDegreesPerPixel + keyTurn * kKeyTurnDegreesPerSecond * dt;
    m_look = glm::vec2(0);

    // The controller follows the cursor; while looking with the mouse it
    // stays where the cursor was, and with mouse look locked, mid-view.
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    // The size test avoids a division by zero below when there is no window. With mouse look
    // locked no cursor is passed on.
    if (!m_locked && w > 0 && h > 0) {
        glm::ivec2 cursor = m_cursor;
        // Outside the window the cursor is not ours: the hand stays put.
        if (!SDL_GetRelativeMouseMode() && SDL_GetMouseFocus() == m_window) {
            SDL_GetMouseState(&cursor.x, &cursor.y);
            m_cursor = cursor;
            m_hasCursor = true;
        }
        // Maps the centre of the pixel to the range -1 to 1 with y upwards. In a window 1280 wide,
        // x = 0 gives about -0.9992 and x = 639 about -0.0008. Until a position has been seen
        // once, none is passed on.
        if (m_hasCursor)
            c.cursor = glm::vec2((float(cursor.x) + 0.5f) / float(w) * 2.0f - 1.0f,
                                 1.0f - (float(cursor.y) + 0.5f) / float(h) * 2.0f);
    }
    c.reachSteps = m_wheel;
    m_wheel = 0;
    c.pairSpreadSteps = m_pairSpread;
    c.pairTurnDegrees = m_pairTurn;
    m_pairSpread = m_pairTurn = 0;
    c.switchHand = m_switchHand;
    c.resetHead = m_resetHead;
    m_switchHand = m_resetHead = false;
    c.buttons[int(eng::XrButton::Trigger)] = m_trigger;
    // Two separate flags let F and the middle button overlap: letting go of one keeps the grip
    // while the other is down.
    c.buttons[int(eng::XrButton::Grip)] = m_gripKey || m_gripButton;
    c.buttons[int(eng::XrButton::Primary)] = m_primary;
    c.buttons[int(eng::XrButton::Secondary)] = m_secondary;
    c.buttons[int(eng::XrButton::Menu)] = m_menu;
    c.bothGrips = m_bothGrips || m_tappedBothGrips;
    // Adds the taps to the held states. A click pressed and released between two frames shows as
    // down in this one and, with the taps cleared below, as up in the next.
    for (int b = 0; b < eng::kXrButtonCount; ++b) c.buttons[b] = c.buttons[b] || m_tapped[b];
    m_tapped = {};
    m_tappedBothGrips = false;
    return c;
}

} // namespace app
