/*
 * Compares the stored shadows, brightness and resolution with the values last handed over, and
 * calls the renderer only for those that differ.
 */
#include "game/menus/DisplaySettings.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Renderer.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(DisplaySettings)

float DisplaySettings::gamma_for(float brightness) {
    return prefs_keys::gamma_for_brightness(brightness);
}

void DisplaySettings::on_start() {
    on_frame();
}

void DisplaySettings::on_frame() {
    Renderer* renderer = Renderer::of(world());
    const auto* prefs = world().system<Preferences>();
    if (!renderer || !prefs) {
        // The Applied fields keep their old values here, so the first frame that has both systems
        // still hands everything over.
        return;
    }
    // A stored value other than 1 counts as off. The result is 0 or 1, so the starting -1 differs
    // from both and the first pass sets the shadows.
    if (const int shadows = setting(*prefs, prefs_keys::Shadows) == 1 ? 1 : 0; shadows != AppliedShadows) {
        AppliedShadows = shadows;
        renderer->set_shadows(shadows == 1);
    }
    if (const float brightness = setting(*prefs, prefs_keys::Brightness); brightness != AppliedBrightness) {
        AppliedBrightness = brightness;
        renderer->set_gamma(gamma_for(brightness));
    }
    if (const int resolution = prefs_keys::resolution_choice(setting(*prefs, prefs_keys::Resolution));
        resolution != AppliedResolution) {
        AppliedResolution = resolution;
        // A pinned scale (the command line's, a screenshot's) ignores both.
        if (resolution == 0) {
            renderer->set_auto_render_scale();
        } else {
            // A choice of 75 becomes a scale of 0.75.
            renderer->set_render_scale(float(resolution) / 100.0f);
        }
    }
}
