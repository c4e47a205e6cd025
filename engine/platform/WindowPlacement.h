#pragma once
#include <optional>
#include <vector>

class Preferences;

// A window's place on the desktop in screen coordinates (x, y the top-left of
// its frame, where a window manager puts a new window; width and height its
// client area's).
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// The first window on a display: 16:9, as large as fits in `fraction` of the
// display's usable bounds (the desktop less its panels), centred in them.
WindowRect fit_window(const WindowRect& usable, float fraction = 0.9f);

// The window as the preferences remember it. The keys are the engine's own:
// "WindowX", "WindowY", "WindowWidth", "WindowHeight" (ints, the last windowed
// place) and "WindowFullscreen" (int, 1 for desktop fullscreen).
struct StoredWindow {
    WindowRect rect;
    bool fullscreen = false;
};
std::optional<StoredWindow> stored_window(const Preferences& prefs);
void store_window(Preferences& prefs, const WindowRect& rect, bool fullscreen);
void store_fullscreen(Preferences& prefs, bool fullscreen);

// Where to open: the remembered place when its middle lies on one of the
// displays and it is no larger than that display's usable bounds, otherwise
// a fitted window on the first display. Empty displays: no change.
WindowRect place_window(const std::optional<StoredWindow>& stored, const std::vector<WindowRect>& usable_displays,
                        const WindowRect& fallback);
