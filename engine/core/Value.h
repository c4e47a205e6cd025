#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"

class GameObject;
class Component;

// What a reference field holds: an object, or a component on one.
struct ObjectHandle {
    GameObject* object = nullptr;
    Component* component = nullptr;
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

// A field value in transit between text, JSON and a typed field.
struct Value {
    using List = std::vector<Value>;
    std::variant<std::monostate, bool, long long, double, std::string, vec2, vec3, vec4, ObjectHandle, List> data;

    Value() = default;
    Value(bool b) : data(b) {}
    Value(int i) : data((long long)i) {}
    Value(long long i) : data(i) {}
    Value(float f) : data(double(f)) {}
    Value(double d) : data(d) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(vec2 v) : data(v) {}
    Value(vec3 v) : data(v) {}
    Value(vec4 v) : data(v) {}
    Value(ObjectHandle h) : data(h) {}
    Value(List l) : data(std::move(l)) {}

    friend bool operator==(const Value& a, const Value& b) { return a.data == b.data; }

    bool is_null() const { return std::holds_alternative<std::monostate>(data); }
    bool is_number() const { return std::holds_alternative<long long>(data) || std::holds_alternative<double>(data); }
    std::optional<double> number() const;
    // A readable form: numbers, true/false, strings as they are, vectors as x,y,z.
    std::string to_string() const;
};

// The kind of a reflected field, which decides how text and JSON are read into it.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vec2,
    Vec3,
    Vec4,
    Color,
    Mask,
    Enum,
    ObjectRef,
    TransformRef,
    ComponentRef,
    Asset,
    Binding,
    List,
};

const char* to_string(FieldKind kind);

// Reads script text into a value of the given kind: numbers, true/false, quoted
// or bare strings, "none", and vectors as x,y,z. Returns an error in err.
std::optional<Value> parse_value_text(std::string_view text, FieldKind kind, std::string& err);

// Compares two values: exact, or within tolerance for numbers and vectors.
bool values_equal(const Value& a, const Value& b, double tolerance = 0.0);
