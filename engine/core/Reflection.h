#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <boost/describe.hpp>
#include <boost/mp11.hpp>

#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/core/Value.h"

// A named asset (clip, sprite, material) a field points at. The module that
// owns the asset type resolves the name when it first needs the data.
template <class T>
struct Asset {
    using element_type = T;
    std::string name;
    mutable std::shared_ptr<T> loaded;

    bool empty() const { return name.empty(); }
    friend bool operator==(const Asset& a, const Asset& b) { return a.name == b.name; }
};
// Each asset type names itself: template <> struct AssetTypeName<AudioClip> { ... "AudioClip" }.
template <class T>
struct AssetTypeName;

enum class ReferenceRule { Required, FoundAtStart, Optional };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Float;
    // For lists, the kind of each element.
    FieldKind element_kind = FieldKind::Float;
    // For component references: the class the target must be; for assets: the asset type.
    std::type_index target_type = typeid(void);
    std::string asset_type;
    // For enums: the names in order of value.
    std::vector<std::string> enum_names;
    // For references: whether it must be set (ERRAND_OPTIONAL_REFERENCES,
    // ERRAND_FOUND_AT_START).
    ReferenceRule reference_rule = ReferenceRule::Required;
    // A sound source the component plays on demand (ERRAND_ONE_SHOT_SOUNDS).
    bool one_shot_sound = false;
    // For a reference typed only as a component: the class its target must be
    // (ERRAND_REFERENCE_CLASSES); empty when any will do.
    std::string target_class;
    std::function<Value(const Component&)> get;
    // Returns an empty string on success, else what was wrong.
    std::function<std::string(Component&, const Value&)> set;
};

struct MethodInfo {
    std::string name;
    int arity = 0;
    FieldKind arg_kind = FieldKind::Float;
    std::function<void(Component&, const Value*)> invoke;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // The described bases, all the way up.
    std::vector<std::type_index> bases;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    // Whether this class is the named one or derives from it.
    bool is_a(std::string_view class_name) const;
};

// Every component class by name: created by the scene loader, read and written
// by the script driver, its methods called by buttons and delayed calls.
class ClassRegistry {
public:
    static ClassRegistry& instance();

    template <class T>
    const ClassInfo& add(std::string name);

    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    // The registered class of a live component (its most derived registered type).
    const ClassInfo* of(const Component& c) const { return find(std::type_index(typeid(c))); }
    std::vector<const ClassInfo*> all() const;
    // The name of a type for messages, registered or not.
    std::string name_of(std::type_index type) const;

    // Creates a component by class name, attached to the object (hooks run as
    // for any added component). Null when the class is unknown.
    Component* create_on(GameObject& object, std::string_view class_name) const;

private:
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> by_name_;
    std::map<std::type_index, ClassInfo*> by_type_;
};

// A field that holds references to objects or components (or a list of them).
bool is_reference_field(const FieldInfo& f);
// The required references of a component that are unset, by field name (an
// element of a list as "Field[2]"). For the content, the references found at
// start are left out; once the component has started they count. A component
// started with one unset says so once, and --check-content reports the content's.
enum class ReferenceCheck { Content, Started };
std::vector<std::string> unset_references(const Component& c, ReferenceCheck when);

// The references that point at a component of another class than their field
// names (ERRAND_REFERENCE_CLASSES), one line each: "Field: X#Class is not a Y".
// A named class that is not registered is a fault as well.
std::vector<std::string> wrong_class_references(const Component& c);

// Reads and writes a field by name, with the registry's type checks.
std::string set_field(Component& c, std::string_view field, const Value& v);
std::optional<Value> get_field(const Component& c, std::string_view field, std::string* err = nullptr);
// Calls f(field, name) for every asset the component names, in its single
// asset fields and its lists of assets; empty names are left out.
void for_each_asset(const Component& c, const std::function<void(const FieldInfo&, const std::string&)>& f);
// Calls a method by name with no argument or one.
bool call_method(Component& c, std::string_view method, const Value* arg = nullptr, std::string* err = nullptr);

// How one C++ field type maps to a Value.
template <class T, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static Value to_value(bool v) { return v; }
    static std::string from_value(const Value& v, bool& out) {
        if (auto* b = std::get_if<bool>(&v.data)) {
            out = *b;
            return {};
        }
        return "expected true or false";
    }
};

template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static Value to_value(int v) { return v; }
    static std::string from_value(const Value& v, int& out) {
        // Out of range is refused rather than wrapped: 20000000000 must not become a negative stage.
        constexpr double lo = std::numeric_limits<int>::min();
        constexpr double hi = std::numeric_limits<int>::max();
        if (auto* i = std::get_if<long long>(&v.data)) {
            if (double(*i) < lo || double(*i) > hi) {
                return "expected a whole number from -2147483648 to 2147483647";
            }
            out = int(*i);
            return {};
        }
        if (auto* d = std::get_if<double>(&v.data); d && *d == std::floor(*d)) {
            if (!(*d >= lo && *d <= hi)) {
                return "expected a whole number from -2147483648 to 2147483647";
            }
            out = int(*d);
            return {};
        }
        return "expected a whole number";
    }
};

