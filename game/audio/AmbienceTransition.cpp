/*
 * Cross-fades two ambience sources by driving both volumes from one timer. Starting a transition
 * flips which source is current and resets the timer; each frame then moves the current source
 * from zero toward the volume recorded at start, while the other falls from its own recorded
 * volume. Requests made during a fade are dropped, and nothing runs unless both sources are set.
 */
#include "game/audio/AmbienceTransition.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "game/audio/VolumeFade.h"

// Records the volumes set in the scene before a fade overwrites them, since they serve as the full
// level of every later fade.
void AmbienceTransition::on_start() {
    if (insideAudioSource) {
        insideVolume = insideAudioSource->volume;
    }
    if (outsideAudioSource) {
        outsideVolume = outsideAudioSource->volume;
    }
}

void AmbienceTransition::StartTransition() {
    if (isTransitioning || !insideAudioSource || !outsideAudioSource) {
        return;
    }
    isTransitioning = true;
    transitionTimer = 0;
    // Taken before the flip, because the tests below ask about the source being left.
    const bool leaving_inside = isInsidePlaying;
    isInsidePlaying = !isInsidePlaying;
    // A silent current source has nothing to fade: switch at once.
    if (leaving_inside && insideAudioSource->volume <= 0) {
        outsideAudioSource->set_volume(outsideVolume);
        insideAudioSource->stop();
        outsideAudioSource->play();
    } else if (!leaving_inside && outsideAudioSource->volume <= 0) {
        insideAudioSource->set_volume(insideVolume);
        insideAudioSource->play();
        outsideAudioSource->stop();
    }
}

void AmbienceTransition::on_frame() {
    if (!isTransitioning || !insideAudioSource || !outsideAudioSource) {
        return;
    }
    transitionTimer += time().delta;
    // The clamp keeps a late frame from overshooting: a share of 1.05 becomes 1, which also ends
    // the fade below.
    const float t = std::clamp(volume_fade::share(transitionTimer, transitionDuration), 0.0f, 1.0f);
    AudioSource& inside = *insideAudioSource;
    AudioSource& outside = *outsideAudioSource;
    if (isInsidePlaying) {
        inside.set_volume(volume_fade::volume(0, insideVolume, t));
        outside.set_volume(volume_fade::volume(outsideVolume, 0, t));
        if (inside.volume <= 0) {
            inside.stop();
        }
        if (outside.volume <= 0) {
            StopOutsideAudioWithFadeOut();
        }
    } else {
        inside.set_volume(volume_fade::volume(insideVolume, 0, t));
        outside.set_volume(volume_fade::volume(0, outsideVolume, t));
        if (inside.volume <= 0) {
            StopInsideAudioWithFadeOut();
        }
        if (outside.volume <= 0) {
            outside.stop();
        }
    }
    // Checked after the volumes are set, so the last frame applies the end levels before new
    // requests are accepted.
    if (t >= 1) {
        isTransitioning = false;
        transitionTimer = 0;
    }
}

void AmbienceTransition::StopOutsideAudioWithFadeOut() {
    // A source that has already stopped is skipped, so repeated calls during a fade change
    // nothing.
    if (outsideAudioSource && outsideAudioSource->is_playing()) {
        outsideAudioSource->set_volume(0);
        outsideAudioSource->stop();
    }
}

void AmbienceTransition::StopInsideAudioWithFadeOut() {
    if (insideAudioSource && insideAudioSource->is_playing()) {
        insideAudioSource->set_volume(0);
        insideAudioSource->stop();
    }
}

ERRAND_REGISTER_COMPONENT(AmbienceTransition)
