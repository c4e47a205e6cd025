// The script driver's conditions: reading them, comparing values and
// evaluating them against the world.
#include "app/ScriptDriver.h"

#include <cmath>
#include <compare>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/ScriptDetail.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"

using script_detail::check_field_syntax;
using script_detail::parse_number;
using script_detail::quote_text;
using script_detail::shown;

namespace {

// An absolute distance, the same for large and small numbers: 100.005 is about 100, but 0.52 is
// not about 0.5.
constexpr double kAboutTolerance = 0.01;

// One comparison operator: its text, and which orderings of actual against
// expected satisfy it. `~=` holds on equality here; numbers and vectors get its
// tolerance in compare.
struct OpRule {
    std::string_view text;
    CompareOp op;
    // Compares numbers or strings only.
    bool ordered;
    // Receives how actual orders against expected. A NaN gives an unordered result, which only !=
    // accepts.
    bool (*holds)(std::partial_ordering);
};

constexpr OpRule kOpRules[] = {
    {"==", CompareOp::Equal, false, [](std::partial_ordering c) { return c == 0; }},
    {"!=", CompareOp::NotEqual, false, [](std::partial_ordering c) { return c != 0; }},
    {"<", CompareOp::Less, true, [](std::partial_ordering c) { return c < 0; }},
    {"<=", CompareOp::LessEqual, true, [](std::partial_ordering c) { return c <= 0; }},
    {">", CompareOp::Greater, true, [](std::partial_ordering c) { return c > 0; }},
    {">=", CompareOp::GreaterEqual, true, [](std::partial_ordering c) { return c >= 0; }},
    {"~=", CompareOp::About, false, [](std::partial_ordering c) { return c == 0; }},
};

const OpRule& rule_of(CompareOp op) {
    for (const OpRule& r : kOpRules) {
        if (r.op == op) {
            return r;
        }
    }
    return kOpRules[0];
}

// "==, !=, <, <=, >, >=, ~=" for messages.
std::string op_list() {
    std::string out;
    for (const OpRule& r : kOpRules) {
        out += (out.empty() ? "" : ", ") + std::string(r.text);
    }
    return out;
}

// A number compared with a float value is read as a float first, as the literal
// would be in the game's code: "== 2.7" finds the field's 2.7. `~=` keeps its
// tolerance on the literal as written.
void at_float_precision(Value& expected, CompareOp op) {
    if (op == CompareOp::About) {
        return;
    }
    // The float nearest 2.7 is about 2.70000005 as a double, so it differs from the double 2.7
    // until that has been rounded the same way. Expected values other than a double are left
    // alone.
    if (const auto* d = std::get_if<double>(&expected.data)) {
        expected = Value(float(*d));
    }
}

// Whether a number or a vector holds a NaN anywhere.
bool holds_nan(const Value& v) {
    if (const auto* d = std::get_if<double>(&v.data)) {
        return std::isnan(*d);
    }
    auto any = [](const auto& vec) {
        for (int i = 0; i < vec.length(); ++i) {
            if (std::isnan(vec[i])) {
                return true;
            }
        }
        return false;
    };
    if (const auto* v2 = std::get_if<vec2>(&v.data)) {
        return any(*v2);
    }
    if (const auto* v3 = std::get_if<vec3>(&v.data)) {
        return any(*v3);
    }
    if (const auto* v4 = std::get_if<vec4>(&v.data)) {
        return any(*v4);
    }
    return false;
}

// "nan", "-nan" and vectors with such a part, as written after a broken value
// was printed: read as NaN, which equals nothing, rather than as text that
// would match the printed value.
std::optional<Value> nan_value(const std::string& t) {
    std::vector<float> parts;
    bool any_nan = false;
    for (size_t start = 0;;) {
        size_t comma = t.find(',', start);
        std::string part = t.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        double d = std::strtod(part.c_str(), &end);
        if (part.empty() || !end || *end != '\0' || parts.size() == 4) {
            return std::nullopt;
        }
        any_nan = any_nan || std::isnan(d);
        parts.push_back(float(d));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (!any_nan) {
        return std::nullopt;
    }
    switch (parts.size()) {
        case 1:
            return Value(double(NAN));
        case 2:
            return Value(vec2(parts[0], parts[1]));
        case 3:
            return Value(vec3(parts[0], parts[1], parts[2]));
        default:
            return Value(vec4(parts[0], parts[1], parts[2], parts[3]));
    }
}

}  // namespace

std::optional<CompareOp> ScriptDriver::parse_op(std::string_view text) {
    for (const OpRule& r : kOpRules) {
        if (r.text == text) {
            return r.op;
        }
    }
    return std::nullopt;
}

// Reads one condition from args[first] on and leaves what follows to the caller, which is how
// waituntil finds its timeout. On success used is the index after the last token taken; on failure
// err is set and used is untouched.
std::optional<ScriptCondition> ScriptDriver::parse_condition(const std::vector<ScriptToken>& args, size_t first,
                                                             size_t& used, std::string& err) {
    auto arg = [&](size_t i) -> const ScriptToken* { return first + i < args.size() ? &args[first + i] : nullptr; };
    const ScriptToken* head = arg(0);
    if (!head) {
        err = "missing condition (log \"TEXT\", scene NAME, pref KEY OP VALUE, time-scale OP VALUE, FIELD OP VALUE)";
        return std::nullopt;
    }
    ScriptCondition c;
    size_t op_at = 1;
    // A quoted word is never a keyword: "log" in quotes goes to the field branch, where it is
    // refused for having no dot.
    if (!head->quoted && (head->text == "log" || head->text == "scene")) {
        c.kind = head->text == "log" ? ScriptCondition::Kind::Log : ScriptCondition::Kind::Scene;
        if (!arg(1)) {
            err = "usage: " + head->text + (c.kind == ScriptCondition::Kind::Log ? " \"TEXT\"" : " NAME");
            return std::nullopt;
        }
        c.subject = arg(1)->text;
        c.source = head->text + " " + quote_text(c.subject);
        used = first + 2;
        return c;
    }
    if (!head->quoted && head->text == "pref") {
        c.kind = ScriptCondition::Kind::Pref;
        if (!arg(1)) {
            err = "usage: pref KEY OP VALUE";
            return std::nullopt;
        }
        c.subject = arg(1)->text;
        // The key takes a slot, so operator and value move up by one: pref coins >= 5 has them at
        // 2 and 3 and uses four tokens, while time-scale == 1 has them at 1 and 2 and uses three.
        op_at = 2;
    } else if (!head->quoted && head->text == "time-scale") {
        c.kind = ScriptCondition::Kind::TimeScale;
    } else {
        c.kind = ScriptCondition::Kind::Field;
        c.subject = head->text;
        err = check_field_syntax(c.subject);
        if (!err.empty()) {
            return std::nullopt;
        }
    }
    const ScriptToken* op = arg(op_at);
    const ScriptToken* value = arg(op_at + 1);
    if (!op || !value) {
        err = "usage: " +
              std::string(c.kind == ScriptCondition::Kind::Pref        ? "pref KEY"
                          : c.kind == ScriptCondition::Kind::TimeScale ? "time-scale"
                                                                       : "FIELD") +
              " OP VALUE";
        return std::nullopt;
    }
    auto parsed = op->quoted ? std::nullopt : parse_op(op->text);
    if (!parsed) {
        err = "unknown comparison '" + op->text + "' (" + op_list() + ")";
        return std::nullopt;
    }
    c.op = *parsed;
    c.expected = parse_expected(*value);
    // Refusing true, none and vectors after <, <=, > and >= here means compare needs no order for
    // them.
    if (rule_of(c.op).ordered && !c.expected.is_number() && !std::holds_alternative<std::string>(c.expected.data)) {
        err = "'" + op->text + "' compares numbers or strings, not '" + value->text + "'";
        return std::nullopt;
    }
    std::string subject_text = c.kind == ScriptCondition::Kind::Pref        ? "pref " + c.subject
                               : c.kind == ScriptCondition::Kind::TimeScale ? "time-scale"
                                                                            : c.subject;
    // Messages print this text, so the quotes are put back: == "5" and == 5 compare differently
    // and must look different.
    c.source = subject_text + " " + op->text + " " + (value->quoted ? quote_text(value->text) : value->text);
    used = first + op_at + 2;
    return c;
}

Value ScriptDriver::parse_expected(const ScriptToken& token) {
    if (token.quoted) {
        return Value(token.text);
    }
    const std::string& t = token.text;
    if (t == "true" || t == "false") {
        return Value(t == "true");
    }
    if (t == "none") {
        return Value();
    }
    double d = 0;
    if (parse_number(t, d)) {
        return Value(d);
    }
    if (auto nan = nan_value(t)) {
        return *nan;
    }
    if (t.find(',') != std::string::npos) {
        std::string err;
        for (FieldKind k : {FieldKind::Vec2, FieldKind::Vec3, FieldKind::Vec4}) {
            if (auto v = parse_value_text(t, k, err)) {
                return *v;
            }
        }
    }
    return Value(t);
}

bool ScriptDriver::compare(const Value& actual, CompareOp op, const Value& expected) {
    const OpRule& rule = rule_of(op);
    if (expected.is_null()) {
        auto* h = std::get_if<ObjectHandle>(&actual.data);
        bool none = actual.is_null() || (h && !h->object && !h->component);
        return op == CompareOp::NotEqual ? !none : none;
    }
    // NaN on either side equals nothing and orders against nothing, whatever
    // it is compared as: only != holds.
    if (holds_nan(actual) || holds_nan(expected)) {
        return op == CompareOp::NotEqual;
    }
    if (auto* s = std::get_if<std::string>(&expected.data)) {
        return rule.holds(actual.to_string() <=> *s);
    }
    if (expected.is_number() || std::holds_alternative<bool>(expected.data)) {
        auto a = actual.number();
        auto e = expected.number();
        if (!a || !e || std::holds_alternative<std::string>(actual.data)) {
            return op == CompareOp::NotEqual;
        }
        if (op == CompareOp::About) {
            return std::abs(*a - *e) <= kAboutTolerance;
        }
        return rule.holds(*a <=> *e);
    }
    double tolerance = op == CompareOp::About ? kAboutTolerance : 0.0;
    bool same = values_equal(actual, expected, tolerance);
    return op == CompareOp::NotEqual ? !same : same;
}

// found receives what was seen even when the condition holds; expect and waituntil use it only for
// their failure messages.
bool ScriptDriver::evaluate(const ScriptCondition& c, std::string& found) const {
    // A copy, since at_float_precision may change it and waituntil evaluates the same condition
    // again on the next frame.
    Value expected = c.expected;
    switch (c.kind) {
        case ScriptCondition::Kind::Log:
            found = "no such line since the script began";
            // log_watch_ is made in attach; before that no line counts as seen.
            return log_watch_ && log_watch_->seen(c.subject);
        case ScriptCondition::Kind::Scene: {
            Scene* s = world_->active_scene();
            found = s ? "the active scene is " + quote_text(s->name()) : "no scene is active";
            return s && s->name() == c.subject;
        }
        case ScriptCondition::Kind::Pref: {
            auto* prefs = world_->system<Preferences>();
            Value actual;
            if (prefs) {
                auto it = prefs->entries().find(c.subject);
                if (it != prefs->entries().end()) {
                    std::visit([&](const auto& v) { actual = Value(v); }, it->second);
                    // Only a float entry rounds the expected number; an entry of another type is
                    // compared with the value as written.
                    if (std::holds_alternative<float>(it->second)) {
                        at_float_precision(expected, c.op);
                    }
                } else {
                    // A missing key reads 0, or empty when a string is expected.
                    actual = std::holds_alternative<std::string>(expected.data) ? Value(std::string()) : Value(0);
                }
            }
            found = "found " + shown(actual);
            return compare(actual, c.op, expected);
        }
        case ScriptCondition::Kind::TimeScale: {
            Value actual(world_->time().time_scale);
            at_float_precision(expected, c.op);
            found = "found " + shown(actual);
            return compare(actual, c.op, expected);
        }
        case ScriptCondition::Kind::Field: {
            std::string err;
            FieldKind kind = FieldKind::Bool;
            auto actual = read_field(c.subject, err, &kind);
            // An unreadable field makes the condition false whatever the operator, != included.
            // waituntil asks again on the next frame, so a field that becomes readable before the
            // timeout can still satisfy it.
            if (!actual) {
                found = err;
                return false;
            }
            if (kind == FieldKind::Float) {
                at_float_precision(expected, c.op);
            }
            found = "found " + shown(*actual);
            return compare(*actual, c.op, expected);
        }
    }
    return false;
}
