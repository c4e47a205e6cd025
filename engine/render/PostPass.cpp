/*
 * Looks up shader parameters by name, handing back the fallback when none was set.
 */
#include "engine/render/PostPass.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(PostPass)

float PostPass::get_float(std::string_view name, float fallback) const {
    // The map's std::less<> lets a string_view search without building a string.
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

int PostPass::get_int(std::string_view name, int fallback) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? fallback : it->second;
}
