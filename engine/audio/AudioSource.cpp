/*
 * Turns calls on a sound component into work on one OpenAL source, reached through the world's
 * Audio system. play borrows the source on first use and keeps it until on_deactivate hands it
 * back, so source_ is 0 outside that span. One-shots never touch source_; Audio tracks them per
 * component, so stop and is_playing ask both places.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"

namespace {
Audio* audio_of(const Component& c) {
    return c.world().system<Audio>();
}
}  // namespace

void AudioSource::set_volume(float v) {
    // std::clamp would pass NaN through, so non-finite input becomes 0, infinity included; 1.5
    // becomes 1.
    volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::play() {
    Audio* audio = audio_of(*this);
    if (!audio || !audio->available()) {
        return;
    }
    std::shared_ptr<AudioClip> c = audio->clip(clip);
    if (!c) {
        return;
    }
    if (!source_) {
        source_ = audio->acquire_source();
        audio->add_source(*this);
    }
    if (!audio->bind(source_, c, spatial)) {
        return;
    }
    // volume is a public field that may have been written directly, so it is clamped again before
    // apply reads it.
    set_volume(volume);
    audio->apply(*this, source_, 1.0f);
    audio->set_looping(source_, loop);
    // Rewinding first makes a paused source start at its first sample, where alSourcePlay alone
    // would resume it.
    alSourceRewind(source_);
    alSourcePlay(source_);
}

void AudioSource::play_once(const Asset<AudioClip>& once, float volume_scale) {
    Audio* audio = audio_of(*this);
    if (!audio || !audio->available()) {
        return;
    }
    if (std::shared_ptr<AudioClip> c = audio->clip(once)) {
        audio->add_source(*this);
        audio->play_once(*this, c, std::clamp(volume_scale, 0.0f, 1.0f));
    }
}

void AudioSource::stop() {
    Audio* audio = audio_of(*this);
    if (!audio || !audio->available()) {
        return;
    }
    if (source_) {
        alSourceStop(source_);
    }
    audio->stop_one_shots(*this);
}

void AudioSource::pause() {
    if (Audio* audio = audio_of(*this); audio && audio->available()) {
        audio->set_paused(*this, true);
    }
}

void AudioSource::resume() {
    if (Audio* audio = audio_of(*this); audio && audio->available()) {
        audio->set_paused(*this, false);
    }
}

bool AudioSource::is_playing() const {
    Audio* audio = audio_of(*this);
    if (!audio || !audio->available()) {
        return false;
    }
    if (source_) {
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) {
            return true;
        }
    }
    return audio->one_shot_playing(*this);
}

void AudioSource::on_activate() {
    if (play_on_activate && !clip.empty()) {
        play();
    }
}

void AudioSource::on_deactivate() {
    Audio* audio = audio_of(*this);
    if (!audio) {
        return;
    }
    audio->remove_source(*this);
    audio->release_source(source_);
    // Zero makes the next play acquire a source again instead of using the one given back.
    source_ = 0;
}

ERRAND_REGISTER_COMPONENT(AudioSource)
