/*
 * Keeps the screen effect on this object in step with the stored filter setting. on_start applies
 * it once, and on_frame polls it and calls apply again when it differs from Current. apply
 * switches off what it added before, then reuses or creates the effect named in the filter table.
 */
#include "game/effects/ScreenFilter.h"

#include <string_view>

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
    // Filters count from 1, so 1 picks table entry 0; 0, a negative number or one past the table's
    // size means none.
    const bool none = filter < 1 || filter > int(prefs_keys::kScreenFilters.size());
    const std::string_view chosen = none ? std::string_view() : prefs_keys::kScreenFilters[size_t(filter - 1)].effect;
    ScreenEffect* shown = nullptr;
    for (const Ref<Component>& c : added_) {
        if (auto* effect = dynamic_cast<ScreenEffect*>(c.get())) {
            effect->on = false;
            if (c->class_name() == chosen) {
                shown = effect;
            }
        }
    }
    if (!none && !shown) {
        shown = dynamic_cast<ScreenEffect*>(ClassRegistry::instance().create_on(game_object(), chosen));
        if (shown) {
            added_.emplace_back(shown);
        }
    }
    if (shown) {
        shown->on = true;
    }
}
