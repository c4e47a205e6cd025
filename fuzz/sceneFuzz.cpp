// Scene files are outside input: any bytes must give a scene or messages, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"

namespace {

enum class FuzzMode { Off, On };
BOOST_DESCRIBE_ENUM(FuzzMode, Off, On)

// One field of every kind the format reads.
class FuzzProbe : public Component {
public:
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    vec2 v2{0.0f};
    vec3 v3{0.0f};
    vec4 v4{0.0f};
    Color c;
    LayerMask m;
    FuzzMode e = FuzzMode::Off;
    Ref<GameObject> o;
    Ref<Transform> t;
    Ref<FuzzProbe> p;
    Ref<Component> any;
    MethodBinding on;
    std::vector<Ref<GameObject>> list;
    std::vector<float> numbers;

    void Go() {}
};
BOOST_DESCRIBE_STRUCT(FuzzProbe, (Component), (b, i, f, s, v2, v3, v4, c, m, e, o, t, p, any, on, list, numbers, Go))
ERRAND_REGISTER_COMPONENT(FuzzProbe)

// Small enough that every input runs in milliseconds under the sanitizers.
constexpr size_t kFuzzMaxObjects = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    auto desc =
        SceneFile::parse(text, "fuzz.scene.json", std::string(ERRAND_FUZZ_DIR) + "/prefabs", errors, kFuzzMaxObjects);
    if (desc) {
        auto scene = SceneFile::build(*desc, *world, -1, errors);
        if (!scene && errors.empty()) {
            __builtin_trap();  // A failed build must say why.
        }
    } else if (errors.empty()) {
        __builtin_trap();
    }
    return 0;
}
