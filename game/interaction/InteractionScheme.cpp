/*
 * Does the repeated work of the first-person interaction: writes labels, fades the joystick, casts
 * the view ray, words what a locked door needs, spends a door press and moves the carried item's
 * holder. Nothing is remembered here between calls; the state lives in the labels, doors, latches
 * and transforms passed in, and an unset pointer generally turns a call into a no-op. What is
 * carried is judged by the names of the holder's direct children, so the door texts and the
 * unlocking depend on those names matching the door's ItemToUnlock. The last group reaches
 * components of other subsystems through reflection, by strings that are checked only at run time.
 */
#include "game/interaction/InteractionScheme.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Outline.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/interaction/JournalPanel.h"
#include "game/mechanisms/HingeDoor.h"

namespace interaction {

namespace {
// The joystick's resting transparency, restored by the release.
constexpr float kJoystickAlpha = 0.097f;
}  // namespace

void set_text(Text* label, std::string_view text) {
    if (label && label->text != text) {
        label->text = text;
    }
}

void set_active(GameObject* object, bool active) {
    if (object) {
        object->set_active(active);
    }
}

void set_outline_width(GameObject* object, float width) {
    if (!object) {
        return;
    }
    auto* outline = object->get_component<Outline>();
    if (!outline) {
        outline = &object->add_component<Outline>();
    }
    outline->width = width;
}

void hide_joystick(Image* outer, Image* inner) {
    if (!outer) {
        return;
    }
    // Relative to the current scale, so a second hide without a show between them shrinks it
    // again, from 0.01 to 0.0001 of the resting size. The show sets an absolute scale, so one call
    // undoes any number of hides.
    outer->transform().set_local_scale(outer->transform().local_scale() * 0.01f);
    outer->color.a = 0;
    if (inner) {
        inner->color = Color{outer->color.r, outer->color.g, outer->color.b, 0};
    }
}

void show_joystick(Image* outer, Image* inner, vec3 original_scale) {
    if (!outer) {
        return;
    }
    outer->transform().set_local_scale(original_scale);
    outer->color.a = kJoystickAlpha;
    if (inner) {
        inner->color = Color{outer->color.r, outer->color.g, outer->color.b, kJoystickAlpha};
    }
}

std::optional<RaycastHit> cast_ray(const Component& from, float distance) {
    auto* physics = from.world().system<PhysicsWorld>();
    if (!physics || distance <= 0) {
        return std::nullopt;
    }
    const Transform& t = from.transform();
    return physics->raycast(t.position(), t.forward(), distance);
}

// A hit with a collider never gives null, which the hub's ray pass relies on when it dereferences
// the result.
GameObject* body_object(const RaycastHit& hit) {
    if (hit.transform) {
        return &hit.transform->game_object();
    }
    return hit.collider ? &hit.collider->game_object() : nullptr;
}

void need_text(const GameObject* holder, std::string_view name, std::string_view message, Text* look) {
    if (!holder) {
        return;
    }
    for (const GameObject* child : holder->children()) {
        set_text(look, child->name() == name ? std::string_view{} : message);
    }
}

void locked_door_text(const GameObject* holder, const HingeDoor& door, Text* look) {
    if (!holder || holder->children().empty()) {
        return;
    }
    if (door.ItemToUnlock == "Locked") {
        need_text(holder, door.ItemToUnlock, "Locked", look);
    } else {
        // Written every frame the door is in view: formatted on the stack, since a
        // string built here would allocate each frame. A very long name still reads whole.
        char message[128];
        const int n = std::snprintf(message, sizeof message, "I need a %.*s", int(door.ItemToUnlock.size()),
                                    door.ItemToUnlock.data());
        if (n >= 0 && size_t(n) < sizeof message) {
            need_text(holder, door.ItemToUnlock, std::string_view(message, size_t(n)), look);
        } else {
            need_text(holder, door.ItemToUnlock, "I need a " + door.ItemToUnlock, look);
        }
    }
}

namespace {

// An object's name as the journal says it: "BathroomDoor" reads "the bathroom door".
std::string spoken_name(std::string_view name) {
    // Each capital starts a new word, so "TVRoom" reads "the t v room", while digits stay
    // attached. The first character gets its blank even in lower case.
    std::string out = "the";
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (upper || i == 0) {
            out += ' ';
        }
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

void door_action(GameObject* holder, HingeDoor& door, bool& latch) {
    door.OpenDoor();
    latch = false;
    // Taken before the loop, which may clear IsLocked; read afterwards, a door just unlocked would
    // look as if it had never been locked and its journal note would stay.
    const bool was_locked = door.IsLocked;
    if (holder) {
        for (GameObject* child : holder->children()) {
            if (child->name() == door.ItemToUnlock) {
                door.IsLocked = false;
                door.OpenDoor();
                // A key named "RustyKey" becomes "RustyKeyUsed", which no longer equals
                // ItemToUnlock.
                child->set_name(child->name() + "Used");
            }
        }
    }
    // A door found locked goes into the journal with what it needs, and
    // comes off it once it opens.
    if (was_locked) {
        if (JournalPanel* journal = JournalPanel::in(door.scene())) {
            // The key is built from the door object's name and must be the same when the note is
            // written and when it is cleared, so the object must keep its name in between.
            const std::string key = "locked " + door.game_object().name();
            if (door.IsLocked) {
                std::string door_name = spoken_name(door.game_object().name());
                // spoken_name always begins with "the", so index 0 exists and this only
                // capitalises the sentence.
                door_name[0] = 'T';
                journal->note(key, door.ItemToUnlock == "Locked"
                                       ? door_name + " is locked, and nothing I have opens it."
                                       : door_name + " is locked: it needs the " + door.ItemToUnlock + ".");
            } else {
                journal->note(key, "");
            }
        }
    }
}

void move_holder(GameObject* holder, const Transform* target, float smooth_speed, float dt, const Transform* eye,
                 float clearance, const GameObject* carried) {
    if (!holder || !target) {
        return;
    }
    Transform& t = holder->transform();
    // The share of the remaining gap covered this frame: speed 0.5 at dt 0.02 gives 0.01, or one
    // percent. The upper clamp keeps a long frame from overshooting the target.
    const float f = std::clamp(smooth_speed * dt, 0.0f, 1.0f);
    const vec3 from = t.position();
    vec3 to = from + (target->position() - from) * f;
    if (eye) {
        // Swept from the eye every frame, not from where the holder was: the lag
        // must not carry the item round a corner into a wall either.
        to = keep_near_side(holder->world().system<PhysicsWorld>(), eye->position(), to, clearance, carried);
    }
    t.set_position_and_rotation(to, target->rotation());
}

vec3 keep_near_side(PhysicsWorld* physics, vec3 eye, vec3 point, float clearance, const GameObject* carried) {
    const vec3 along = point - eye;
    const float length = glm::length(along);
    // Written as a negated comparison so that a NaN length is turned away too, along with one too
    // short to divide by.
    if (!physics || !(length > 1e-4f)) {
        return point;
    }
    const vec3 direction = along / length;
    // Only what stands fast is in the way: the carried item itself (its collider
    // may still be in the world on the frame it was picked) and loose things
    // the simulation moves are looked past.
    float from = 0;
    // At most four casts per call. If all four meet things that are looked past, the point is
    // accepted unchanged.
    for (int tries = 0; tries < 4; ++tries) {
        // The ray runs on past the point by the clearance, so a wall just behind it counts too.
        // With the point at 1.0, clearance 0.3 and a wall at 1.2, the ray reaches 1.3 and the
        // result is 0.9.
        const auto hit = physics->raycast(eye + direction * from, direction, length + clearance - from,
                                          Layers::default_ray_mask(), false);
        if (!hit) {
            return point;
        }
        const GameObject* body = body_object(*hit);
        const Rigidbody* loose = body ? body->get_component<Rigidbody>() : nullptr;
        // Both the body and the collider's own object are compared, since they differ when the
        // collider sits on another object than its rigid body. A hit with no Rigidbody, or a
        // kinematic one, blocks.
        const bool see_through = body == carried || (hit->collider && &hit->collider->game_object() == carried) ||
                                 (loose && !loose->is_kinematic);
        if (!see_through) {
            // Adding from turns the hit distance back into one measured from the eye. A wall
            // nearer than the clearance would give a negative value, and the clamp then puts the
            // point at the eye rather than behind it.
            return eye + direction * std::clamp(from + hit->distance - clearance, 0.0f, length);
        }
        // The next cast starts a little beyond the surface just hit, so that the same surface does
        // not use up the remaining tries.
        from += hit->distance + 1e-3f;
    }
    return point;
}

Component* find_component(const Scene& scene, std::string_view class_name) {
    Component* found = nullptr;
    scene.visit([&](GameObject& o) {
        // Returning ends only this object's turn and the visit goes on, so the test on found is
        // what keeps the first match.
        if (found || !o.active_in_hierarchy()) {
            return;
        }
        for (const auto& c : o.components()) {
            const ClassInfo* info = c->class_info() ? c->class_info() : ClassRegistry::instance().of(*c);
            if (info && info->name == class_name) {
                found = c.get();
                return;
            }
        }
    });
    return found;
}

void call(Component* target, std::string_view method) {
    std::string err;
    if (target && !call_method(*target, method, nullptr, &err)) {
        Log::error(err);
    }
}

void set_number(Component* target, std::string_view field, float value) {
    if (!target) {
        return;
    }
    const std::string err = set_field(*target, field, Value(value));
    if (!err.empty()) {
        Log::error(err);
    }
}

namespace {
// A missing target is silent, while a field that cannot be read is logged. Both come back empty,
// and the typed readers below turn that into their default.
std::optional<Value> read(const Component* target, std::string_view field) {
    if (!target) {
        return std::nullopt;
    }
    std::string err;
    auto value = get_field(*target, field, &err);
    if (!value) {
        Log::error(err);
    }
    return value;
}
}  // namespace

bool read_flag(const Component* target, std::string_view field) {
    const auto value = read(target, field);
    // The pointer looks into value, which must therefore stay a named local. A field of another
    // type gives false without an error line.
    const bool* flag = value ? std::get_if<bool>(&value->data) : nullptr;
    return flag && *flag;
}

float read_number(const Component* target, std::string_view field) {
    const auto value = read(target, field);
    const auto number = value ? value->number() : std::nullopt;
    return number ? float(*number) : 0.0f;
}

std::string read_text(const Component* target, std::string_view field) {
    const auto value = read(target, field);
    const std::string* text = value ? std::get_if<std::string>(&value->data) : nullptr;
    return text ? *text : std::string();
}

GameObject* read_object(const Component* target, std::string_view field) {
    const auto value = read(target, field);
    const ObjectHandle* handle = value ? std::get_if<ObjectHandle>(&value->data) : nullptr;
    return handle ? handle->object : nullptr;
}

// Both numbers must be set before the call, because Shake is invoked without arguments and they
// can reach it only through the fields.
void shake_camera(Component* camera_shake, float duration, float magnitude) {
    set_number(camera_shake, "shakeDuration", duration);
    set_number(camera_shake, "shakeMagnitude", magnitude);
    call(camera_shake, "Shake");
}

}  // namespace interaction
