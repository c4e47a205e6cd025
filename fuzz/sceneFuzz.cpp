// Scene files are outside input: any bytes must give a scene or messages, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
// The test component with one field of every kind the format reads.
#include "support/Probe.h"

namespace {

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