template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static Value to_value(float v) { return v; }
    static std::string from_value(const Value& v, float& out) {
        if (std::holds_alternative<bool>(v.data)) {
            return "expected a number";
        }
        if (auto n = v.number()) {
            if (!std::isfinite(*n) || std::abs(*n) > double(std::numeric_limits<float>::max())) {
                return "expected a finite number";
            }
            out = float(*n);
            return {};
        }
        return "expected a number";
    }
};

template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static Value to_value(const std::string& v) { return v; }
    static std::string from_value(const Value& v, std::string& out) {
        if (auto* s = std::get_if<std::string>(&v.data)) {
            out = *s;
            return {};
        }
        return "expected a string";
    }
};

template <class V, FieldKind K>
struct VectorFieldTraits {
    static constexpr FieldKind kind = K;
    static Value to_value(const V& v) { return v; }
    static std::string from_value(const Value& v, V& out) {
        if (auto* p = std::get_if<V>(&v.data)) {
            out = *p;
            return {};
        }
        return std::string("expected a ") + to_string(K);
    }
};
template <>
struct FieldTraits<vec2> : VectorFieldTraits<vec2, FieldKind::Vec2> {};
template <>
struct FieldTraits<vec3> : VectorFieldTraits<vec3, FieldKind::Vec3> {};
template <>
struct FieldTraits<vec4> : VectorFieldTraits<vec4, FieldKind::Vec4> {};

template <>
struct FieldTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static Value to_value(const Color& c) { return c.rgba(); }
    static std::string from_value(const Value& v, Color& out) {
        if (auto* p = std::get_if<vec4>(&v.data)) {
            out = {p->x, p->y, p->z, p->w};
            return {};
        }
        if (auto* p = std::get_if<vec3>(&v.data)) {
            out = {p->x, p->y, p->z, 1};
            return {};
        }
        return "expected a colour";
    }
};

template <>
struct FieldTraits<LayerMask> {
    static constexpr FieldKind kind = FieldKind::Mask;
    static Value to_value(const LayerMask& m) { return (long long)m.bits; }
    static std::string from_value(const Value& v, LayerMask& out);
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E> && boost::describe::has_describe_enumerators<E>::value>> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto D) { out.push_back(D.name); });
        return out;
    }
    static Value to_value(E e) {
        std::string name;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto D) {
            if (D.value == e) {
                name = D.name;
            }
        });
        return name;
    }
    static std::string from_value(const Value& v, E& out) {
        auto* s = std::get_if<std::string>(&v.data);
        if (!s) {
            return "expected one of the names of the enumeration";
        }
        bool found = false;
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto D) {
            if (*s == D.name) {
                out = D.value;
                found = true;
            }
        });
        if (found) {
            return {};
        }
        std::string all;
        for (const auto& n : names()) {
            all += (all.empty() ? "" : ", ") + n;
        }
        return "unknown value '" + *s + "' (expected " + all + ")";
    }
};

namespace errand_detail {
std::string describe_handle_mismatch(const Value& v, const std::string& wanted);
}

template <>
struct FieldTraits<Ref<GameObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static Value to_value(const Ref<GameObject>& r) { return ObjectHandle{r.get(), nullptr}; }
    static std::string from_value(const Value& v, Ref<GameObject>& out);
};

template <>
struct FieldTraits<Ref<Transform>> {
    static constexpr FieldKind kind = FieldKind::TransformRef;
    static Value to_value(const Ref<Transform>& r) { return ObjectHandle{r ? &r->game_object() : nullptr, nullptr}; }
    static std::string from_value(const Value& v, Ref<Transform>& out);
};

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static Value to_value(const Ref<C>& r) {
        C* c = r.get();
        return ObjectHandle{c ? &c->game_object() : nullptr, c};
    }
    static std::string from_value(const Value& v, Ref<C>& out) {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        auto* h = std::get_if<ObjectHandle>(&v.data);
        if (!h) {
            return "expected a reference";
        }
        if (!h->object && !h->component) {
            out.reset();
            return {};
        }
        C* target = h->component ? dynamic_cast<C*>(h->component) : h->object->template get_component<C>();
        if (!target) {
            return errand_detail::describe_handle_mismatch(v, ClassRegistry::instance().name_of(typeid(C)));
        }
        out.reset(target);
        return {};
    }
};

