#pragma once
// An OpenGL 3.3 core context, current on the calling thread while it lives:
// either offscreen (no window, no display: the renderer draws into its own
// framebuffer) or with a desktop window. Creation failures are logged with
// the reason and return null; nothing is thrown.
//
// Offscreen tries EGL on Mesa's surfaceless platform first (works as root
// with no X server and no GPU), then a hidden SDL window (SDL's offscreen
// video driver when there is no display). Windows come from SDL2.
//
// The last context on the surfaceless display terminates it, which ends the
// driver's worker threads; the driver libraries stay loaded for the next.
#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

struct WindowSettings {
    std::string title = "Pelmora";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true; // swap at the display's refresh rate
};

class GlContext {
public:
    enum class Kind { EglSurfaceless, SdlHidden, SdlWindow };

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    static std::unique_ptr<GlContext> CreateOffscreen();
    // A window a person can see. Null without a display (DISPLAY and
    // WAYLAND_DISPLAY unset, and no SDL_VIDEODRIVER asked for), when SDL's
    // video driver shows nothing ("offscreen", "dummy", ...), or when the
    // window or context cannot be made. The reason goes to `reason` when
    // given, else to the log.
    static std::unique_ptr<GlContext> CreateWindowed(const WindowSettings& settings, std::string* reason = nullptr);

    Kind GetKind() const { return m_kind; }
    // The window, null offscreen.
    SDL_Window* Window() const { return m_kind == Kind::SdlWindow ? m_window : nullptr; }
    // The window's drawable size in pixels (0 x 0 offscreen).
    void DrawableSize(int& width, int& height) const;
    // Shows the window's back buffer; no-op offscreen.
    void SwapBuffers();
    // True when swaps wait for the display's refresh.
    bool HasVsync() const { return m_vsync; }
    // "llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5 (Core Profile) Mesa 22.3.6, EGL surfaceless"
    const std::string& Description() const { return m_description; }

private:
    GlContext() = default;
    bool InitEglSurfaceless(std::string& error);
    bool InitSdl(const WindowSettings& settings, bool hidden, std::string& error);
    bool CheckVersion(std::string& error);

    Kind m_kind = Kind::EglSurfaceless;
    void* m_eglDisplay = nullptr;
    void* m_eglContext = nullptr;
    SDL_Window* m_window = nullptr;
    void* m_sdlContext = nullptr;
    bool m_sdlVideo = false;
    bool m_vsync = false;
    std::string m_description;
};

} // namespace eng
