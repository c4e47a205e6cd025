#include "engine/platform/WindowPlacement.h"

#include <algorithm>
#include <cmath>

#include "engine/prefs/Preferences.h"

namespace {

constexpr const char* kX = "WindowX";
constexpr const char* kY = "WindowY";
constexpr const char* kWidth = "WindowWidth";
constexpr const char* kHeight = "WindowHeight";
constexpr const char* kFullscreen = "WindowFullscreen";
// Smaller than this is no window to play in; a stored value below it is a fault.
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 180;

bool contains(const WindowRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

WindowRect fit_window(const WindowRect& usable, float fraction) {
    const float max_w = float(usable.width) * fraction;
    const float max_h = float(usable.height) * fraction;
    // The larger 16:9 rect inside both limits.
    float w = std::min(max_w, max_h * 16.0f / 9.0f);
    float h = w * 9.0f / 16.0f;
    WindowRect r;
    r.width = std::max(1, int(std::floor(w)));
    r.height = std::max(1, int(std::floor(h)));
    r.x = usable.x + (usable.width - r.width) / 2;
    r.y = usable.y + (usable.height - r.height) / 2;
    return r;
}

std::optional<StoredWindow> stored_window(const Preferences& prefs) {
    if (!prefs.has_key(kWidth) || !prefs.has_key(kHeight)) {
        return std::nullopt;
    }
    StoredWindow s;
    s.rect = {prefs.get_int(kX), prefs.get_int(kY), prefs.get_int(kWidth), prefs.get_int(kHeight)};
    s.fullscreen = prefs.get_int(kFullscreen) == 1;
    if (s.rect.width < kMinWidth || s.rect.height < kMinHeight) {
        return std::nullopt;
    }
    return s;
}

void store_window(Preferences& prefs, const WindowRect& rect, bool fullscreen) {
    prefs.set_int(kX, rect.x);
    prefs.set_int(kY, rect.y);
    prefs.set_int(kWidth, rect.width);
    prefs.set_int(kHeight, rect.height);
    store_fullscreen(prefs, fullscreen);
}

void store_fullscreen(Preferences& prefs, bool fullscreen) {
    prefs.set_int(kFullscreen, fullscreen ? 1 : 0);
}

WindowRect place_window(const std::optional<StoredWindow>& stored, const std::vector<WindowRect>& usable_displays,
                        const WindowRect& fallback) {
    if (usable_displays.empty()) {
        return fallback;
    }
    if (stored) {
        const WindowRect& r = stored->rect;
        for (const WindowRect& d : usable_displays) {
            // A window left on a display that is gone, or larger than the one it
            // is on now, is placed afresh rather than opened out of reach.
            if (contains(d, r.x + r.width / 2, r.y + r.height / 2) && r.width <= d.width && r.height <= d.height) {
                return r;
            }
        }
    }
    return fit_window(usable_displays.front());
}
