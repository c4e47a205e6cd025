#pragma once
#include <array>
#include <string_view>

#include <boost/preprocessor/seq/for_each.hpp>
#include <boost/preprocessor/stringize.hpp>
#include <boost/preprocessor/tuple/elem.hpp>
#include <boost/preprocessor/variadic/to_seq.hpp>

// Reference fields the content may leave empty, written after the class's
// description: ERRAND_OPTIONAL_REFERENCES(DoorFall, OpenSound) for a field that
// may stay empty (state, or a reference the design never uses), and
// ERRAND_FOUND_AT_START(SFXareaDetect, transitionasfx) for one the component
// looks up itself when it starts. Every other reference (object, transform,
// component, or each element of a list of them) is required. A derived class
// keeps its bases' marks.
template <class T>
struct OptionalReferences {
    static constexpr std::array<std::string_view, 0> names{};
};
template <class T>
struct StartReferences {
    static constexpr std::array<std::string_view, 0> names{};
};
// Sound sources the component plays itself when something happens (a door's
// creak, a flush): ERRAND_ONE_SHOT_SOUNDS(HingeDoor, OpenSound, CloseSound).
// Such a source must not also play when it is activated, or the sound is heard
// as its scene starts; --check-content warns about one that does.
template <class T>
struct OneShotSounds {
    static constexpr std::array<std::string_view, 0> names{};
};
// The class a reference to another subsystem's component must point at, for a
// field typed only as a component (Ref<AnyComponent>) because its class lives
// in a folder this one does not include:
// ERRAND_REFERENCE_CLASSES(CatchManager, (basecast, PlayerRaycastBasementMain), ...).
// The target may be that class or one derived from it; --check-content and the
// component's start refuse any other.
struct ReferenceClass {
    std::string_view field;
    std::string_view class_name;
};
template <class T>
struct ReferenceClasses {
    static constexpr std::array<ReferenceClass, 0> names{};
};
#define ERRAND_REFERENCE_NAME(r, Class, field) ((void)&Class::field, std::string_view(BOOST_PP_STRINGIZE(field))),
#define ERRAND_REFERENCE_MARK(Mark, Class, ...)                                                          \
    template <>                                                                                          \
    struct Mark<Class> {                                                                                 \
        static constexpr std::string_view names[] = {                                                    \
            BOOST_PP_SEQ_FOR_EACH(ERRAND_REFERENCE_NAME, Class, BOOST_PP_VARIADIC_TO_SEQ(__VA_ARGS__))}; \
    };
#define ERRAND_OPTIONAL_REFERENCES(Class, ...) ERRAND_REFERENCE_MARK(OptionalReferences, Class, __VA_ARGS__)
#define ERRAND_FOUND_AT_START(Class, ...) ERRAND_REFERENCE_MARK(StartReferences, Class, __VA_ARGS__)
#define ERRAND_ONE_SHOT_SOUNDS(Class, ...) ERRAND_REFERENCE_MARK(OneShotSounds, Class, __VA_ARGS__)
#define ERRAND_REFERENCE_CLASS_ENTRY(r, Class, entry)                                        \
    ReferenceClass{((void)&Class::BOOST_PP_TUPLE_ELEM(2, 0, entry),                          \
                    std::string_view(BOOST_PP_STRINGIZE(BOOST_PP_TUPLE_ELEM(2, 0, entry)))), \
                    std::string_view(BOOST_PP_STRINGIZE(BOOST_PP_TUPLE_ELEM(2, 1, entry)))},
#define ERRAND_REFERENCE_CLASSES(Class, ...)                                                                    \
    template <>                                                                                                 \
    struct ReferenceClasses<Class> {                                                                            \
        static constexpr ReferenceClass names[] = {                                                             \
            BOOST_PP_SEQ_FOR_EACH(ERRAND_REFERENCE_CLASS_ENTRY, Class, BOOST_PP_VARIADIC_TO_SEQ(__VA_ARGS__))}; \
    };
