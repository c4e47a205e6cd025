#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class AudioSource;

// Footsteps while active: a random clip of the list every TimeBetweenSteps
// seconds, skipped while the previous one still sounds. Each activation
// starts again with a step at once. The player's surfaces and the creature
// share it. With TimeBetweenSteps 0 it keeps no beat of its own: each step
// is asked for (the creature's come from its walk's foot contacts).
class StepSounds : public Component {
public:
    std::vector<Asset<AudioClip>> SoundsTest;
    Ref<AudioSource> audioSource;
    float TimeBetweenSteps = 0;

protected:
    StepSounds() = default;

    void on_activate() override;
    void on_deactivate() override;

    // One step attempt.
    void Step();

private:
    Sequence StepLoop();
};
BOOST_DESCRIBE_STRUCT(StepSounds, (Component), (SoundsTest, audioSource, TimeBetweenSteps))
ERRAND_FOUND_AT_START(StepSounds, audioSource)
