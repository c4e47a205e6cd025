#include "engine/platform/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool video_initialised = false;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
    close();
}

namespace {

// Keeps Mesa's DRI driver loaded once a context has pulled it in. Unloading it
// (when the last window closes) strands a few of its allocations, which leak
// checks then report from a module that is gone; a window reopened also skips
// the reload.
void pin_gl_driver() {
    // Returning 0 from the callback keeps the walk going through the remaining loaded modules.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string_view::npos && path.ends_with("_dri.so")) {
                // RTLD_NOLOAD makes this act only on a library already in memory, and
                // RTLD_NODELETE then marks it as never to be unloaded. The handle is not needed
                // after that.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wl && *wl);
}

}  // namespace

bool Window::open(const WindowOptions& options, std::string* error) {
    auto fail = [&](const std::string& what) {
        // The message is built before close, whose SDL calls could replace the error text.
        std::string message = what + ": " + SDL_GetError();
        if (error) {
            *error = message;
        }
        close();
        return false;
    };
    if (is_open()) {
        return true;
    }
    // An explicit SDL_VIDEODRIVER from the user wins; otherwise a machine without a
    // display gets the offscreen driver rather than a failure.
    if (!std::getenv("SDL_VIDEODRIVER") && !has_display()) {
        // Must come before SDL video starts, since SDL reads the variable then. It stays set for
        // the rest of the process, so later opens find it too.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail("cannot start SDL video");
    }
    impl_->video_initialised = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    offscreen_ = driver && std::string(driver) == "offscreen";

    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // The centred values are SDL markers, not real coordinates, and place_window receives them as
    // such in its last argument.
    WindowRect at{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), options.width, options.height};
    if (options.place) {
        std::vector<WindowRect> displays;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect b;
            // A display whose bounds cannot be read or are empty is left out of the list.
            if (SDL_GetDisplayUsableBounds(i, &b) == 0 && b.w > 0 && b.h > 0) {
                displays.push_back({b.x, b.y, b.w, b.h});
            }
        }
        at = place_window(options.stored, displays, at);
    }
    impl_->window = SDL_CreateWindow(options.title.c_str(), at.x, at.y, at.width, at.height, flags);
    if (!impl_->window) {
        return fail("cannot create the window");
    }
    impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        return fail("cannot create an OpenGL 3.3 core context");
    }
    // epoxy gives major times ten plus minor, so 3.3 is 33 and 2.1 is 21. It needs a current
    // context, which SDL_GL_CreateContext has just provided. SDL_SetError supplies the text that
    // fail appends.
    if (epoxy_gl_version() < 33) {
        SDL_SetError("OpenGL %d.%d is too old", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return fail("cannot use this OpenGL");
    }
    pin_gl_driver();
    set_vsync(options.vsync);
    if (options.fullscreen) {
        set_fullscreen(true);
    }
    Log::info(std::string("window opened: ") + (driver ? driver : "?") + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

bool Window::is_open() const {
    // The context is created last and deleted first, so having one means the window exists too.
    return impl_->context != nullptr;
}

// Each step checks and clears its own state, so repeated calls and a half-finished open are both
// handled. The flag pairs one quit with one successful start, because SDL counts them per
// subsystem.
void Window::close() {
    if (impl_->context) {
        SDL_GL_DeleteContext(impl_->context);
        impl_->context = nullptr;
    }
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
        impl_->window = nullptr;
    }
    if (impl_->video_initialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        impl_->video_initialised = false;
    }
}

bool Window::poll_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            quit_requested_ = true;
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
            // Key repeats are skipped so that holding F11 toggles once. The handlers below still
            // receive the key event.
            set_fullscreen(!fullscreen_);
        }
        // A handler may add or remove handlers; iterate over a snapshot.
        auto snapshot = handlers_;
        // A handler removed during this event is still called if its turn had not come; one added
        // now starts with the next event.
        for (const auto& h : snapshot) {
            h.fn(event);
        }
    }
    return !quit_requested_;
}

void Window::swap() {
    if (impl_->window) {
        SDL_GL_SwapWindow(impl_->window);
    }
}

int Window::add_event_handler(EventHandler handler) {
    // Ids count up and are not reused, so removing an old id cannot drop a newer handler.
    int id = next_handler_id_++;
    handlers_.push_back({id, std::move(handler)});
    return id;
}

void Window::remove_event_handler(int id) {
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

WindowRect Window::placement() const {
    WindowRect r;
    if (impl_->window) {
        SDL_GetWindowPosition(impl_->window, &r.x, &r.y);
        SDL_GetWindowSize(impl_->window, &r.width, &r.height);
        // The position reads the client area, but a window manager places the
        // frame where a new window is asked to open: keep the frame's corner,
        // or every launch opens one title bar lower.
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        if (SDL_GetWindowBordersSize(impl_->window, &top, &left, &bottom, &right) == 0) {
            r.x -= left;
            r.y -= top;
        }
    }
    return r;
}

glm::ivec2 Window::drawable_size() const {
    glm::ivec2 size{0, 0};
    if (impl_->window) {
        // This is in pixels, which can exceed the window size on a high-DPI display: a window 800
        // wide at double scale gives 1600.
        SDL_GL_GetDrawableSize(impl_->window, &size.x, &size.y);
    }
    return size;
}

void Window::set_fullscreen(bool on) {
    if (!impl_->window) {
        return;
    }
    // The flag changes only when SDL succeeds, so the next F11 toggles from the real state.
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    } else {
        Log::warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
    }
}

bool Window::set_vsync(bool on) {
    // Adaptive vsync first where the driver has it, then plain vsync.
    bool ok = false;
    if (on) {
        // An interval of -1 asks for adaptive vsync; SDL reports failure where it is unsupported,
        // and 1 is tried next.
        ok = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        ok = SDL_GL_SetSwapInterval(0) == 0;
    }
    vsync_ = on && ok;
    return ok;
}