template <class T>
struct FieldTraits<Asset<T>> {
    static constexpr FieldKind kind = FieldKind::Asset;
    static Value to_value(const Asset<T>& a) { return a.name; }
    static std::string from_value(const Value& v, Asset<T>& out) {
        if (v.is_null()) {
            out = {};
            return {};
        }
        if (auto* s = std::get_if<std::string>(&v.data)) {
            if (out.name != *s) {
                out.name = *s;
                out.loaded.reset();
            }
            return {};
        }
        return "expected an asset name";
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr FieldKind kind = FieldKind::List;
    static Value to_value(const std::vector<E>& list) {
        Value::List out;
        out.reserve(list.size());
        for (const auto& e : list) {
            out.push_back(FieldTraits<E>::to_value(e));
        }
        return out;
    }
    static std::string from_value(const Value& v, std::vector<E>& out) {
        auto* l = std::get_if<Value::List>(&v.data);
        if (!l) {
            return "expected a list";
        }
        std::vector<E> result(l->size());
        for (size_t i = 0; i < l->size(); ++i) {
            std::string err = FieldTraits<E>::from_value((*l)[i], result[i]);
            if (!err.empty()) {
                return "element " + std::to_string(i) + ": " + err;
            }
        }
        out = std::move(result);
        return {};
    }
};

// A method of a component bound in content (a button's click handler): in a
// scene file {"target": "Path/To/Object#Class", "method": "Name"}. As a Value
// it is a list of two: the component handle and the method name.
struct MethodBinding {
    Ref<Component> target;
    std::string method;

    // Calls the method; false (and an error line) when the target is gone.
    bool invoke() const;
};

template <>
struct FieldTraits<MethodBinding> {
    static constexpr FieldKind kind = FieldKind::Binding;
    static Value to_value(const MethodBinding& b);
    static std::string from_value(const Value& v, MethodBinding& out);
};

template <class T, class = void>
struct is_reflectable_field : std::false_type {};
template <class T>
struct is_reflectable_field<T, std::void_t<decltype(FieldTraits<T>::kind)>> : std::true_type {};

namespace errand_detail {

template <class F>
void fill_kind_details(FieldInfo& info) {
    info.kind = FieldTraits<F>::kind;
    if constexpr (FieldTraits<F>::kind == FieldKind::List) {
        using E = typename F::value_type;
        info.element_kind = FieldTraits<E>::kind;
        FieldInfo inner;
        fill_kind_details<E>(inner);
        info.target_type = inner.target_type;
        info.asset_type = inner.asset_type;
        info.enum_names = inner.enum_names;
    } else if constexpr (FieldTraits<F>::kind == FieldKind::ComponentRef) {
        info.target_type = std::type_index(typeid(typename std::remove_pointer_t<decltype(F().get())>));
    } else if constexpr (FieldTraits<F>::kind == FieldKind::Asset) {
        info.asset_type = AssetTypeName<typename F::element_type>::value;
    } else if constexpr (FieldTraits<F>::kind == FieldKind::Enum) {
        info.enum_names = FieldTraits<F>::names();
    }
}

template <class T>
void collect_bases(std::vector<std::type_index>& out) {
    if constexpr (boost::describe::has_describe_bases<T>::value) {
        boost::mp11::mp_for_each<boost::describe::describe_bases<T, boost::describe::mod_any_access>>([&](auto B) {
            using Base = typename decltype(B)::type;
            out.emplace_back(typeid(Base));
            collect_bases<Base>(out);
        });
    }
}

template <class T>
void collect_reference_classes(std::vector<ReferenceClass>& out) {
    for (const ReferenceClass& r : ReferenceClasses<T>::names) {
        out.push_back(r);
    }
    if constexpr (boost::describe::has_describe_bases<T>::value) {
        boost::mp11::mp_for_each<boost::describe::describe_bases<T, boost::describe::mod_any_access>>(
            [&](auto B) { collect_reference_classes<typename decltype(B)::type>(out); });
    }
}

// The fields T and its described bases mark with Mark.
template <template <class> class Mark, class T>
void collect_marked(std::vector<std::string_view>& out) {
    for (std::string_view n : Mark<T>::names) {
        out.push_back(n);
    }
    if constexpr (boost::describe::has_describe_bases<T>::value) {
        boost::mp11::mp_for_each<boost::describe::describe_bases<T, boost::describe::mod_any_access>>(
            [&](auto B) { collect_marked<Mark, typename decltype(B)::type>(out); });
    }
}

template <class A>
constexpr bool supported_arg =
    std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float> || std::is_same_v<A, std::string>;

template <class T, class R, class C>
void add_method(ClassInfo& info, const char* name, R (C::*fn)()) {
    info.methods.push_back({name, 0, FieldKind::Float, [fn](Component& c, const Value*) {
                                if constexpr (std::is_same_v<R, Sequence>) {
                                    // A sequence called by name runs as one of the component's.
                                    c.start_sequence((static_cast<T&>(c).*fn)());
                                } else {
                                    (static_cast<T&>(c).*fn)();
                                }
                            }});
}

template <class T, class R, class C, class A>
void add_method(ClassInfo& info, const char* name, R (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    if constexpr (supported_arg<Arg>) {
        info.methods.push_back({name, 1, FieldTraits<Arg>::kind, [fn](Component& c, const Value* v) {
                                    Arg arg{};
                                    if (v) {
                                        FieldTraits<Arg>::from_value(*v, arg);
                                    }
                                    (static_cast<T&>(c).*fn)(arg);
                                }});
    }
}

template <class T, class Fn>
void add_method(ClassInfo&, const char*, Fn) {
    // Other signatures are not callable by name.
}

}  // namespace errand_detail

template <class T>
const ClassInfo& ClassRegistry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->create = [] { return std::make_unique<T>(); };

