/*
 * Checks members reached by name against the reflected classes, reporting each mismatch as a line
 * of text. wiring_faults() walks the whole table against a registry, while expect_wires() checks
 * one live component against the wires its user names and logs what fails. Both leave the member
 * check to member_fault(), where an empty string means the wire holds. named_flag_fault() covers
 * flags whose names are not in the table.
 */
#include "game/interaction/Wiring.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace {

bool is_number(FieldKind k) {
    return k == FieldKind::Float || k == FieldKind::Int;
}

// Empty when the class has the member the wire uses, as that kind of member.
std::string member_fault(const ClassInfo& info, const WireInfo& w) {
    // A lookup needs only the class, which both callers have already matched by name.
    if (w.use == WireUse::Find) {
        return {};
    }
    const std::string name = wire_name(w.wire);
    if (w.use == WireUse::Call) {
        const MethodInfo* m = info.method(w.member);
        if (!m) {
            return name + ": " + info.name + " has no method " + std::string(w.member);
        }
        return m->arity == 0 ? std::string() : name + ": the method takes an argument";
    }
    const FieldInfo* f = info.field(w.member);
    if (!f) {
        return name + ": " + info.name + " has no field " + std::string(w.member);
    }
    // Each use accepts its own field kind; Number alone accepts two, so an Int field passes as
    // well as a Float.
    const bool fits = (w.use == WireUse::Flag && f->kind == FieldKind::Bool) ||
                      (w.use == WireUse::Number && is_number(f->kind)) ||
                      (w.use == WireUse::Text && f->kind == FieldKind::String) ||
                      (w.use == WireUse::Object && f->kind == FieldKind::ObjectRef);
    if (!fits) {
        // Indexed by WireUse, so the order must follow the enum: Text is 4 and gives "a string".
        // The first two stay blank because Find and Call have returned by now.
        static constexpr const char* kWanted[] = {"", "", "a bool", "a number", "a string", "an object reference"};
        return name + ": the field is not " + std::string(kWanted[size_t(w.use)]);
    }
    return {};
}

}  // namespace

std::string wire_name(Wire w) {
    const WireInfo& info = wire_info(w);
    return info.member.empty() ? std::string(info.class_name)
                               : std::string(info.class_name) + "." + std::string(info.member);
}

std::vector<std::string> wiring_faults(const ClassRegistry& registry) {
    std::vector<std::string> out;
    for (const WireInfo& w : kWires) {
        const ClassInfo* info = registry.find(w.class_name);
        if (!info) {
            out.push_back(wire_name(w.wire) + ": no component class is named " + std::string(w.class_name));
        } else if (std::string fault = member_fault(*info, w); !fault.empty()) {
            out.push_back(fault);
        }
    }
    return out;
}

std::string named_flag_fault(const Component& target, std::string_view field) {
    const ClassInfo* info = target.class_info();
    // A component without class info is reported as lacking the field.
    const FieldInfo* f = info ? info->field(field) : nullptr;
    const std::string where = target.game_object().path() + "#" + std::string(target.class_name());
    if (!f) {
        return where + " has no field " + std::string(field);
    }
    return f->kind == FieldKind::Bool ? std::string() : where + "." + std::string(field) + " is not a bool";
}

bool expect_wires(const Component& user, const Component* target, std::initializer_list<Wire> wires) {
    if (!target) {
        return true;
    }
    const ClassInfo* info = target->class_info();
    bool ok = true;
    for (Wire w : wires) {
        const WireInfo& wire = wire_info(w);
        std::string fault;
        // The null test comes first because member_fault() below dereferences info.
        if (!info || !info->is_a(wire.class_name)) {
            fault = wire_name(w) + ": " + target->game_object().path() + "#" + std::string(target->class_name()) +
                    " is not a " + std::string(wire.class_name);
        } else {
            fault = member_fault(*info, wire);
        }
        if (!fault.empty()) {
            Log::error(user.game_object().path() + "#" + std::string(user.class_name()) + ": " + fault);
            // The loop goes on after a fault, so one call logs every wire that fails.
            ok = false;
        }
    }
    return ok;
}
