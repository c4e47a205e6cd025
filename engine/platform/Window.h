#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/platform/WindowPlacement.h"

union SDL_Event;

struct WindowOptions {
    std::string title = "Errand";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool fullscreen = false;
    // Not shown on screen: tests and screenshots draw into it all the same.
    bool hidden = false;
    // Place the window on the desktop: where `stored` says while that still fits
    // a display, else fitted to the first display (width and height are then
    // only the fallback when no display can be asked).
    bool place = false;
    std::optional<StoredWindow> stored;
};

// The SDL window and its OpenGL 3.3 core context. With no display (DISPLAY and
// WAYLAND_DISPLAY unset) it uses SDL's offscreen driver, which on Mesa still
// gives a real context, so screenshots and pixel tests need no X server.
class Window : public System {
public:
    using EventHandler = std::function<void(const SDL_Event&)>;

    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Returns false with a reason in error when no window or context can be made.
    bool open(const WindowOptions& options, std::string* error = nullptr);
    bool is_open() const;
    void close();

    // Delivers pending events to the handlers; false once the window was asked to close.
    bool poll_events();
    bool quit_requested() const { return quit_requested_; }
    void request_quit() { quit_requested_ = true; }
    void swap();

    // Handlers run in the order added, for every event, before the world steps.
    int add_event_handler(EventHandler handler);
    void remove_event_handler(int id);

    // Pixels of the drawable (the GL framebuffer).
    glm::ivec2 drawable_size() const;
    bool fullscreen() const { return fullscreen_; }
    // The window's place and size on the desktop (window coordinates).
    WindowRect placement() const;
    void set_fullscreen(bool on);
    bool set_vsync(bool on);
    bool vsync() const { return vsync_; }
    // Whether this window runs on the offscreen driver.
    bool offscreen() const { return offscreen_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    struct Handler {
        int id = 0;
        EventHandler fn;
    };
    std::vector<Handler> handlers_;
    int next_handler_id_ = 1;
    bool quit_requested_ = false;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool offscreen_ = false;
};
