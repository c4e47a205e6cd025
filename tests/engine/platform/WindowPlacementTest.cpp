#include <gtest/gtest.h>

#include "engine/platform/WindowPlacement.h"
#include "engine/prefs/Preferences.h"

TEST(WindowPlacementTest, TheFirstWindowFitsTheDisplayAt16By9Centred) {
    struct Case {
        WindowRect usable;
        WindowRect expected;
    };
    const Case cases[] = {
        // The display that cropped the old 1920 x 1080 window.
        {{0, 0, 1280, 720}, {64, 36, 1152, 648}},
        // A desktop with a panel at the top: the usable part is what counts.
        {{0, 32, 1920, 1048}, {122, 84, 1676, 943}},
        // 4:3 is limited by its width, a very wide one by its height.
        {{0, 0, 800, 600}, {40, 97, 720, 405}},
        {{0, 0, 3440, 1440}, {568, 72, 2304, 1296}},
        // A second display to the right.
        {{1920, 0, 1280, 1024}, {1984, 188, 1152, 648}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_window(c.usable), c.expected) << c.usable.width << "x" << c.usable.height;
    }
}

TEST(WindowPlacementTest, TheRememberedWindowComesBackWhileItStillFitsADisplay) {
    Preferences prefs;
    EXPECT_FALSE(stored_window(prefs));
    store_window(prefs, {100, 80, 1024, 576}, true);
    auto stored = stored_window(prefs);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rect, (WindowRect{100, 80, 1024, 576}));
    EXPECT_TRUE(stored->fullscreen);

    const WindowRect laptop{0, 0, 1366, 740};
    const WindowRect fallback{0, 0, 1280, 720};
    EXPECT_EQ(place_window(stored, {laptop}, fallback), (WindowRect{100, 80, 1024, 576}));
    // Left on a second display that is no longer there: placed afresh.
    store_window(prefs, {2500, 100, 1024, 576}, false);
    EXPECT_EQ(place_window(stored_window(prefs), {laptop}, fallback), fit_window(laptop));
    // Larger than the display it would open on.
    store_window(prefs, {0, 0, 1600, 900}, false);
    EXPECT_EQ(place_window(stored_window(prefs), {laptop}, fallback), fit_window(laptop));
    // A stored size no window could have is not used.
    store_window(prefs, {10, 10, 2, 2}, false);
    EXPECT_FALSE(stored_window(prefs));
    // No display known (no video): the size asked for.
    EXPECT_EQ(place_window(std::nullopt, {}, fallback), fallback);
}
