#include "game/mechanisms/StepSounds.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

void StepSounds::on_activate() {
    // The first activation is the component's first run: the source is looked
    // up here rather than in on_start, which comes after this first step.
    if (!audioSource) {
        audioSource.reset(get_component<AudioSource>());
        // Every step clip loaded now, not on its first random pick mid-walk.
        if (auto* audio = world().system<Audio>()) {
            for (const Asset<AudioClip>& clip : SoundsTest) {
                audio->clip(clip);
            }
        }
    }
    // One loop per activation; the object's deactivation ends it.
    stop_all_sequences();
    if (TimeBetweenSteps > 0) {
        start_sequence(StepLoop());
    }
}

void StepSounds::on_deactivate() {
    // Disabling the component alone (object still active) must stop it too.
    stop_all_sequences();
}

Sequence StepSounds::StepLoop() {
    for (;;) {
        Step();
        co_await seconds(TimeBetweenSteps);
    }
}

void StepSounds::Step() {
    if (SoundsTest.empty() || !audioSource) {
        return;
    }
    // The clip is drawn before the playing test, so a skipped step still uses up
    // its draw and a seeded run stays the same whatever the audio timing.
    const int index = world().random().range(0, int(SoundsTest.size()));
    if (!audioSource->is_playing()) {
        audioSource->play_once(SoundsTest[size_t(index)]);
    }
}
