#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

class HingeDoor;
class Scene;
class Image;
class Text;

// Small pieces of the interaction scheme that more than the interaction hubs
// use: writing labels, switching objects, the outline highlight, the joystick's
// hiding, the ray, and the texts and actions that depend on what is carried.
namespace interaction {

// The prompt when nothing usable is in view: two blanks between the brackets.
inline constexpr std::string_view kEmptyPrompt = "[  ]";
inline constexpr std::string_view kDoorPrompt = "[ Open Door ]";

// Writes a label only when its text changes, so a steady view costs nothing.
void set_text(Text* label, std::string_view text);
// Shows or hides an object the scene data may have left unset (null is skipped).
void set_active(GameObject* object, bool active);
// Sets an object's outline highlight width, giving it one if it has none.
void set_outline_width(GameObject* object, float width);

// The joystick's hiding for the control lock (scale x 0.01, both images clear,
// the inner one taking the outer one's colour) and its showing for the release.
void hide_joystick(Image* outer, Image* inner);
void show_joystick(Image* outer, Image* inner, vec3 original_scale);

// The interaction ray from the component along its forward direction. A zero
// length (the control lock) finds nothing.
std::optional<RaycastHit> cast_ray(const Component& from, float distance);
// The object the item lookups use: the rigid body's object when the collider
// belongs to one, else the collider's own object.
GameObject* body_object(const RaycastHit& hit);

// The text for a carried-item need: for each direct child of the holder in
// order, empty when its name is `name`, else `message`; the last child decides,
// and an empty holder leaves the text as it was.
void need_text(const GameObject* holder, std::string_view name, std::string_view message, Text* look);
// A locked door's look-at text: what the door needs, "Locked" for a door no
// item opens, empty while its key is carried.
void locked_door_text(const GameObject* holder, const HingeDoor& door, Text* look);
// Consumes a door press: toggles the door, then for each carried child named
// like the door's key unlocks it, opens it and renames the child "...Used" so
// the same item never unlocks again.
void door_action(GameObject* holder, HingeDoor& door, bool& latch);

// The item holder follows its target point with a lag and takes its rotation at
// once; with an eye, it never goes past the first solid between the eye and the
// point it would reach, keeping clearance on the near side.
void move_holder(GameObject* holder, const Transform* target, float smooth_speed, float dt,
                 const Transform* eye = nullptr, float clearance = 0, const GameObject* carried = nullptr);

// The point on the segment from eye to point that keeps clearance on the near
// side of the first solid the segment crosses (triggers and the "Ignore Raycast"
// layer let it through, and so do the carried item and loose bodies); the point
// itself when nothing is in the way.
vec3 keep_near_side(PhysicsWorld* physics, vec3 eye, vec3 point, float clearance, const GameObject* carried = nullptr);

// Another subsystem's component (the breaker, the toilet flush, the camera
// shake), reached by its class name and its described fields and methods, so
// that no subsystem folder includes another's headers. A wrong name is a
// programming error: it writes an error line, and the tests catch it.

// The first active component of the class in the scene, or null.
Component* find_component(const Scene& scene, std::string_view class_name);
// Calls a method of no argument; a missing target does nothing.
void call(Component* target, std::string_view method);
void set_number(Component* target, std::string_view field, float value);
// A bool field; false when the target is missing.
bool read_flag(const Component* target, std::string_view field);
// A number field; 0 when the target is missing.
float read_number(const Component* target, std::string_view field);
// A text field; empty when the target is missing.
std::string read_text(const Component* target, std::string_view field);
// An object reference field; null when the target or the object is missing.
GameObject* read_object(const Component* target, std::string_view field);
// A camera shake (CameraShake) of the given length and strength; the values stay for its later calls.
void shake_camera(Component* camera_shake, float duration, float magnitude);

}  // namespace interaction
