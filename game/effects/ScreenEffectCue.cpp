/*
 * Decides each frame whether one screen effect on the same object is on, from an object's
 * visibility, a named flag and the player's setting. A bad flag name is logged at start and stops
 * nothing.
 */
#include "game/effects/ScreenEffectCue.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/effects/ScreenEffects.h"
#include "game/flow/PrefsKeys.h"
#include "game/interaction/CallByName.h"

ERRAND_REGISTER_COMPONENT(ScreenEffectCue)

std::string ScreenEffectCue::flag_fault() const {
    return WhileFlagOf && !Flag.empty() ? named_flag_fault(*WhileFlagOf, Flag) : std::string();
}

void ScreenEffectCue::on_start() {
    if (std::string fault = flag_fault(); !fault.empty()) {
        Log::error(game_object().path() + "#ScreenEffectCue: Flag: " + fault);
    }
}

void ScreenEffectCue::on_frame() {
    ScreenEffect* effect = nullptr;
    for (const auto& c : game_object().components()) {
        // Later matches overwrite earlier ones until the cue itself is reached: with A, B, cue, C
        // all of the named class, B is chosen.
        if (c.get() == this) {
            break;
        }
        if (c->class_name() == EffectClass) {
            effect = dynamic_cast<ScreenEffect*>(c.get());
        }
    }
    if (!effect) {
        return;
    }
    const bool shown = WhileShown && WhileShown->active_in_hierarchy();
    const bool flagged = WhileFlagOf && !Flag.empty() && interaction::read_named_flag(WhileFlagOf.get(), Flag);
    const auto* prefs = world().system<Preferences>();
    // Without a Preferences system, effects count as not reduced.
    const bool reduced = prefs && setting(*prefs, prefs_keys::ReduceEffects) == 1;
    effect->on = !reduced && (shown || flagged);
}
