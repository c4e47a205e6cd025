// The script driver's field paths: targets, [TARGET#]Class.field reads and
// writes, references followed and the Object pseudo-class.
#include "app/ScriptDriver.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/ScriptDetail.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

using script_detail::each_object;
using script_detail::shown;

namespace {

// pseudo_field treats any name it does not test for as euler, so a name added here needs its own
// branch there.
bool is_pseudo_field(std::string_view f) {
    return f == "active" || f == "name" || f == "tag" || f == "position" || f == "euler" || f == "x" || f == "y" ||
           f == "z";
}

Value pseudo_field(const GameObject& o, std::string_view f) {
    // Reads the state in the hierarchy, while write_field sets the object's own flag, so a written
    // value need not read back the same under an inactive parent.
    if (f == "active") {
        return o.active_in_hierarchy();
    }
    if (f == "name") {
        return o.name();
    }
    if (f == "tag") {
        return o.tag();
    }
    if (f == "position") {
        return o.transform().position();
    }
    // One axis of the world position, to compare with < and >.
    if (f == "x" || f == "y" || f == "z") {
        const vec3 p = o.transform().position();
        return double(f == "x" ? p.x : f == "y" ? p.y : p.z);
    }
    return o.transform().euler_angles();
}

// The largest size a script may give a float or a vector's part. The levels
// are a few dozen metres across and their speeds and times far smaller; a
// float near its limit (3e38) overflows in the first sum of a frame and the
// player or the camera goes NaN.
constexpr double kMaxSetMagnitude = 1e6;

// Empty, or why a float or a vector is too large to set.
std::string check_magnitude(const Value& v, const std::string& text) {
    // Written as a negated <= so that NaN is refused too: each comparison with NaN is false, which
    // a plain > would let through. 1000000 itself still passes.
    auto too_large = [](double d) { return !(std::abs(d) <= kMaxSetMagnitude); };
    bool refused = false;
    if (const auto* d = std::get_if<double>(&v.data)) {
        refused = too_large(*d);
    } else if (const auto* v2 = std::get_if<vec2>(&v.data)) {
        refused = too_large(v2->x) || too_large(v2->y);
    } else if (const auto* v3 = std::get_if<vec3>(&v.data)) {
        refused = too_large(v3->x) || too_large(v3->y) || too_large(v3->z);
    } else if (const auto* v4 = std::get_if<vec4>(&v.data)) {
        refused = too_large(v4->x) || too_large(v4->y) || too_large(v4->z) || too_large(v4->w);
    }
    return refused ? "'" + text + "' is out of range: a number from -1000000 to 1000000" : std::string();
}

}  // namespace

// Objects are tried in the order each_object visits them. With matches A (inactive), B (active)
// and C (active) the result is B; if all three were inactive it would be A. A target without a
// prefix is looked up as a path.
GameObject* ScriptDriver::find_target(std::string_view target) const {
    if (!world_) {
        return nullptr;
    }
    auto first_match = [&](auto&& matches) {
        GameObject* first = nullptr;
        GameObject* active = nullptr;
        each_object(*world_, [&](GameObject& o) {
            // Once an active match is found the rest are skipped; until then `first` keeps the
            // earliest match as the fallback.
            if (!active && matches(o)) {
                first = first ? first : &o;
                active = o.active_in_hierarchy() ? &o : nullptr;
            }
        });
        return active ? active : first;
    };
    if (target.starts_with("name:")) {
        std::string_view name = target.substr(5);
        return first_match([&](const GameObject& o) { return o.name() == name; });
    }
    if (target.starts_with("tag:")) {
        std::string_view tag = target.substr(4);
        return first_match([&](const GameObject& o) { return o.tag() == tag; });
    }
    return world_->find_path(target);
}

