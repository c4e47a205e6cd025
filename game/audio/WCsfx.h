#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"

// The toilet flush.
class WCsfx : public Component {
public:
    Ref<AudioSource> WCflush;

    // Plays the flush unless one is playing: never restarted, never layered.
    void FlushToilet();
};
BOOST_DESCRIBE_STRUCT(WCsfx, (Component), (WCflush, FlushToilet))
ERRAND_ONE_SHOT_SOUNDS(WCsfx, WCflush)
