#pragma once
#include <string>
#include <string_view>

#include "game/interaction/Wiring.h"

class Component;
class GameObject;
class Scene;

// Another subsystem's component (the breaker, the toilet flush), reached by its
// class name and its described fields and methods, so that no subsystem folder
// includes another's headers. Each name is a Wire (game/interaction/Wiring.h),
// checked against the registry by --check-content and against the target when
// the user starts; a wrong one still writes an error line here.
namespace interaction {

// The first active component of the wire's class in the scene, or null.
Component* find_component(const Scene& scene, Wire wire);
// Calls a method of no argument; a missing target does nothing.
void call(Component* target, Wire method);
void set_number(Component* target, Wire field, float value);
void set_flag(Component* target, Wire field, bool value);
// A bool field; false when the target is missing.
bool read_flag(const Component* target, Wire field);
// A number field; 0 when the target is missing.
float read_number(const Component* target, Wire field);
// A text field; empty when the target is missing.
std::string read_text(const Component* target, Wire field);
// An object reference field; null when the target or the object is missing.
GameObject* read_object(const Component* target, Wire field);

// A bool field the content names (a cue's flag), not the code: the content
// check and the user's start hold the name to the target's class.
bool read_named_flag(const Component* target, std::string_view field);

}  // namespace interaction
