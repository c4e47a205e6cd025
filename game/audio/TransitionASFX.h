#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

// The area-driven ambience cross-fade: the current ambience fades out, then the
// other one fades in. One cross-fade at a time; a request during one is dropped.
class TransitionASFX : public Component {
public:
    // The ambience of the area tagged "OutsideASFX".
    Ref<AudioSource> audioSource1;
    // The ambience of the area tagged "StoreInsideASFX".
    Ref<AudioSource> audioSource2;
    // A fading volume changes by 1 every fadeDuration seconds, so each half of a
    // cross-fade lasts in proportion to the source's volume.
    float fadeDuration = 1;
    bool isCrossfading = false;
    bool isPlayingSource1 = true;
    float originalVolume1 = 0;
    float originalVolume2 = 0;

    void StartFadeInSource1();
    void StartFadeInSource2();
    Sequence Crossfade(Ref<AudioSource> fadeInSource, Ref<AudioSource> fadeOutSource);

protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(TransitionASFX, (Component),
                      (audioSource1, audioSource2, fadeDuration, isCrossfading, isPlayingSource1, originalVolume1,
                       originalVolume2, StartFadeInSource1, StartFadeInSource2, Crossfade))
