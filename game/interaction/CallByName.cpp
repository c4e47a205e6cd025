/*
 * Turns a Wire, or for one reader a plain field name, into a component lookup, a method call or a
 * field access through the reflection registry. Callers first get a component from find_component,
 * then hand it to the other functions, which take a null target quietly. Writes go through put and
 * reads through the file-local read; both log a failed access and carry on, so a caller gets a
 * neutral value and no error.
 */
#include "game/interaction/CallByName.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace interaction {

Component* find_component(const Scene& scene, Wire wire) {
    const std::string_view class_name = wire_info(wire).class_name;
    Component* found = nullptr;
    scene.visit([&](GameObject& o) {
        // The visit runs on after a match, so this test keeps the first one in visit order.
        // Objects switched off, themselves or through a parent, are passed over.
        if (found || !o.active_in_hierarchy()) {
            return;
        }
        for (const auto& c : o.components()) {
            const ClassInfo* info = c->class_info() ? c->class_info() : ClassRegistry::instance().of(*c);
            // The class name must be equal: a component of a derived class with its own name is no
            // match.
            if (info && info->name == class_name) {
                found = c.get();
                return;
            }
        }
    });
    return found;
}

void call(Component* target, Wire method) {
    std::string err;
    if (target && !call_method(*target, wire_info(method).member, nullptr, &err)) {
        Log::error(err);
    }
}

namespace {
void put(Component* target, Wire field, const Value& value) {
    if (!target) {
        return;
    }
    const std::string err = set_field(*target, wire_info(field).member, value);
    if (!err.empty()) {
        Log::error(err);
    }
}
}  // namespace

void set_number(Component* target, Wire field, float value) {
    put(target, field, Value(value));
}

void set_flag(Component* target, Wire field, bool value) {
    put(target, field, Value(value));
}

namespace {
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

bool read_named_flag(const Component* target, std::string_view field) {
    const auto value = read(target, field);
    // A field that exists but holds another type, such as a number, also reads false here, without
    // a log line.
    const bool* flag = value ? std::get_if<bool>(&value->data) : nullptr;
    return flag && *flag;
}

bool read_flag(const Component* target, Wire field) {
    const auto value = read(target, wire_info(field).member);
    const bool* flag = value ? std::get_if<bool>(&value->data) : nullptr;
    return flag && *flag;
}

float read_number(const Component* target, Wire field) {
    const auto value = read(target, wire_info(field).member);
    const auto number = value ? value->number() : std::nullopt;
    // Narrowed to float: whole numbers above 16,777,216 may come back rounded.
    return number ? float(*number) : 0.0f;
}

std::string read_text(const Component* target, Wire field) {
    const auto value = read(target, wire_info(field).member);
    const std::string* text = value ? std::get_if<std::string>(&value->data) : nullptr;
    return text ? *text : std::string();
}

GameObject* read_object(const Component* target, Wire field) {
    const auto value = read(target, wire_info(field).member);
    const ObjectHandle* handle = value ? std::get_if<ObjectHandle>(&value->data) : nullptr;
    return handle ? handle->object : nullptr;
}

}  // namespace interaction
