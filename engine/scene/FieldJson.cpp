/*
 * Turns one JSON value into a field Value, or into nullopt with a message that ends in what was
 * found instead. The public overload takes the kind from the field and passes it to the switch,
 * which handles scalars in place and hands the other kinds to the helpers above it. Lists come
 * back into that switch once per element, with the element kind in place of the field's own.
 * References and bindings go through the caller's resolver, so nothing here knows about objects or
 * scenes.
 */
#include "engine/scene/FieldJson.h"

#include <nlohmann/json.hpp>

#include "engine/scene/JsonFile.h"

using nlohmann::json;

namespace {

std::string got(const json& j) {
    return ", got " + json_file::kind_of(j);
}

// The length must match exactly. Numbers are written to out as they are read, so a false return
// can leave the first ones changed.
bool read_floats(const json& j, size_t count, float* out) {
    if (!j.is_array() || j.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!json_file::to_float(j[i], out[i])) {
            return false;
        }
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<vec4> parse_hex_colour(const std::string& s) {
    if (s.size() != 7 && s.size() != 9) {
        return std::nullopt;
    }
    if (s[0] != '#') {
        return std::nullopt;
    }
    // Alpha starts at 1 and stays there for the seven-character form.
    float c[4] = {0, 0, 0, 1};
    // i steps over digit pairs and i / 2 is the channel. "#ff8000" reads pairs at i = 0, 2 and 4,
    // giving 1, 128 / 255 (about 0.502) and 0; at i = 6 the test 7 < 7 ends the loop. With nine
    // characters i = 6 is the fourth pair, which replaces alpha.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hex_digit(s[i + 1]);
        int lo = hex_digit(s[i + 2]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        c[i / 2] = float(hi * 16 + lo) / 255.0f;
    }
    return vec4(c[0], c[1], c[2], c[3]);
}

std::optional<Value> vector_from_json(const json& j, FieldKind kind, std::string& err) {
    // Any kind other than Vec2 and Vec3 counts as four numbers, so the caller must pass only
    // vector kinds.
    size_t n = kind == FieldKind::Vec2 ? 2 : kind == FieldKind::Vec3 ? 3 : 4;
    float f[4] = {0, 0, 0, 0};
    if (!read_floats(j, n, f)) {
        err = "expected an array of " + std::to_string(n) + " numbers" + got(j);
        return std::nullopt;
    }
    if (n == 2) {
        return Value(vec2(f[0], f[1]));
    }
    if (n == 3) {
        return Value(vec3(f[0], f[1], f[2]));
    }
    return Value(vec4(f[0], f[1], f[2], f[3]));
}

std::optional<Value> colour_from_json(const json& j, std::string& err) {
    // The fourth entry is the alpha of a three-number array. Trying four numbers first does not
    // disturb it, because read_floats checks the length before it writes. Array components are
    // kept as written, with no limit to the range 0 to 1.
    float f[4] = {0, 0, 0, 1};
    if (j.is_string()) {
        if (auto c = parse_hex_colour(j.get<std::string>())) {
            return Value(*c);
        }
    } else if (read_floats(j, 4, f) || read_floats(j, 3, f)) {
        return Value(vec4(f[0], f[1], f[2], f[3]));
    }
    err = "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]" + got(j);
    return std::nullopt;
}

std::optional<Value> mask_from_json(const json& j, std::string& err) {
    // The range is that of 32 bits, held in a long long so that 4294967295 stays positive. An
    // unsigned number too large for a long long turns negative in get and fails the first
    // comparison. A number written as 2.0 is not an integer to the library and is refused.
    if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= 0xffffffffLL) {
        return Value(j.get<long long>());
    }
    if (j.is_string()) {
        return Value(j.get<std::string>());
    }
    if (j.is_array()) {
        // Names are only collected here, not looked up; an empty array gives an empty list.
        Value::List names;
        for (const auto& e : j) {
            if (!e.is_string()) {
                err = "expected layer names" + got(e);
                return std::nullopt;
            }
            names.emplace_back(e.get<std::string>());
        }
        return Value(std::move(names));
    }
    err = "expected a layer name or a list of layer names" + got(j);
    return std::nullopt;
}

std::optional<Value> reference_from_json(const json& j, const ReferenceResolver& resolve, std::string& err) {
    // An empty Value means "no reference" and is a success; nullopt is kept for failure.
    if (j.is_null()) {
        return Value();
    }
    if (!j.is_string()) {
        err = "expected an object path (\"A/B\" or \"A/B#Class\") or null" + got(j);
        return std::nullopt;
    }
    // On failure the resolver has already put the reason in err, so it is passed on unchanged.
    auto h = resolve(j.get<std::string>(), err);
    if (!h) {
        return std::nullopt;
    }
    return Value(*h);
}

std::optional<Value> binding_from_json(const json& j, const ReferenceResolver& resolve, std::string& err) {
    // The contains tests must come before the lookups, since operator[] on a const object requires
    // the key to exist. The size test refuses extra keys, so a misspelt addition is reported and
    // not ignored.
    if (!j.is_object() || !j.contains("target") || !j.contains("method") || j.size() != 2 || !j["target"].is_string() ||
        !j["method"].is_string()) {
        err = "expected {\"target\": \"Path#Class\", \"method\": \"Name\"}" + got(j);
        return std::nullopt;
    }
    std::string target = j["target"].get<std::string>();
    // Checked before resolving, because a plain object path could resolve well and still name no
    // component to call.
    if (target.find('#') == std::string::npos) {
        err = "the binding target '" + target + "' must name a component (\"Path#Class\")";
        return std::nullopt;
    }
    auto h = resolve(target, err);
    if (!h) {
        return std::nullopt;
    }
    // A binding travels as a list of exactly two entries in this order: the handle, then the
    // method name.
    return Value(Value::List{Value(*h), Value(j["method"].get<std::string>())});
}

std::optional<Value> list_from_json(const json& j, const FieldInfo& field, const ReferenceResolver& resolve,
                                    std::string& err) {
    if (!j.is_array()) {
        err = "expected an array" + got(j);
        return std::nullopt;
    }
    // Elements are converted with the same field, which has just one element kind, so an inner
    // list would have no kind for its own elements.
    if (field.element_kind == FieldKind::List) {
        err = "lists of lists are not supported";
        return std::nullopt;
    }
    Value::List out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        // Each element reports into its own string so that the index, counted from 0, can go in
        // front: "element 2: expected true or false, got null".
        std::string e;
        auto v = value_from_json(j[i], field.element_kind, field, resolve, e);
        if (!v) {
            err = "element " + std::to_string(i) + ": " + e;
            return std::nullopt;
        }
        out.push_back(std::move(*v));
    }
    return Value(std::move(out));
}

}  // namespace

