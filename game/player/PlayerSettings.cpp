#include "game/player/PlayerSettings.h"

#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"

namespace PlayerSettings {

namespace {
// The pause menu's slider range; a stored angle outside it is a corrupt value.
constexpr float kMinFieldOfView = 50;
constexpr float kMaxFieldOfView = 100;
}  // namespace

bool invert_look(const World& world) {
    const Preferences* prefs = world.system<Preferences>();
    return prefs && prefs->get_float(kInvertLook) == 1.0f;
}

bool head_bob(const World& world) {
    const Preferences* prefs = world.system<Preferences>();
    return !prefs || !prefs->has_key(kHeadBob) || prefs->get_float(kHeadBob) != 0.0f;
}

std::optional<float> field_of_view(const World& world) {
    const Preferences* prefs = world.system<Preferences>();
    if (!prefs || !prefs->has_key(kFieldOfView)) {
        return std::nullopt;
    }
    const float fov = prefs->get_float(kFieldOfView);
    if (!(fov >= kMinFieldOfView && fov <= kMaxFieldOfView)) {
        return std::nullopt;
    }
    return fov;
}

}  // namespace PlayerSettings
