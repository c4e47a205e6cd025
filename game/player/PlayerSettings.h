#pragma once
#include <optional>

class World;

// The preference keys the player's look and view read, in one place. A key
// that was never written keeps the game's default behaviour.
namespace PlayerSettings {

// Float, the touch-look sensitivity (default 10, written by the settings defaults).
inline constexpr const char* kCameraSensitivity = "CameraSensitivity";
// Float, 1 flips the vertical look; missing or 0 looks the normal way.
inline constexpr const char* kInvertLook = "InvertLook";
// Float, 0 switches the head bob off; missing or any other value keeps it on.
inline constexpr const char* kHeadBob = "HeadBob";
// Float, the camera's vertical field of view in degrees; missing keeps the scene's.
inline constexpr const char* kFieldOfView = "FieldOfView";

bool invert_look(const World& world);
bool head_bob(const World& world);
// The stored field of view when it is a usable angle, else nothing.
std::optional<float> field_of_view(const World& world);

}  // namespace PlayerSettings
