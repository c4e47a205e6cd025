#pragma once
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

class DebugLines;
class PhysicsWorld;

// What the view detectors share: the direction and angle measure of the
// creature's own sight test, and their debug drawing.
namespace view_check {

// Degrees between the viewer's forward and the direction to target; a target
// at the viewer's own position counts as straight ahead.
float angle_to(const Transform& viewer, vec3 target);

// A target strictly inside the cone of full opening angle, with nothing on
// the obstacle layers between. Trigger volumes (areas, the stairs) are not
// things one cannot see through.
bool sees(PhysicsWorld& physics, const Transform& viewer, vec3 target, float angle, LayerMask obstacles);

// The horizontal direction at degrees about the vertical axis, from world +Z,
// plus the viewer's own turn unless the angle is global.
vec3 dir_from_angle(const Transform& viewer, float degrees, bool global);

// The debug drawing while it is on: none otherwise.
DebugLines* drawing(const Component& from);
// A view sphere and the two horizontal edges of a cone of full opening angle.
void draw_cone(DebugLines& lines, const Transform& viewer, float radius, float edge_length, float angle);

}  // namespace view_check