    using namespace boost::describe;
    boost::mp11::mp_for_each<describe_members<T, mod_public | mod_inherited>>([&](auto D) {
        using F = std::remove_cvref_t<decltype(std::declval<T&>().*D.pointer)>;
        if constexpr (is_reflectable_field<F>::value) {
            FieldInfo f;
            f.name = D.name;
            errand_detail::fill_kind_details<F>(f);
            auto ptr = D.pointer;
            f.get = [ptr](const Component& c) { return FieldTraits<F>::to_value(static_cast<const T&>(c).*ptr); };
            f.set = [ptr](Component& c, const Value& v) {
                return FieldTraits<F>::from_value(v, static_cast<T&>(c).*ptr);
            };
            info->fields.push_back(std::move(f));
        } else {
            static_assert(is_reflectable_field<F>::value, "this field type cannot be reflected");
        }
    });
    boost::mp11::mp_for_each<describe_members<T, mod_public | mod_inherited | mod_function>>(
        [&](auto D) { errand_detail::add_method<T>(*info, D.name, D.pointer); });

    // Every component has "enabled"; it goes through set_enabled for the hooks.
    FieldInfo enabled;
    enabled.name = "enabled";
    enabled.kind = FieldKind::Bool;
    enabled.get = [](const Component& c) { return Value(c.enabled()); };
    enabled.set = [](Component& c, const Value& v) {
        bool b = true;
        std::string err = FieldTraits<bool>::from_value(v, b);
        if (err.empty()) {
            c.set_enabled(b);
        }
        return err;
    };
    info->fields.push_back(std::move(enabled));

    std::vector<std::string_view> optional;
    std::vector<std::string_view> at_start;
    errand_detail::collect_marked<OptionalReferences, T>(optional);
    errand_detail::collect_marked<StartReferences, T>(at_start);
    std::vector<std::string_view> one_shot;
    errand_detail::collect_marked<OneShotSounds, T>(one_shot);
    std::vector<ReferenceClass> classes;
    errand_detail::collect_reference_classes<T>(classes);
    errand_detail::collect_bases<T>(info->bases);
    for (FieldInfo& f : info->fields) {
        f.one_shot_sound = std::find(one_shot.begin(), one_shot.end(), f.name) != one_shot.end();
        for (const ReferenceClass& r : classes) {
            if (r.field == f.name) {
                f.target_class = r.class_name;
            }
        }
        if (std::find(optional.begin(), optional.end(), f.name) != optional.end()) {
            f.reference_rule = ReferenceRule::Optional;
        } else if (std::find(at_start.begin(), at_start.end(), f.name) != at_start.end()) {
            f.reference_rule = ReferenceRule::FoundAtStart;
        }
    }

    ClassInfo* raw = info.get();
    by_type_[raw->type] = raw;
    by_name_[name] = std::move(info);
    return *raw;
}

// Registers a component class under its own name; put it in the class's .cpp,
// at the start of a line: the build lists these lines and calls each one from
// its library's registration function (register_engine_components() and
// register_game_components()), so a class is known only once that has run.
#define ERRAND_REGISTER_COMPONENT(Class)              \
    void errand_register_##Class();                   \
    void errand_register_##Class() {                  \
        ClassRegistry::instance().add<Class>(#Class); \
    }

// For a class of a test or tool binary, linked directly rather than from a
// library: registers it as the program starts (it may sit in an unnamed namespace).
#define ERRAND_REGISTER_LOCAL_COMPONENT(Class)                                                                    \
    namespace {                                                                                                   \
    [[maybe_unused]] const bool errand_registered_##Class = (ClassRegistry::instance().add<Class>(#Class), true); \
    }

// The engine's own components (meshes, colliders, UI ...); install_engine_systems calls it.
void register_engine_components();