std::optional<Value> value_from_json(const json& j, const FieldInfo& field, const ReferenceResolver& resolve,
                                     std::string& err) {
    return value_from_json(j, field.kind, field, resolve, err);
}

std::optional<Value> value_from_json(const json& j, FieldKind kind, const FieldInfo& field,
                                     const ReferenceResolver& resolve, std::string& err) {
    switch (kind) {
        case FieldKind::Bool:
            if (j.is_boolean()) {
                return Value(j.get<bool>());
            }
            err = "expected true or false" + got(j);
            return std::nullopt;
        case FieldKind::Int:
            // to_int also takes whole numbers written with a point, so 2.0 is stored as the
            // integer 2.
            if (long long i = 0; json_file::to_int(j, i)) {
                return Value(i);
            }
            err = "expected a whole number (within the range of an int)" + got(j);
            return std::nullopt;
        case FieldKind::Float:
            // f serves only as the range test; the Value keeps the full double.
            if (float f = 0; json_file::to_float(j, f)) {
                return Value(j.get<double>());
            }
            err = "expected a number (within the range of a float)" + got(j);
            return std::nullopt;
        case FieldKind::String:
        case FieldKind::Enum:
            // Both kinds yield a plain string; whether an enumeration has that name is not checked
            // here, and only the message differs.
            if (j.is_string()) {
                return Value(j.get<std::string>());
            }
            err = std::string(kind == FieldKind::Enum ? "expected a name of the enumeration" : "expected a string") +
                  got(j);
            return std::nullopt;
        case FieldKind::Asset:
            // Null stands for no asset, whereas a String field refuses null.
            if (j.is_null()) {
                return Value();
            }
            if (j.is_string()) {
                return Value(j.get<std::string>());
            }
            err = "expected an asset name" + got(j);
            return std::nullopt;
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Vec4:
            return vector_from_json(j, kind, err);
        case FieldKind::Color:
            return colour_from_json(j, err);
        case FieldKind::Mask:
            return mask_from_json(j, err);
        case FieldKind::ObjectRef:
        case FieldKind::TransformRef:
        case FieldKind::ComponentRef:
            return reference_from_json(j, resolve, err);
        case FieldKind::Binding:
            return binding_from_json(j, resolve, err);
        case FieldKind::List:
            return list_from_json(j, field, resolve, err);
    }
    // Each case above returns, so only a kind without a case gets here.
    err = "unsupported field kind";
    return std::nullopt;
}
