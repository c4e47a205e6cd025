/*
 * Shows which of the five stages can be played. on_start gives every slot its locked picture, then
 * on_frame reads each stage's unlock preference and switches the picture and button of those
 * unlocked. ShowLocked explains a stage that is still locked, and HideLocked clears that message
 * after a delay.
 */
#include "game/menus/StageCheck.h"

#include <string>

#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(StageCheck)

std::array<StageCheck::Slot, 5> StageCheck::slots() {
    // The slots hold pointers to this component's own fields, so a write through a slot changes
    // the component. The order must follow the stage numbers, as on_frame counts along.
    return {{
        {&PlaceholderImage1, &LockedImage1, &UnlockedImage1, &Button1, &L1},
        {&PlaceholderImage2, &LockedImage2, &UnlockedImage2, &Button2, &L2},
        {&PlaceholderImage3, &LockedImage3, &UnlockedImage3, &Button3, &L3},
        {&PlaceholderImage4, &LockedImage4, &UnlockedImage4, &Button4, &L4},
        {&PlaceholderImage5, &LockedImage5, &UnlockedImage5, &Button5, &L5},
    }};
}

namespace {
// How long the locked message stays, seconds.
constexpr float kLockedMessageTime = 3.0f;
}  // namespace

void StageCheck::ShowLocked(int stage) {
    // The range test comes first because level_unlock is dereferenced below for this stage.
    if (stage < 1 || stage > 5 || !LockedText) {
        return;
    }
    auto* prefs = world().system<Preferences>();
    // Stage 3 counts as unlocked only if its preference is exactly 3, the same test as in
    // on_frame. Without preferences the stage is treated as locked.
    if (prefs && prefs->get_float(prefs_keys::level_unlock(stage)->name) == float(stage)) {
        return;
    }
    LockedText->text = "Stage " + std::to_string(stage) + " is locked: reach it in the story to play it from here.";
    // Finds HideLocked by its name, so the string must change with the method.
    call_later("HideLocked", kLockedMessageTime);
}

void StageCheck::HideLocked() {
    if (LockedText) {
        LockedText->text.clear();
    }
}

void StageCheck::on_start() {
    for (const Slot& s : slots()) {
        if (Image* image = s.image->get()) {
            image->sprite = *s.locked;
        }
    }
}

void StageCheck::on_frame() {
    auto* prefs = world().system<Preferences>();
    if (!prefs) {
        return;
    }
    // Stage number of the current slot: the first array entry is stage 1.
    int n = 1;
    for (const Slot& s : slots()) {
        *s.value = prefs->get_float(prefs_keys::level_unlock(n)->name);
        // Exactly N unlocks slot N; the slots are independent, and none locks again.
        if (*s.value == float(n)) {
            Image* image = s.image->get();
            // This branch runs every frame once a stage is unlocked, so the sprite is assigned
            // only when it differs.
            if (image && !(image->sprite == *s.unlocked)) {
                image->sprite = *s.unlocked;
            }
            if (GameObject* button = s.button->get()) {
                button->set_active(true);
            }
        }
        ++n;
    }
}
