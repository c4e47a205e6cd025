/*
 * Reads the view settings from the preferences on each call and stores nothing. Without a
 * preferences system the look is not inverted, the bob is on and no field of view is given.
 */
#include "game/player/PlayerSettings.h"

#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

namespace PlayerSettings {

bool invert_look(const World& world) {
    const Preferences* prefs = world.system<Preferences>();
    return prefs && setting(*prefs, prefs_keys::InvertLook) == 1.0f;
}

bool head_bob(const World& world) {
    const Preferences* prefs = world.system<Preferences>();
    return !prefs || setting(*prefs, prefs_keys::HeadBob) != 0.0f;
}

std::optional<float> field_of_view(const World& world) {
    const Preferences* prefs = world.system<Preferences>();
    if (!prefs || !prefs->has_key(prefs_keys::FieldOfView.name)) {
        return std::nullopt;
    }
    // A stored angle outside the pause menu's slider range is a corrupt value.
    const float fov = prefs->get_float(prefs_keys::FieldOfView.name);
    // Negated so that a NaN, which fails both comparisons, is rejected too; both ends of the range
    // pass.
    if (!(fov >= prefs_keys::kFieldOfViewMin && fov <= prefs_keys::kFieldOfViewMax)) {
        return std::nullopt;
    }
    return fov;
}

}  // namespace PlayerSettings