// Works from left to right: the target before the first `#`, then a class on that object (or
// anywhere in the awake scenes), then the references between. `name:Door#Lock.key.tag` finds the
// object Door, takes its Lock, follows `key` and hands back `tag` unread in `last`. Callers must
// check world_ first, since the search by class dereferences it.
bool ScriptDriver::resolve_holder(std::string_view field, Holder& holder, std::string& last, std::string& err) const {
    size_t hash = field.find('#');
    std::string_view rest = field;
    if (hash != std::string_view::npos) {
        std::string_view target = field.substr(0, hash);
        holder.object = find_target(target);
        if (!holder.object) {
            err = "no object '" + std::string(target) + "'";
            return false;
        }
        rest = field.substr(hash + 1);
    }
    std::vector<std::string> parts;
    // Empty segments are kept, so `a..b` gives three parts, and there is at least one part even
    // for empty text, which makes front() and back() valid below.
    for (size_t start = 0;;) {
        size_t dot = rest.find('.', start);
        parts.emplace_back(rest.substr(start, dot == std::string_view::npos ? rest.npos : dot - start));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    const std::string& cls = parts.front();
    if (cls != "Object") {
        Component* found = nullptr;
        Component* found_active = nullptr;
        auto consider = [&](GameObject& o) {
            for (const auto& c : o.components()) {
                // The same preference as find_target: the first active component of the class,
                // else the first one. The class name must match exactly.
                if (!found_active && c->class_name() == cls) {
                    found = found ? found : c.get();
                    found_active = c->is_active() ? c.get() : nullptr;
                }
            }
        };
        if (holder.object) {
            consider(*holder.object);
            if (!found) {
                err = "'" + holder.object->path() + "' has no " + cls;
                return false;
            }
        } else {
            each_object(*world_, consider);
            if (!found) {
                err = "no " + cls + " in the loaded scenes";
                return false;
            }
        }
        holder.component = found_active ? found_active : found;
        // Without a target the object comes from the component found, so a pseudo-field can follow
        // a class name directly.
        holder.object = &holder.component->game_object();
    }
    // Every segment but the last is followed as a reference.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        const std::string& seg = parts[i];
        // A reflected field is tried before a component name, so a field hides a component class
        // of the same name. After `Object`, or after a reference to a bare object, there is no
        // component and the segment can only name a component class.
        const FieldInfo* f =
            holder.component && holder.component->class_info() ? holder.component->class_info()->field(seg) : nullptr;
        if (f) {
            Value v = f->get(*holder.component);
            auto* h = std::get_if<ObjectHandle>(&v.data);
            if (!h) {
                err = seg + " is not a reference (it holds " + shown(v) + ")";
                return false;
            }
            if (!h->object && !h->component) {
                err = seg + " is none";
                return false;
            }
            // Both members move together. A reference to a bare object clears the component, so
            // the next segment is looked up on the new object and not on the component that held
            // the reference.
            holder.component = h->component;
            holder.object = h->component ? &h->component->game_object() : h->object;
            continue;
        }
        // A class name below an object reference: "Dialog.Text.text".
        Component* c = holder.object ? holder.object->get_component(seg) : nullptr;
        if (!c) {
            err = "'" + seg + "' is neither a reference field nor a component of '" +
                  (holder.object ? holder.object->path() : std::string("?")) + "'";
            return false;
        }
        holder.component = c;
    }
    last = parts.back();
    return true;
}

// Yields nullopt when the path does not resolve or its last segment is unknown. A reflected field
// wins over a pseudo-field of the same name, so a component's own `name` is read before its
// object's; write_field keeps the same order.
std::optional<Value> ScriptDriver::read_field(std::string_view field, std::string& err, FieldKind* kind) const {
    Holder h;
    std::string last;
    if (!world_ || !resolve_holder(field, h, last, err)) {
        return std::nullopt;
    }
    if (h.component) {
        if (const FieldInfo* f = h.component->class_info() ? h.component->class_info()->field(last) : nullptr) {
            if (kind) {
                *kind = f->kind;
            }
            return f->get(*h.component);
        }
    }
    // Also reached from a component that has no such field: `Lamp.position` then reads the
    // position of the object the Lamp sits on.
    if (is_pseudo_field(last)) {
        return pseudo_field(*h.object, last);
    }
    err = h.component ? "unknown field " + std::string(h.component->class_name()) + "." + last
                      : "unknown Object field '" + last + "' (active, name, tag, position, euler, x, y, z)";
    return std::nullopt;
}

