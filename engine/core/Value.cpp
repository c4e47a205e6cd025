/*
 * Converts the variant-based Value to and from text and compares values. parse_value_text uses the
 * FieldKind to decide how text is read and which ranges are allowed; it returns nothing and fills
 * err when the text does not fit. to_string goes the other way, and its vectors use the same comma
 * form the parser reads. values_equal is looser than plain variant equality: it accepts a
 * tolerance for numbers and vectors and treats an empty handle as null.
 */
#include "engine/core/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

// Bools count as numbers, 1 or 0, but text does not: the string "5" gives nullopt.
std::optional<double> Value::number() const {
    if (auto* i = std::get_if<long long>(&data)) {
        return double(*i);
    }
    if (auto* d = std::get_if<double>(&data)) {
        return *d;
    }
    if (auto* b = std::get_if<bool>(&data)) {
        return *b ? 1.0 : 0.0;
    }
    return std::nullopt;
}

namespace {
std::string number_text(double d) {
    // Whole values print without a fraction, so 3.0 becomes "3". The size limit also keeps the
    // cast within long long.
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15) {
        return std::to_string((long long)d);
    }
    char buf[64];
    // Six significant digits: 0.1f, widened to a double, still prints as "0.1", while 1234567.5
    // becomes "1.23457e+06". Text is therefore not an exact copy of the value.
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}
}  // namespace

std::string Value::to_string() const {
    // std::visit needs an overload for every type the variant can hold, so a new alternative must
    // be added here as well.
    struct Visitor {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(long long i) const { return std::to_string(i); }
        std::string operator()(double d) const { return number_text(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(vec2 v) const { return number_text(v.x) + "," + number_text(v.y); }
        std::string operator()(vec3 v) const {
            return number_text(v.x) + "," + number_text(v.y) + "," + number_text(v.z);
        }
        std::string operator()(vec4 v) const {
            return number_text(v.x) + "," + number_text(v.y) + "," + number_text(v.z) + "," + number_text(v.w);
        }
        std::string operator()(const ObjectHandle& h) const {
            // The component is tested first, because a handle with one names it as path#class;
            // otherwise the object's path is enough. An empty handle reads "none", the same as a
            // null value.
            if (h.component) {
                return h.component->game_object().path() + "#" + std::string(h.component->class_name());
            }
            return h.object ? h.object->path() : "none";
        }
        std::string operator()(const Value::List& l) const {
            std::string out = "[";
            for (size_t i = 0; i < l.size(); ++i) {
                // Elements go through to_string themselves, so nested lists print as nested
                // brackets. Strings inside are not quoted.
                out += (i ? ", " : "") + l[i].to_string();
            }
            return out + "]";
        }
    };
    return std::visit(Visitor{}, data);
}

const char* to_string(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Vec2:
            return "vec2";
        case FieldKind::Vec3:
            return "vec3";
        case FieldKind::Vec4:
            return "vec4";
        case FieldKind::Color:
            return "colour";
        case FieldKind::Mask:
            return "layer mask";
        case FieldKind::Enum:
            return "enum";
        case FieldKind::ObjectRef:
            return "object reference";
        case FieldKind::TransformRef:
            return "transform reference";
        case FieldKind::ComponentRef:
            return "component reference";
        case FieldKind::Asset:
            return "asset";
        case FieldKind::Binding:
            return "method binding";
        case FieldKind::List:
            return "list";
    }
    // Reached only for a value outside the cases above. There is no default case, so a compiler
    // that checks enum switches can point out a kind that was added but not named here.
    return "?";
}

namespace {

// Reads one number that must fill the whole text apart from spaces around it. out may be written
// even when the result is false, so callers must check the result first.
bool parse_double(std::string_view s, double& out) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    if (s.empty()) {
        return false;
    }
    // strtod needs a terminated string, which a string_view does not promise.
    std::string copy(s);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    // NaN and infinity are no values a field can hold.
    return end && *end == '\0' && std::isfinite(out);
}

// Succeeds only with exactly count comma-separated numbers. On failure, out may already hold the
// parts read before the bad one.
bool parse_floats(std::string_view text, float* out, size_t count) {
    size_t n = 0;
    size_t start = 0;
    // The test is <= so that a trailing comma still yields one more, empty part, which fails:
    // "1,2," is not a valid pair. Empty text fails the same way.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        double d = 0;
        if (n >= count || !parse_double(part, d)) {
            return false;
        }
        // Checked before narrowing, since 1e39 is a fine double but is beyond the range of float.
        if (std::abs(d) > double(std::numeric_limits<float>::max())) {
            return false;
        }
        out[n++] = float(d);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return n == count;
}

}  // namespace

