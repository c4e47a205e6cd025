/*
 * Tests access to components by name: reading and writing fields, calling methods, creating a
 * component from its class name, parsing text into values, and reporting references left unset.
 * The describe macros list the members that can be reached this way. Values pass through set_field
 * and get_field, where an empty message means success. Wired and WiredMore provide references that
 * are required, optional or filled in by on_start, and the last test checks them first as content
 * and then while the world runs.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace {

enum class Mode { Walk, Run };
BOOST_DESCRIBE_ENUM(Mode, Walk, Run)

class Sample : public Component {
public:
    bool flag = false;
    // The test of failed writes relies on this 3 to see that the field was left alone.
    int count = 3;
    float speed = 1.5f;
    std::string label = "door";
    vec3 offset{0, 1, 0};
    Color tint{1, 0, 0, 1};
    LayerMask mask = LayerMask::everything();
    Mode mode = Mode::Walk;
    Ref<GameObject> target;
    Ref<Transform> anchor;
    Ref<Sample> peer;
    std::vector<float> steps;
    // Raised by Press(), which makes a call by name visible.
    int calls = 0;
    std::string last_arg;

    void Press() { ++calls; }
    void Say(std::string s) { last_arg = s; }
};
BOOST_DESCRIBE_STRUCT(Sample, (Component),
                      (flag, count, speed, label, offset, tint, mask, mode, target, anchor, peer, steps, calls,
                       last_arg, Press, Say))
ERRAND_REGISTER_LOCAL_COMPONENT(Sample)

TEST(ReflectionTest, FieldsRoundTripThroughValues) {
    World world;
    Scene& scene = world.create_scene("Test");
    GameObject& o = scene.create_object("O");
    GameObject& other = scene.create_object("Other");
    Sample& s = o.add_component<Sample>();
    Sample& t = other.add_component<Sample>();

    struct Case {
        const char* field;
        Value value;
    };
    // A value need not have the field's own type: a double goes into the float speed, a vec4 into
    // the Color tint, and the text "Run" into the enum mode.
    std::vector<Case> cases = {
        {"flag", Value(true)},
        {"count", Value(7)},
        {"speed", Value(2.25)},
        {"label", Value("Staff Key")},
        {"offset", Value(vec3(1, 2, 3))},
        {"tint", Value(vec4(0, 0.5f, 1, 1))},
        {"mode", Value("Run")},
        {"steps", Value(Value::List{Value(1.0), Value(2.5)})},
        {"target", Value(ObjectHandle{&other, nullptr})},
        {"peer", Value(ObjectHandle{&other, &t})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set_field(s, c.field, c.value), "") << c.field;
        auto back = get_field(s, c.field);
        ASSERT_TRUE(back) << c.field;
        // Reading gives back the form that was written, so mode returns as its name and not as a
        // number.
        EXPECT_TRUE(values_equal(*back, c.value, 1e-6)) << c.field << ": " << back->to_string();
    }
    // A round trip alone would also pass if writing and reading shared the same mistake, so some
    // fields are looked at directly.
    EXPECT_EQ(s.target.get(), &other);
    EXPECT_EQ(s.peer.get(), &t);
    EXPECT_EQ(s.mode, Mode::Run);
    EXPECT_EQ(s.label, "Staff Key");

    // An object given for a component field means that object's component.
    EXPECT_EQ(set_field(s, "peer", Value(ObjectHandle{&o, nullptr})), "");
    EXPECT_EQ(s.peer.get(), &s);
    EXPECT_EQ(set_field(s, "anchor", Value(ObjectHandle{&other, nullptr})), "");
    EXPECT_EQ(s.anchor.get(), &other.transform());
}

TEST(ReflectionTest, ErrorsNameClassAndField) {
    World world;
    Scene& scene = world.create_scene("Test");
    // Has no Sample component, which makes it an unfit target for the peer field.
    GameObject& bare = scene.create_object("Bare");
    Sample& s = scene.create_object("O").add_component<Sample>();

    struct Case {
        const char* field;
        Value value;
        const char* message;
    };
    // Values that would need a lossy or loose conversion are refused: 2.5 is not cut to 2 for
    // count, and true is not taken as 1 for speed.
    std::vector<Case> cases = {
        {"nope", Value(1), "unknown field Sample.nope"},
        {"count", Value("three"), "Sample.count: expected a whole number"},
        {"count", Value(2.5), "Sample.count: expected a whole number"},
        {"flag", Value(1.0), "Sample.flag: expected true or false"},
        {"speed", Value(true), "Sample.speed: expected a number"},
        {"mode", Value("Fly"), "Sample.mode: unknown value 'Fly' (expected Walk, Run)"},
        {"peer", Value(ObjectHandle{&bare, nullptr}), "Sample.peer: 'Bare' is not a Sample"},
        {"offset", Value(vec2(1, 2)), "Sample.offset: expected a vec3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set_field(s, c.field, c.value), c.message);
    }
    EXPECT_EQ(s.count, 3);  // Failed writes change nothing.
}

TEST(ReflectionTest, MethodsByNameAndRegistryCreation) {
    World world;
    Scene& scene = world.create_scene("Test");
    GameObject& o = scene.create_object("O");
    scene.wake();
    // The new component comes back as a plain Component pointer, and the calls by name below work
    // on it without knowing its class.
    Component* c = ClassRegistry::instance().create_on(o, "Sample");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->class_name(), "Sample");
    EXPECT_TRUE(call_method(*c, "Press"));
    Value arg("hello");
    // The argument travels as a pointer to a Value. Press takes none, so its call leaves the
    // pointer out.
    EXPECT_TRUE(call_method(*c, "Say", &arg));
    // Valid because the registry was asked for a Sample. The cast gives access to the fields that
    // the calls changed.
    auto& s = static_cast<Sample&>(*c);
    EXPECT_EQ(s.calls, 1);
    EXPECT_EQ(s.last_arg, "hello");
    std::string err;
    EXPECT_FALSE(call_method(*c, "Jump", nullptr, &err));
    EXPECT_EQ(err, "unknown method Sample.Jump");
    // An unknown class gives null, so a caller has to check the result before using it.
    EXPECT_EQ(ClassRegistry::instance().create_on(o, "NoSuchClass"), nullptr);

    MethodBinding binding;
    // A binding is given as a list of target and method name. The name is checked here already,
    // which is why "Nope" below fails with a message before any invoke().
    EXPECT_EQ(FieldTraits<MethodBinding>::from_value(Value::List{ObjectHandle{&o, c}, Value("Press")}, binding), "");
    EXPECT_TRUE(binding.invoke());
    // One call came through call_method above, the second through the binding.
    EXPECT_EQ(s.calls, 2);
    EXPECT_EQ(FieldTraits<MethodBinding>::from_value(Value::List{ObjectHandle{&o, c}, Value("Nope")}, binding),
              "unknown method Sample.Nope");
}

TEST(ReflectionTest, TextParsingForScripts) {
    std::string err;
    struct Case {
        const char* text;
        FieldKind kind;
        Value expected;
    };
    // The kind decides how a text is read. For a string the outer quotes are removed, while the
    // brackets and spaces inside them stay.
    std::vector<Case> ok = {
        {"true", FieldKind::Bool, Value(true)},
        {"12", FieldKind::Int, Value(12)},
        {"0.25", FieldKind::Float, Value(0.25)},
        {"\"[ Open Door ]\"", FieldKind::String, Value("[ Open Door ]")},
        {"1,2,3", FieldKind::Vec3, Value(vec3(1, 2, 3))},
    };
    for (const auto& c : ok) {
        auto v = parse_value_text(c.text, c.kind, err);
        ASSERT_TRUE(v) << c.text << ": " << err;
        EXPECT_TRUE(values_equal(*v, c.expected, 1e-9)) << c.text;
    }
    // A text that does not fit its kind gives no value: a fraction for Int, two numbers for Vec3,
    // or "yes" where true or false is meant.
    EXPECT_FALSE(parse_value_text("1.5", FieldKind::Int, err));
    EXPECT_FALSE(parse_value_text("1,2", FieldKind::Vec3, err));
    EXPECT_FALSE(parse_value_text("yes", FieldKind::Bool, err));
    // The last argument is the allowed difference: 0.004 lies within 0.01, 0.02 does not.
    EXPECT_TRUE(values_equal(Value(1.004), Value(1.0), 0.01));
    EXPECT_FALSE(values_equal(Value(1.02), Value(1.0), 0.01));
}

}  // namespace

namespace {

// References of each kind: required, optional, looked up at start, a list.
class Wired : public Component {
public:
    Ref<GameObject> door;
    Ref<Transform> hinge;
    Ref<Wired> partner;
    Ref<GameObject> carried;
    Ref<Transform> found;
    std::vector<Ref<GameObject>> lamps;
    // Switched off, it leaves found empty after on_start, like a lookup without a result.
    bool look_up = true;

protected:
    void on_start() override {
        if (look_up) {
            found = &transform();
        }
    }
};
BOOST_DESCRIBE_STRUCT(Wired, (Component), (door, hinge, partner, carried, found, lamps, look_up))

// A derived class keeps its base's marks.
class WiredMore : public Wired {
public:
    // Bears no mark, so it is required like the unmarked references of the base.
    Ref<GameObject> extra;
};
BOOST_DESCRIBE_STRUCT(WiredMore, (Wired), (extra))

}  // namespace

// Takes carried out of the check both in the content and at start. The mark for found holds for
// the content only, since on_start is expected to fill it.
ERRAND_OPTIONAL_REFERENCES(Wired, carried)
ERRAND_FOUND_AT_START(Wired, found)

namespace {

ERRAND_REGISTER_LOCAL_COMPONENT(Wired)
ERRAND_REGISTER_LOCAL_COMPONENT(WiredMore)

TEST(ReflectionTest, UnsetRequiredReferencesAreNamedOnceWhenTheComponentStarts) {
    World world;
    Scene& scene = world.create_scene("Test");
    GameObject& root = scene.create_object("Rig");
    GameObject& o = scene.create_object("Door", &root);
    Wired& w = o.add_component<Wired>();
    w.hinge = &o.transform();
    // An empty entry in a list is reported by its index, so the second lamp appears as lamps[1].
    w.lamps = {Ref<GameObject>(&root), Ref<GameObject>()};
    GameObject& p = scene.create_object("Other");
    WiredMore& more = p.add_component<WiredMore>();
    // Everything required is set on this component, so found is the one reference it will lack
    // once started.
    more.look_up = false;
    more.door = &o;
    more.hinge = &o.transform();
    more.partner = &w;
    more.extra = &root;

    // The content may leave the optional and the looked-up ones empty.
    EXPECT_EQ(unset_references(w, ReferenceCheck::Content), (std::vector<std::string>{"door", "partner", "lamps[1]"}));
    // The empty found is not held against it yet, because its on_start has not run.
    EXPECT_TRUE(unset_references(more, ReferenceCheck::Content).empty());

    LogCapture log;
    scene.wake();
    world.step(1.0f / 60);
    // A second step shows that the warnings are not repeated each frame.
    world.step(1.0f / 60);
    // One warning per component, however many references it lacks: w is missing three and more is
    // missing one, which makes two.
    EXPECT_EQ(log.count_level(LogLevel::Warning), 2u);
    // The text begins with the object's path and its class name. Here found is absent from the
    // list because on_start has set it, so the check comes after that hook.
    EXPECT_EQ(log.count("Rig/Door#Wired: required reference not set: door, partner, lamps[1]"), 1u);
    // Its own lookup found nothing: now it counts.
    EXPECT_EQ(log.count("Other#WiredMore: required reference not set: found"), 1u);
}

}  // namespace
