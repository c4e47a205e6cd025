/*
 * Turns the creature's distance into one smoothed number, dread, and drives the heartbeat and two
 * camera effects from it. Each frame takes a target from creature_presence::known, moves dread
 * towards it, fast up and slowly down, then applies the result. The start step must come first, as
 * it reads the scene's own vignette before any frame overwrites it.
 */
#include "game/enemy/Dread.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "game/enemy/AIController.h"
#include "game/enemy/CreaturePresence.h"
#include "game/flow/PrefsKeys.h"
#include "game/interaction/CallByName.h"

ERRAND_REGISTER_COMPONENT(Dread)

namespace {
// Below this the dread is gone: nothing sounds and the screen is as the scene has it.
constexpr float kNone = 0.005f;
// Frames between looks for a camera when the scene has none on.
constexpr int kEyeRetryFrames = 30;

}  // namespace

void Dread::on_start() {
    expect_wires(*this, Vignette.get(), {Wire::VignetteOn, Wire::VignetteAmount});
    expect_wires(*this, ColourShift.get(), {Wire::BleachOn, Wire::BleachStrength});
    if (!Creature) {
        if (AIController* ai = scene().find_component<AIController>(true)) {
            Creature.reset(&ai->game_object());
        }
    }
    // The scene's own vignette is kept under the dread's.
    if (Vignette && interaction::read_flag(Vignette.get(), Wire::VignetteOn)) {
        // Stays 0 when the scene has its vignette off, so the effect then comes on with dread
        // alone.
        base_vignette_ = interaction::read_number(Vignette.get(), Wire::VignetteAmount);
    }
}

const GameObject* Dread::eye() {
    const GameObject* e = eye_.get();
    if (e && e->active_in_hierarchy()) {
        return e;
    }
    // The counter starts at 0, so the first call looks at once. After a look, the next 29 calls
    // without an active camera return nothing and the 30th looks again.
    if (--eye_retry_ > 0) {
        return nullptr;
    }
    eye_retry_ = kEyeRetryFrames;
    Camera* main = Camera::main(world());
    eye_.reset(main ? &main->game_object() : nullptr);
    return eye_.get();
}

void Dread::on_frame() {
    const float dt = world().time().delta;
    float target = 0;
    const GameObject* eye = this->eye();
    if (Creature && eye) {
        if (auto at = creature_presence::known(world(), *Creature, *eye)) {
            const float d = glm::length(*at - eye->transform().position());
            const float span = std::max(farDistance - nearDistance, 0.01f);
            // With the defaults 2 and 16, a creature 9 away gives 1 - 7/14 = 0.5.
            target = std::clamp(1.0f - (d - nearDistance) / span, 0.0f, 1.0f);
        }
    }
    if (target > dread) {
        // Exponential, so the pace doesn't depend on frame rate: about 63% of the gap closes in
        // riseTime.
        dread += (target - dread) * (1.0f - std::exp(-dt / std::max(riseTime, 0.01f)));
    } else {
        // Linear, and held at target so that a fade never drops below what a creature still near
        // calls for.
        dread = std::max(target, dread - dt / std::max(fadeTime, 0.01f));
    }
    const float level = dread > kNone ? dread : 0.0f;

    if (Heartbeat) {
        Heartbeat->set_volume(heartbeatVolume * level);
        Heartbeat->pitch = 1.0f + (heartbeatPitch - 1.0f) * level;
        // Acts only on the change between silence and sound; heartbeat_on_ keeps play from being
        // called again every frame.
        if (level > 0 && !heartbeat_on_) {
            Heartbeat->loop = true;
            Heartbeat->play();
        } else if (level == 0 && heartbeat_on_) {
            Heartbeat->stop();
        }
        heartbeat_on_ = level > 0;
    }
    auto* prefs = world().system<Preferences>();
    const bool reduce = prefs && setting(*prefs, prefs_keys::ReduceEffects) == 1;
    // Passing 0 rather than skipping the call puts the screen back when the setting is switched on
    // during dread.
    show_on_screen(reduce ? 0.0f : level);
}

void Dread::show_on_screen(float level) {
    if (Vignette) {
        const float amount = base_vignette_ + vignetteBoost * level;
        interaction::set_flag(Vignette.get(), Wire::VignetteOn, amount > 0);
        interaction::set_number(Vignette.get(), Wire::VignetteAmount, amount);
    }
    if (ColourShift) {
        interaction::set_flag(ColourShift.get(), Wire::BleachOn, level > 0);
        interaction::set_number(ColourShift.get(), Wire::BleachStrength, colourShift * level);
    }
}
