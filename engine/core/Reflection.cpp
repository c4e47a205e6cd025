/*
 * Gives access to a component's fields and methods by name, through the ClassInfo tables that
 * ClassRegistry::add fills from the described members. The path runs from component to ClassInfo
 * to FieldInfo or MethodInfo, whose stored function reaches the real member. Setting a field
 * reports failure as text, with an empty string for success. The from_value conversions write
 * their output after the checks have passed, so a refused value leaves the old one in place. The
 * functions at the end walk the same tables to find references that are unset or point at the
 * wrong class. A class must be registered before its name or type can be found.
 */
#include "engine/core/Reflection.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

// The first match wins, and add() appends the built-in "enabled" after the described members. The
// pointer leads into the fields vector, so it is valid while that vector is unchanged.
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (const auto& f : fields) {
        if (f.name == n) {
            return &f;
        }
    }
    return nullptr;
}

// Overloads share a name, so the one registered first is the one that can be called. Signatures
// that add_method does not support are absent from the table.
const MethodInfo* ClassInfo::method(std::string_view n) const {
    for (const auto& m : methods) {
        if (m.name == n) {
            return &m;
        }
    }
    return nullptr;
}

ClassRegistry& ClassRegistry::instance() {
    // Built on the first call, so classes that register during static initialisation find it ready
    // whatever the order of the source files.
    static ClassRegistry registry;
    return registry;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}

// Matches the exact type: an unregistered class is not found through a registered base.
const ClassInfo* ClassRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

// The result is sorted by class name, as the map is. The registry keeps ownership of the entries.
std::vector<const ClassInfo*> ClassRegistry::all() const {
    std::vector<const ClassInfo*> out;
    for (const auto& [name, info] : by_name_) {
        out.push_back(info.get());
    }
    return out;
}

std::string ClassRegistry::name_of(std::type_index type) const {
    if (type == std::type_index(typeid(Component))) {
        return "Component";
    }
    if (const ClassInfo* info = find(type)) {
        return info->name;
    }
    // The standard library's own spelling of the type, which varies by compiler; good enough for a
    // message.
    return type.name();
}

Component* ClassRegistry::create_on(GameObject& object, std::string_view class_name) const {
    const ClassInfo* info = find(class_name);
    return info ? &object.add_component(*info) : nullptr;
}

std::string set_field(Component& c, std::string_view field, const Value& v) {
    const ClassInfo* info = c.class_info() ? c.class_info() : ClassRegistry::instance().of(c);
    if (!info) {
        return "component class is not registered";
    }
    const FieldInfo* f = info->field(field);
    if (!f) {
        return "unknown field " + info->name + "." + std::string(field);
    }
    std::string err = f->set(c, v);
    // Puts the class and field before the setter's message, as in "HingeDoor.OpenSound: expected
    // an asset name".
    return err.empty() ? err : info->name + "." + std::string(field) + ": " + err;
}

// An empty optional means the field is unknown, which differs from a field that holds a null
// value. On success err is left untouched.
std::optional<Value> get_field(const Component& c, std::string_view field, std::string* err) {
    const ClassInfo* info = c.class_info() ? c.class_info() : ClassRegistry::instance().of(c);
    const FieldInfo* f = info ? info->field(field) : nullptr;
    if (!f) {
        if (err) {
            *err = "unknown field " + (info ? info->name : std::string("?")) + "." + std::string(field);
        }
        return std::nullopt;
    }
    return f->get(c);
}

void for_each_asset(const Component& c, const std::function<void(const FieldInfo&, const std::string&)>& f) {
    const ClassInfo* info = c.class_info() ? c.class_info() : ClassRegistry::instance().of(c);
    if (!info) {
        return;
    }
    auto name_in = [&](const FieldInfo& field, const Value& v) {
        if (auto* name = std::get_if<std::string>(&v.data); name && !name->empty()) {
            f(field, *name);
        }
    };
    for (const FieldInfo& field : info->fields) {
        if (field.kind == FieldKind::Asset) {
            name_in(field, field.get(c));
        } else if (field.kind == FieldKind::List && field.element_kind == FieldKind::Asset) {
            // The list pointer below leads into v, so the value must stay in a local for the whole
            // loop.
            Value v = field.get(c);
            if (auto* list = std::get_if<Value::List>(&v.data)) {
                for (const Value& e : *list) {
                    name_in(field, e);
                }
            }
        }
    }
}