// Returns an empty string once the value is set, else the reason it was not. The field's reflected
// kind, not the look of the text, decides how the value is parsed.
std::string ScriptDriver::write_field(std::string_view field, const ScriptToken& value) const {
    Holder h;
    std::string last;
    std::string err;
    if (!world_ || !resolve_holder(field, h, last, err)) {
        return err;
    }
    const FieldInfo* f = h.component && h.component->class_info() ? h.component->class_info()->field(last) : nullptr;
    if (f) {
        std::optional<Value> v;
        switch (f->kind) {
            // These kinds take the text as written, so a string field set to 12 receives the
            // characters and not a number.
            case FieldKind::String:
            case FieldKind::Enum:
            case FieldKind::Asset:
                v = Value(value.text);
                break;
            case FieldKind::ObjectRef:
            case FieldKind::TransformRef:
            case FieldKind::ComponentRef: {
                // Only the bare word clears the reference; a quoted "none" is looked up as a
                // target like other text.
                if (value.text == "none" && !value.quoted) {
                    v = Value();
                    break;
                }
                // Splits at the last `#`: `name:Door#Lock` gives the target `name:Door` and the
                // component Lock. Without a `#`, hash is npos, so substr takes the whole text as
                // the target and the handle carries no component.
                size_t hash = value.text.rfind('#');
                std::string target = value.text.substr(0, hash);
                GameObject* o = find_target(target);
                if (!o) {
                    return "no object '" + target + "'";
                }
                Component* c = nullptr;
                if (hash != std::string::npos) {
                    c = o->get_component(value.text.substr(hash + 1));
                    if (!c) {
                        return "'" + o->path() + "' has no " + value.text.substr(hash + 1);
                    }
                }
                v = Value(ObjectHandle{o, c});
                break;
            }
            default:
                v = parse_value_text(value.text, f->kind, err);
                // The size limit covers floating-point kinds only; other kinds parsed here go to
                // set_field without it.
                if (v && (f->kind == FieldKind::Float || f->kind == FieldKind::Vec2 || f->kind == FieldKind::Vec3 ||
                          f->kind == FieldKind::Vec4)) {
                    err = check_magnitude(*v, value.text);
                    if (!err.empty()) {
                        return err;
                    }
                }
                break;
        }
        // Empty only when parse_value_text refused the text, since the cases above either set v or
        // return.
        if (!v) {
            return err;
        }
        return set_field(*h.component, last, *v);
    }
    if (!is_pseudo_field(last)) {
        return h.component ? "unknown field " + std::string(h.component->class_name()) + "." + last
                           : "unknown Object field '" + last + "'";
    }
    if (last == "x" || last == "y" || last == "z") {
        return "Object." + last + " is read only: set Object.position";
    }
    GameObject& o = *h.object;
    if (last == "name" || last == "tag") {
        last == "name" ? o.set_name(value.text) : o.set_tag(value.text);
        return {};
    }
    // Of the pseudo-fields only active, position and euler get this far. The kind chosen here must
    // agree with the std::get calls below, which throw if the value holds another type.
    FieldKind kind = last == "active" ? FieldKind::Bool : FieldKind::Vec3;
    auto v = parse_value_text(value.text, kind, err);
    if (!v) {
        return err;
    }
    if (err = check_magnitude(*v, value.text); !err.empty()) {
        return err;
    }
    if (last == "active") {
        o.set_active(std::get<bool>(v->data));
    } else if (last == "position") {
        o.transform().set_position(std::get<vec3>(v->data));
    } else {
        o.transform().set_euler_angles(std::get<vec3>(v->data));
    }
    return {};
}
