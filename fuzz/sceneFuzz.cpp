// Scene files are outside input: any bytes must give a scene or messages, never
// a crash. What builds is woken with the game's components and stepped, so the
// physics, UI and game code see the fields the file set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "engine/scene/SceneFile.h"
// The test component with one field of every kind the format reads.
#include "support/Probe.h"

namespace {

// Small enough that every input runs in milliseconds under the sanitizers.
constexpr size_t kFuzzMaxObjects = 2000;
constexpr int kFuzzFrames = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = fuzz_world();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    auto desc =
        SceneFile::parse(text, "fuzz.scene.json", std::string(ERRAND_FUZZ_DIR) + "/prefabs", errors, kFuzzMaxObjects);
    if (!desc) {
        if (errors.empty()) {
            __builtin_trap();  // A refused file must say why.
        }
        return 0;
    }
    auto built = SceneFile::build(*desc, world, -1, errors);
    if (!built) {
        if (errors.empty()) {
            __builtin_trap();  // A failed build must say why.
        }
        return 0;
    }
    Scene& scene = world.add_scene(std::move(built));
    world.set_active_scene(&scene);
    scene.wake();
    for (int i = 0; i < kFuzzFrames && !world.quit_requested(); ++i) {
        world.step(1.0f / 60.0f);
    }
    world.unload_scene(scene);
    world.step(1.0f / 60.0f);
    return 0;
}
