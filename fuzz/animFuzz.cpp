// Animation clips and controllers are outside input: any bytes give a clip (or
// controller) or a message, never a crash. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/anim/AnimationClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string err;
    if (data[0] & 1) {
        if (!AnimatorController::parse(text, "fuzz.controller.json", err) && err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    auto clip = AnimationClip::parse(text, "fuzz.anim.json", err);
    if (!clip) {
        if (err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    // Sampling walks the keys the reader sorted.
    for (const auto& track : clip->tracks) {
        for (float t : {-1.0f, 0.0f, clip->length * 0.5f, clip->length, clip->length + 1}) {
            (void)track.sample(t);
        }
    }
    return 0;
}
