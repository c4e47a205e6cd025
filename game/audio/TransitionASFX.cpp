/*
 * Fades the current ambience to silence, stops it, then raises the other one to its own volume,
 * all in one sequence spread over frames. isPlayingSource1 decides which request is accepted, and
 * isCrossfading turns requests away until the sequence has swapped the sources.
 */
#include "game/audio/TransitionASFX.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "game/audio/VolumeFade.h"

void TransitionASFX::on_start() {
    if (audioSource1) {
        originalVolume1 = audioSource1->volume;
    }
    if (audioSource2) {
        originalVolume2 = audioSource2->volume;
    }
}

void TransitionASFX::StartFadeInSource1() {
    if (!isCrossfading && !isPlayingSource1) {
        start_sequence(Crossfade(audioSource1, audioSource2));
    }
}

void TransitionASFX::StartFadeInSource2() {
    if (!isCrossfading && isPlayingSource1) {
        start_sequence(Crossfade(audioSource2, audioSource1));
    }
}

// The two halves run one after the other. The source faded out gets its volume
// back once stopped, so the next cross-fade brings it in to the same level.
Sequence TransitionASFX::Crossfade(Ref<AudioSource> fadeInSource, Ref<AudioSource> fadeOutSource) {
    // Ends before isCrossfading is set, so a missing source does not block later requests.
    if (!fadeInSource || !fadeOutSource) {
        co_return;
    }
    isCrossfading = true;
    // Both volumes must be read before the fades overwrite them.
    const float fade_in_target = fadeInSource->volume;
    const float restore_volume = fadeOutSource->volume;
    fadeInSource->set_volume(0);
    fadeInSource->play();

    // With fadeDuration 2, a frame of 0.02 s gives 0.01, so a volume of 0.5 takes 50 frames.
    auto step = [this] { return volume_fade::share(time().delta, fadeDuration); };
    while (fadeOutSource && fadeOutSource->volume > 0) {
        fadeOutSource->set_volume(std::max(0.0f, fadeOutSource->volume - step()));
        co_await next_frame();
    }
    if (fadeOutSource) {
        fadeOutSource->stop();
    }
    while (fadeInSource && fadeInSource->volume < fade_in_target) {
        fadeInSource->set_volume(fadeInSource->volume + step());
        co_await next_frame();
    }

    if (fadeOutSource) {
        fadeOutSource->set_volume(restore_volume);
    }
    // The last step may overshoot, so the exact target is set.
    if (fadeInSource) {
        fadeInSource->set_volume(fade_in_target);
    }
    isCrossfading = false;
    isPlayingSource1 = !isPlayingSource1;
}

ERRAND_REGISTER_COMPONENT(TransitionASFX)
