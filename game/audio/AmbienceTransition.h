#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

// A mixer between an inside and an outside ambience that fades both at once
// over transitionDuration. Both sources are expected to play from the start;
// a silent current source is switched at once. StartTransition is called from
// scene data.
class AmbienceTransition : public Component {
public:
    Ref<AudioSource> insideAudioSource;
    Ref<AudioSource> outsideAudioSource;
    float transitionDuration = 2;
    // Declared for the scene; the stops below do not wait on it.
    float fadeOutDuration = 1;
    bool isTransitioning = false;
    float transitionTimer = 0;
    // The inside ambience is (or is becoming) the current one.
    bool isInsidePlaying = true;
    float insideVolume = 0;
    float outsideVolume = 0;

    void StartTransition();
    void StopOutsideAudioWithFadeOut();
    void StopInsideAudioWithFadeOut();

protected:
    void on_start() override;
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(AmbienceTransition, (Component),
                      (insideAudioSource, outsideAudioSource, transitionDuration, fadeOutDuration, isTransitioning,
                       transitionTimer, isInsidePlaying, insideVolume, outsideVolume, StartTransition,
                       StopOutsideAudioWithFadeOut, StopInsideAudioWithFadeOut))
