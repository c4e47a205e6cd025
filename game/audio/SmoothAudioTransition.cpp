/*
 * Swaps two ambiences one after the other: a coroutine fades the playing source out, pauses it,
 * then fades the other in. Both halves use DefaultValue as the full level, and it is refreshed
 * each frame from whichever source is playing, so leaving outdoors fades down from 0.5 and the
 * store then rises to 0.2.
 */
#include "game/audio/SmoothAudioTransition.h"

#include "engine/core/Reflection.h"
#include "game/audio/VolumeFade.h"

void SmoothAudioTransition::on_frame() {
    // Outdoor is tested first, so 0.5 wins when both play; when neither does, the last value
    // stays.
    if (OutdoorAmbience && OutdoorAmbience->is_playing()) {
        DefaultValue = 0.5f;
    } else if (StoreAmbience && StoreAmbience->is_playing()) {
        DefaultValue = 0.2f;
    }
}

void SmoothAudioTransition::ChangeAudio() {
    if (!StoreAmbience || !OutdoorAmbience) {
        return;
    }
    if (OutdoorAmbience->is_playing()) {
        start_sequence(MixSources(OutdoorAmbience, StoreAmbience));
    } else {
        start_sequence(MixSources(StoreAmbience, OutdoorAmbience));
    }
}

// NowPlaying is the source being left, Slot1 the one brought in.
Sequence SmoothAudioTransition::MixSources(Ref<AudioSource> NowPlaying, Ref<AudioSource> Slot1) {
    float progress = 0;
    // The reference is tested again after each wait, since the source may be gone by the next
    // frame.
    while (NowPlaying && NowPlaying->volume > 0) {
        NowPlaying->set_volume(volume_fade::volume(DefaultValue, 0, progress));
        progress += volume_fade::share(time().delta, TransitionTime);
        co_await next_frame();
    }
    if (!NowPlaying || !Slot1) {
        co_return;
    }
    NowPlaying->pause();
    if (!Slot1->is_playing()) {
        // A source paused by an earlier mix carries on where it was; one never
        // started starts from the beginning.
        Slot1->resume();
        if (!Slot1->is_playing()) {
            Slot1->play();
        }
        progress = 0;
    }
    while (Slot1 && Slot1->volume < DefaultValue) {
        Slot1->set_volume(volume_fade::volume(0, DefaultValue, progress));
        progress += volume_fade::share(time().delta, TransitionTime);
        co_await next_frame();
    }
}

ERRAND_REGISTER_COMPONENT(SmoothAudioTransition)
