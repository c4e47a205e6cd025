#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class AudioSource;

// One surface's footsteps: while active, a random clip of the list every
// TimeBetweenSteps seconds, skipped while the previous one still sounds.
class FootStepPlayer : public Component {
public:
    std::vector<Asset<AudioClip>> SoundsTest;
    Ref<AudioSource> audioSource;
    float TimeBetweenSteps = 0;

protected:
    void on_activate() override;
    void on_deactivate() override;

    // One step attempt.
    void Step();

private:
    Sequence StepLoop();
};
BOOST_DESCRIBE_STRUCT(FootStepPlayer, (Component), (SoundsTest, audioSource, TimeBetweenSteps))
