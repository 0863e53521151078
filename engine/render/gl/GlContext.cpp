#include "engine/render/gl/GlContext.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string_view>

#include <dlfcn.h>
#include <link.h>

// Under AddressSanitizer: GCC 12's runtime records each dynamic TLS block
// (the thread-local data of libraries loaded at run time: Mesa's driver,
// LLVM) when a thread first touches it, and on glibc 2.25 and later takes a
// block that starts 16 bytes into a page for an old glibc layout, reading
// its size and start from the 16 bytes before it. Those are not there, the
// range is garbage, and LeakSanitizer's tracer dies reading it at exit
// ("Tracer caught signal 11"), now and then, as the block happens to land.
// Not recording those blocks costs nothing for leak detection in our code,
// whose thread-locals are in the program's static TLS, which is still
// scanned; at worst a pointer held only in a driver's thread-local shows as
// a leak of the driver, which tests/lsan.supp suppresses. Options given in
// ASAN_OPTIONS still win.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace eng {
namespace {

std::string GlString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "?";
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// SDL video drivers that draw where nobody can see it.
bool IsInvisibleVideoDriver(const char* name) {
    const std::string_view driver = name ? name : "";
    for (std::string_view invisible : {"offscreen", "dummy", "evdev", "emscripten_offscreen"})
        if (driver == invisible) return true;
    return driver.empty();
}

// Keeps the OpenGL driver libraries that EGL has loaded (Mesa's .../dri/
// modules) mapped for the rest of the process, so that terminating the
// display does not unload them: the next context does not load them again,
// and what the driver keeps to the end of the process can still be traced
// to it by a leak checker.
void PinDriverLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos || name.find("libgallium") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Contexts alive on the surfaceless display, which is one per process:
// eglInitialize on it again only counts up, and eglTerminate ends it for all.
int g_eglUsers = 0;

} // namespace

GlContext::~GlContext() {
    if (m_eglDisplay) {
        // The last context terminates the display, which ends the driver's
        // worker threads (llvmpipe's rasterizer and shader threads, its cache
        // queue). Left running to the end of the process, they race leak
        // checkers and exit handlers that stop every thread; the cost is
        // loading the driver again for the next context.
        auto display = static_cast<EGLDisplay>(m_eglDisplay);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_eglContext) eglDestroyContext(display, static_cast<EGLContext>(m_eglContext));
        if (--g_eglUsers == 0) eglTerminate(display);
        eglReleaseThread();
    }
    if (m_sdlContext) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_sdlContext));
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<GlContext> GlContext::CreateOffscreen() {
    std::string eglError, sdlError;
    {
        std::unique_ptr<GlContext> c(new GlContext());
        if (c->InitEglSurfaceless(eglError)) return c;
    }
    {
        std::unique_ptr<GlContext> c(new GlContext());
        if (c->InitSdl(WindowSettings{"offscreen", 64, 64, false, false}, true, sdlError)) return c;
    }
    Log::Error("No OpenGL 3.3 context can be created offscreen. EGL surfaceless: " + eglError +
               ". SDL hidden window: " + sdlError +
               ". Install Mesa's EGL and DRI drivers (libegl-mesa0, libgl1-mesa-dri).");
    return nullptr;
}

std::unique_ptr<GlContext> GlContext::CreateWindowed(const WindowSettings& settings, std::string* reason) {
    std::unique_ptr<GlContext> c(new GlContext());
    std::string error;
    if (c->InitSdl(settings, false, error)) return c;
    if (reason)
        *reason = error;
    else
        Log::Error("Cannot open a window with OpenGL 3.3: " + error);
    return nullptr;
}

bool GlContext::InitEglSurfaceless(std::string& error) {
    m_kind = Kind::EglSurfaceless;
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        error = "EGL_MESA_platform_surfaceless is not offered";
        return false;
    }
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error = "no surfaceless display";
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = "eglInitialize failed";
        return false;
    }
    m_eglDisplay = display;
    ++g_eglUsers;
    PinDriverLibraries();
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "desktop OpenGL is not offered through EGL";
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        // Surfaceless displays may offer configs with no surface type at all.
        const EGLint anyConfig[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        if (!eglChooseConfig(display, anyConfig, &config, 1, &count) || count < 1) {
            error = "no EGL config for desktop OpenGL";
            return false;
        }
    }
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = "eglCreateContext failed for OpenGL 3.3 core";
        return false;
    }
    m_eglContext = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = "eglMakeCurrent without a surface failed";
        return false;
    }
    if (!CheckVersion(error)) return false;
    m_description += ", EGL surfaceless";
    return true;
}

bool GlContext::InitSdl(const WindowSettings& settings, bool hidden, std::string& error) {
    m_kind = hidden ? Kind::SdlHidden : Kind::SdlWindow;
    if (hidden && !HasDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SDL's video starts without a display too, on a driver that shows
    // nothing: a window needs a display, unless a driver is asked for by name
    // (kmsdrm draws on the console with no display server).
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!hidden && !HasDisplay() && !(asked && *asked)) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    m_sdlVideo = true;
    if (!hidden && IsInvisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
        error = std::string("SDL's video driver \"") + SDL_GetCurrentVideoDriver() + "\" shows no window";
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws into its own multisampled framebuffer and copies the
    // result: the window needs neither depth nor samples.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    m_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(settings.width, 1), std::max(settings.height, 1), flags);
    if (!m_window) {
        error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return false;
    }
    m_sdlContext = SDL_GL_CreateContext(m_window);
    if (!m_sdlContext) {
        error = std::string("SDL_GL_CreateContext (OpenGL 3.3 core): ") + SDL_GetError();
        return false;
    }
    if (SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_sdlContext)) != 0) {
        error = std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
        return false;
    }
    if (!CheckVersion(error)) return false;
    if (!hidden && settings.vsync)
        m_vsync = SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
    m_description += std::string(", SDL ") + SDL_GetCurrentVideoDriver();
    return true;
}

bool GlContext::CheckVersion(std::string& error) {
    const int version = epoxy_gl_version();
    if (version < 33) {
        error = "the context offers OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                ", 3.3 is needed";
        return false;
    }
    m_description = GlString(GL_RENDERER) + ", OpenGL " + GlString(GL_VERSION);
    return true;
}

void GlContext::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (m_window) SDL_GL_GetDrawableSize(m_window, &width, &height);
}

void GlContext::SwapBuffers() {
    if (m_kind == Kind::SdlWindow) SDL_GL_SwapWindow(m_window);
}

} // namespace eng