// True says that the method was found and invoked; invoke returns nothing, so the method's own
// result is not passed on.
bool call_method(Component& c, std::string_view method, const Value* arg, std::string* err) {
    const ClassInfo* info = c.class_info() ? c.class_info() : ClassRegistry::instance().of(c);
    const MethodInfo* m = info ? info->method(method) : nullptr;
    if (!m) {
        if (err) {
            *err = "unknown method " + (info ? info->name : std::string("?")) + "." + std::string(method);
        }
        return false;
    }
    m->invoke(c, arg);
    return true;
}

std::string FieldTraits<LayerMask>::from_value(const Value& v, LayerMask& out) {
    if (auto* i = std::get_if<long long>(&v.data)) {
        // Accepts both the signed and the unsigned way to write 32 bits: -1 and 0xffffffff both
        // end up as a mask with all bits set, while 0x100000000 is refused.
        if (*i < -0x80000000LL || *i > 0xffffffffLL) {
            return "expected a 32-bit layer mask";
        }
        out.bits = uint32_t(*i);
        return {};
    }
    // A single name is treated as a list of one, so both forms share the lookup below.
    std::vector<std::string> names;
    if (auto* s = std::get_if<std::string>(&v.data)) {
        names.push_back(*s);
    } else if (auto* l = std::get_if<Value::List>(&v.data)) {
        for (const auto& e : *l) {
            auto* es = std::get_if<std::string>(&e.data);
            if (!es) {
                return "expected layer names";
            }
            names.push_back(*es);
        }
    } else {
        return "expected a layer name, a list of layer names or a number";
    }
    std::string unknown;
    LayerMask m = Layers::mask_of(names, &unknown);
    if (!unknown.empty()) {
        return "unknown layer '" + unknown + "'";
    }
    out = m;
    return {};
}

std::string errand_detail::describe_handle_mismatch(const Value& v, const std::string& wanted) {
    return "'" + v.to_string() + "' is not a " + wanted;
}

namespace {
// The object a reference value names: the object itself or a component's
// object; null names none. Anything but a handle is the error `expected`.
std::string referenced_object(const Value& v, const char* expected, GameObject*& out) {
    out = nullptr;
    if (v.is_null()) {
        return {};
    }
    auto* h = std::get_if<ObjectHandle>(&v.data);
    if (!h) {
        return expected;
    }
    // The object takes precedence, and a component stands in for its owner when no object is
    // given. A handle with neither yields null, the same as a null value.
    out = h->object ? h->object : (h->component ? &h->component->game_object() : nullptr);
    return {};
}
}  // namespace

std::string FieldTraits<Ref<GameObject>>::from_value(const Value& v, Ref<GameObject>& out) {
    GameObject* o = nullptr;
    std::string error = referenced_object(v, "expected an object reference", o);
    if (error.empty()) {
        // Null clears the reference without error; on an error the reference keeps its old target.
        out.reset(o);
    }
    return error;
}

std::string FieldTraits<Ref<Transform>>::from_value(const Value& v, Ref<Transform>& out) {
    GameObject* o = nullptr;
    std::string error = referenced_object(v, "expected a transform reference", o);
    if (error.empty()) {
        out.reset(o ? &o->transform() : nullptr);
    }
    return error;
}

bool MethodBinding::invoke() const {
    Component* c = target.get();
    if (!c) {
        Log::error("binding to " + method + ": the target is gone");
        return false;
    }
    std::string err;
    // No argument is passed, so a bound method that takes one runs with a value-initialised
    // argument: 0, false or an empty string.
    if (!call_method(*c, method, nullptr, &err)) {
        Log::error("binding: " + err);
        return false;
    }
    return true;
}

Value FieldTraits<MethodBinding>::to_value(const MethodBinding& b) {
    Component* c = b.target.get();
    return Value::List{ObjectHandle{c ? &c->game_object() : nullptr, c}, b.method};
}

