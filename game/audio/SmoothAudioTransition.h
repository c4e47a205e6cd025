#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

// A mixer between the store ambience and the outdoor ambience with fixed target
// volumes: the source being left fades out and is paused (so it resumes where it
// was), then the other fades in. ChangeAudio is called from scene data.
class SmoothAudioTransition : public Component {
public:
    Ref<AudioSource> StoreAmbience;
    Ref<AudioSource> OutdoorAmbience;
    // Target volume of the current mix: 0.5 while the outdoor ambience plays,
    // 0.2 while only the store ambience does. Read afresh every frame of a mix.
    float DefaultValue = 0;
    // Seconds for each half of the mix.
    float TransitionTime = 0.5f;

    void ChangeAudio();
    Sequence MixSources(Ref<AudioSource> NowPlaying, Ref<AudioSource> Slot1);

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(SmoothAudioTransition, (Component),
                      (StoreAmbience, OutdoorAmbience, DefaultValue, TransitionTime, ChangeAudio, MixSources))