std::optional<Value> parse_value_text(std::string_view text, FieldKind kind, std::string& err) {
    std::string_view t = text;
    // Strips one pair of quotes at most. The length test stops a lone quote from counting as both
    // ends. err shows the text as given, quotes included.
    bool quoted = t.size() >= 2 && t.front() == '"' && t.back() == '"';
    if (quoted) {
        t = t.substr(1, t.size() - 2);
    }
    switch (kind) {
        case FieldKind::Bool:
            if (t == "true" || t == "1") {
                return Value(true);
            }
            if (t == "false" || t == "0") {
                return Value(false);
            }
            err = "expected true or false, got '" + std::string(text) + "'";
            return std::nullopt;
        case FieldKind::Int:
        case FieldKind::Float: {
            double d = 0;
            if (!parse_double(t, d)) {
                err = "expected a finite number, got '" + std::string(text) + "'";
                return std::nullopt;
            }
            if (kind == FieldKind::Int) {
                // Whole numbers are read as doubles, so "3.0" and "1e3" are accepted and "3.5" is
                // not. A double holds every 32-bit integer exactly, so the limits and the cast
                // lose nothing.
                if (d != std::floor(d) || d < double(std::numeric_limits<int>::min()) ||
                    d > double(std::numeric_limits<int>::max())) {
                    err = "expected a whole number from -2147483648 to 2147483647, got '" + std::string(text) + "'";
                    return std::nullopt;
                }
                return Value((long long)d);
            }
            if (std::abs(d) > double(std::numeric_limits<float>::max())) {
                err = "expected a number that fits a float, got '" + std::string(text) + "'";
                return std::nullopt;
            }
            // The range is that of a float, but the value stays a double; narrowing is left to
            // whoever stores it.
            return Value(d);
        }
        case FieldKind::String:
        case FieldKind::Enum:
        case FieldKind::Asset:
            // Enum and asset names are passed on as plain text; whether they exist is not checked
            // here.
            return Value(std::string(t));
        case FieldKind::Vec2: {
            float f[2];
            if (!parse_floats(t, f, 2)) {
                err = "expected x,y, got '" + std::string(text) + "'";
                return std::nullopt;
            }
            return Value(vec2(f[0], f[1]));
        }
        case FieldKind::Vec3: {
            float f[3];
            if (!parse_floats(t, f, 3)) {
                err = "expected x,y,z, got '" + std::string(text) + "'";
                return std::nullopt;
            }
            return Value(vec3(f[0], f[1], f[2]));
        }
        case FieldKind::Vec4:
        case FieldKind::Color: {
            // Alpha starts at 1 for colours given as three numbers. For "0.2,0.4,0.6" the first
            // try writes three values and fails on the count, leaving f[3] alone; the second
            // succeeds with alpha 1. Vec4 gets no second try and needs all four.
            float f[4] = {0, 0, 0, 1};
            if (parse_floats(t, f, 4) || (kind == FieldKind::Color && parse_floats(t, f, 3))) {
                return Value(vec4(f[0], f[1], f[2], f[3]));
            }
            err = "expected r,g,b[,a], got '" + std::string(text) + "'";
            return std::nullopt;
        }
        case FieldKind::Mask: {
            double d = 0;
            if (parse_double(t, d)) {
                // The range covers both signed and unsigned spellings of 32 bits, so -1 and
                // 4294967295 are both accepted. Each is kept as written, not folded into one form.
                if (d != std::floor(d) || d < -2147483648.0 || d > 4294967295.0) {
                    err = "expected a 32-bit layer mask or layer names, got '" + std::string(text) + "'";
                    return std::nullopt;
                }
                return Value((long long)d);
            }
            // Text that is not a number is returned as a string, with any layer names in it still
            // unresolved.
            return Value(std::string(t));
        }
        case FieldKind::ObjectRef:
        case FieldKind::TransformRef:
        case FieldKind::ComponentRef:
            // Only the bare word gives an empty reference; in quotes, "none" is an error like any
            // other text.
            if (t == "none" && !quoted) {
                return Value();
            }
            err = "a reference is set by the script driver, not parsed";
            return std::nullopt;
        case FieldKind::Binding:
        case FieldKind::List:
            err = "lists and bindings cannot be written from text";
            return std::nullopt;
    }
    // Reached only if kind is none of the listed values; err is then left untouched.
    return std::nullopt;
}

bool values_equal(const Value& a, const Value& b, double tolerance) {
    auto na = a.number();
    auto nb = b.number();
    // Numbers compare across types, so true, 1 and 1.0 are equal. The tolerance is inclusive, and
    // 0 asks for an exact match. A NaN on either side gives false.
    if (na && nb) {
        return std::abs(*na - *nb) <= tolerance;
    }
    // Widens a vector to vec4 and reports its real size in n, so one loop can compare all three
    // types without looking at the padding.
    auto vec_of = [](const Value& v, vec4& out, int& n) {
        if (auto* p2 = std::get_if<vec2>(&v.data)) {
            out = vec4(*p2, 0, 0);
            n = 2;
        } else if (auto* p3 = std::get_if<vec3>(&v.data)) {
            out = vec4(*p3, 0);
            n = 3;
        } else if (auto* p4 = std::get_if<vec4>(&v.data)) {
            out = *p4;
            n = 4;
        } else {
            return false;
        }
        return true;
    };
    vec4 va, vb;
    int ca = 0, cb = 0;
    if (vec_of(a, va, ca) && vec_of(b, vb, cb)) {
        // Sizes must match: (1,2) does not equal (1,2,0), even though the padded values agree.
        if (ca != cb) {
            return false;
        }
        for (int i = 0; i < ca; ++i) {
            // Written so that NaN equals nothing.
            if (!(std::abs(va[i] - vb[i]) <= tolerance)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_null() || b.is_null()) {
        auto* ha = std::get_if<ObjectHandle>(&a.data);
        auto* hb = std::get_if<ObjectHandle>(&b.data);
        // A handle with neither object nor component counts as null. Null therefore equals an
        // empty handle but not 0, false or an empty string.
        bool a_none = a.is_null() || (ha && !ha->object && !ha->component);
        bool b_none = b.is_null() || (hb && !hb->object && !hb->component);
        return a_none == b_none;
    }
    // What is left, such as strings and lists, uses the variant's own comparison: different types
    // are unequal, and the tolerance does not reach numbers inside lists.
    return a.data == b.data;
}
