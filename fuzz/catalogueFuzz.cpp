// The scene catalogue and the layer table are outside input: any bytes are
// read or refused with a message. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/Content.h"
#include "engine/scene/SceneCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string err;
    bool ok = false;
    if (data[0] & 1) {
        ok = Content::parse_layers(text, "layers.json", err);
    } else {
        SceneCatalogue catalogue;
        ok = catalogue.parse(text, "catalogue.json", err);
        for (size_t i = 0; ok && i < catalogue.size(); ++i) {
            if (catalogue.index_of(catalogue.name_of(int(i))) != int(i)) {
                __builtin_trap();  // Names are unique, so each finds itself.
            }
        }
    }
    if (!ok && err.empty()) {
        __builtin_trap();
    }
    return 0;
}
