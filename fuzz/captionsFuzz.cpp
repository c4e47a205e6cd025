// The captions file is content: any bytes caption what they can and name
// each faulty entry; what is kept is a text with a priority in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Audio::Captions captions;
    for (const std::string& e : Audio::parse_captions(text, "captions.json", captions)) {
        if (e.empty()) {
            __builtin_trap();
        }
    }
    for (const auto& [clip, caption] : captions) {
        if (caption.text.empty() || caption.priority < -1000 || caption.priority > 1000) {
            __builtin_trap();
        }
    }
    return 0;
}