std::string FieldTraits<MethodBinding>::from_value(const Value& v, MethodBinding& out) {
    auto* l = std::get_if<Value::List>(&v.data);
    if (!l || l->size() != 2) {
        return "expected a target and a method";
    }
    auto* h = std::get_if<ObjectHandle>(&(*l)[0].data);
    auto* m = std::get_if<std::string>(&(*l)[1].data);
    // The handle must carry the component itself; an object alone does not say which of its
    // components to call.
    if (!h || !h->component || !m) {
        return "expected a component target (path#Class) and a method name";
    }
    // The method name is checked when the binding is set, so a misspelt one is reported here and
    // not at the first click.
    const ClassInfo* info = h->component->class_info();
    const MethodInfo* method = info ? info->method(*m) : nullptr;
    if (!method) {
        return "unknown method " + (info ? info->name : std::string("?")) + "." + *m;
    }
    out.target.reset(h->component);
    out.method = *m;
    return {};
}

bool ClassInfo::is_a(std::string_view class_name) const {
    if (name == class_name) {
        return true;
    }
    const ClassRegistry& registry = ClassRegistry::instance();
    // The bases list already reaches all the way up, so a flat scan is enough: for C deriving from
    // B deriving from A, C lists both B and A. An unregistered base has no name to compare and is
    // passed over.
    return std::any_of(bases.begin(), bases.end(), [&](std::type_index base) {
        const ClassInfo* info = registry.find(base);
        return info && info->name == class_name;
    });
}

std::vector<std::string> wrong_class_references(const Component& c) {
    std::vector<std::string> out;
    const ClassInfo* info = c.class_info();
    if (!info) {
        return out;
    }
    for (const FieldInfo& f : info->fields) {
        if (f.target_class.empty()) {
            continue;
        }
        // With the named class unregistered no target could match, so the field gets one line and
        // its values are not checked.
        if (!ClassRegistry::instance().find(f.target_class)) {
            out.push_back(f.name + ": no component class is named " + f.target_class);
            continue;
        }
        auto check = [&](const Value& v, const std::string& field) {
            const auto* h = std::get_if<ObjectHandle>(&v.data);
            const Component* target = h ? h->component : nullptr;
            const ClassInfo* target_info = target ? target->class_info() : nullptr;
            // An empty reference passes here, since unset_references deals with those. A target
            // without class info counts as the wrong class.
            if (target && (!target_info || !target_info->is_a(f.target_class))) {
                out.push_back(field + ": " + target->game_object().path() + "#" + std::string(target->class_name()) +
                              " is not a " + f.target_class);
            }
        };
        const Value v = f.get(c);
        if (const auto* list = std::get_if<Value::List>(&v.data)) {
            for (size_t i = 0; i < list->size(); ++i) {
                check((*list)[i], f.name + "[" + std::to_string(i) + "]");
            }
        } else {
            check(v, f.name);
        }
    }
    return out;
}

bool is_reference_field(const FieldInfo& f) {
    auto reference = [](FieldKind k) {
        return k == FieldKind::ObjectRef || k == FieldKind::TransformRef || k == FieldKind::ComponentRef;
    };
    // element_kind has meaning for lists alone; on other fields it keeps its default, so the kind
    // is tested first.
    return reference(f.kind) || (f.kind == FieldKind::List && reference(f.element_kind));
}

std::vector<std::string> unset_references(const Component& c, ReferenceCheck when) {
    std::vector<std::string> out;
    const ClassInfo* info = c.class_info();
    if (!info) {
        return out;
    }
    auto unset = [](const Value& v) {
        const auto* h = std::get_if<ObjectHandle>(&v.data);
        // A value that is no handle at all counts as unset, and either pointer is enough to count
        // as set.
        return !h || (!h->object && !h->component);
    };
    for (const FieldInfo& f : info->fields) {
        // References found at start are still empty in the content, so they are skipped for that
        // check and counted once the component has started.
        const bool skipped = f.reference_rule == ReferenceRule::Optional ||
                             (f.reference_rule == ReferenceRule::FoundAtStart && when == ReferenceCheck::Content);
        if (skipped || !is_reference_field(f)) {
            continue;
        }
        Value v = f.get(c);
        if (const auto* list = std::get_if<Value::List>(&v.data)) {
            // Elements are judged one by one: a list of three with an empty second element reports
            // "Field[1]", and an empty list reports nothing.
            for (size_t i = 0; i < list->size(); ++i) {
                if (unset((*list)[i])) {
                    out.push_back(f.name + "[" + std::to_string(i) + "]");
                }
            }
        } else if (unset(v)) {
            out.push_back(f.name);
        }
    }
    return out;
}
