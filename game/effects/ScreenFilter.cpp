#include "game/effects/ScreenFilter.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/effects/ScreenEffects.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(ScreenFilter)

namespace {

int stored_filter(const World& world) {
    const auto* prefs = world.system<Preferences>();
    return prefs ? int(setting(*prefs, prefs_keys::ScreenFilter)) : 0;
}

}  // namespace

void ScreenFilter::on_start() {
    apply(stored_filter(world()));
}

void ScreenFilter::on_frame() {
    if (const int filter = stored_filter(world()); filter != Current) {
        apply(filter);
    }
}

void ScreenFilter::apply(int filter) {
    Current = filter;
    const bool none = filter < 1 || filter > int(prefs_keys::kScreenFilters.size());
    const std::string_view chosen = none ? std::string_view() : prefs_keys::kScreenFilters[size_t(filter - 1)].effect;
    // Its own are the first effect of each kind after it; one a scene adds
    // to the camera (a second of a kind) is the scene's to switch.
    bool after_self = false;
    std::vector<std::string_view> seen;
    for (const auto& c : game_object().components()) {
        after_self = after_self || c.get() == this;
        auto* effect = after_self ? dynamic_cast<ScreenEffect*>(c.get()) : nullptr;
        if (!effect || std::find(seen.begin(), seen.end(), c->class_name()) != seen.end()) {
            continue;
        }
        seen.push_back(c->class_name());
        effect->on = !none && c->class_name() == chosen;
    }
}
