#pragma once
#include <optional>

#include "engine/core/Math.h"

class GameObject;
class World;

// When a player would know where the creature is: near enough to hear its
// steps and breath, or in sight in the dark with nothing between. The
// autoplay bot plays by this rule and the player's dread follows it.
namespace creature_presence {

inline constexpr float kHearing = 6.0f;
inline constexpr float kSight = 16.0f;

// The creature's position (its feet) when the eye would know it, measured
// from the eye to its chest; nothing while it is off or unknown.
std::optional<vec3> known(World& world, const GameObject& creature, const GameObject& eye);

}  // namespace creature_presence
