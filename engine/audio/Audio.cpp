/*
 * Plays the game's sounds through OpenAL, on a sound card or on a loopback device that mixes only
 * when asked. clip() finds a sound in the cache, in a worker's prefetch begun by scene_built() or
 * on disk, and bind() puts it on a source as one whole buffer or as a stream that refill_streams()
 * keeps fed. frame_end() drives the rest once a frame: listener, reverb and occlusion first, then
 * the sources' settings, then advance(). There, unless a recording is on, the loopback's positions
 * are only counted, and catch_up_streams() moves the streams to them before mixing resumes.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Content.h"

using audio_al::source_playing;
using audio_al::to_al;

namespace {

// One-shot plays share a few sources; the oldest is taken over when all sound.
constexpr size_t kOneShotPool = 16;
// A streamed clip keeps this many buffers queued, each this long: a second
// ahead, far more than a frame.
constexpr int kStreamBuffers = 4;
// At 44100 Hz fill() asks for 44100 * 0.25 + 1 = 11026 frames a buffer.
constexpr float kStreamBufferSeconds = 0.25f;
// What one wall between the listener and a sound leaves of it: its loudness
// and, far more, its highs (the walls are counted in AudioSpace.cpp).
constexpr float kWallGain = 0.6f;
constexpr float kWallGainHF = 0.15f;

// Whether opening the sound card can succeed. Without this check a machine with
// no sound card gets ALSA's own error lines on stderr before ours.
bool sound_output_present() {
    namespace fs = std::filesystem;
    // With an error code passed, exists() does not throw: a path that cannot be looked at counts
    // as absent.
    std::error_code ec;
    if (std::getenv("PULSE_SERVER") || fs::exists("/dev/snd", ec)) {
        return true;
    }
    // Without a system sound device, the user's own PulseAudio or PipeWire socket will do.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        return fs::exists(fs::path(run) / "pulse" / "native", ec) || fs::exists(fs::path(run) / "pipewire-0", ec);
    }
    return false;
}

}  // namespace

// The context has to be current before the first al call, so the distance model, gain and effects
// come last. Captions load even when no device opened.
Audio::Audio(bool headless, std::string content_dir)
    : impl_(std::make_unique<Impl>()), content_dir_(std::move(content_dir)) {
    bool ok = false;
    if (headless) {
        ok = impl_->open_loopback();
        if (!ok) {
            Log::warning("audio: the OpenAL loopback device is missing, running silent");
        }
    } else {
        ok = sound_output_present() && impl_->open_card();
        if (!ok) {
            // Silent, but sounds still play out their length so the game behaves the same.
            Log::warning("audio: no sound device, running silent");
            ok = impl_->open_loopback();
        }
    }
    load_captions();
    if (ok) {
        alcMakeContextCurrent(impl_->context);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        alListenerf(AL_GAIN, master_volume_);
        impl_->open_effects();
    }
}

Audio::~Audio() {
    if (!impl_->context) {
        return;
    }
    // end_stream() removes the entry from the list, which is what ends this loop.
    while (!streams_.empty()) {
        end_stream(streams_.back()->source);
    }
    // Sources go before the clips' buffers, since OpenAL refuses to delete a buffer that a source
    // still holds. The context and then the device close last, as the deletions need them.
    for (const OneShot& s : one_shots_) {
        alDeleteSources(1, &s.source);
    }
    impl_->close_effects();
    for (auto& clip : buffered_) {
        if (clip->buffer) {
            alDeleteBuffers(1, &clip->buffer);
        }
        if (clip->mono_buffer) {
            alDeleteBuffers(1, &clip->mono_buffer);
        }
        // Someone else may still share the clip, so its handles are zeroed rather than left naming
        // deleted buffers.
        clip->buffer = 0;
        clip->mono_buffer = 0;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

bool Audio::available() const {
    return impl_->context != nullptr;
}
bool Audio::loopback() const {
    return impl_->loopback;
}

bool Audio::effects() const {
    return impl_->efx;
}

void Audio::set_hrtf(bool on) {
    if (on == hrtf_wanted_) {
        return;
    }
    // The wish is kept even if the device cannot follow it, so asking again for the same value
    // does nothing.
    hrtf_wanted_ = on;
    if (!available() || !alcIsExtensionPresent(impl_->device, "ALC_SOFT_HRTF")) {
        return;
    }
    // The device is reset in place: sources, buffers and effects are kept.
    if (!alcResetDeviceSOFT(impl_->device, impl_->attributes(on).data())) {
        Log::warning("audio: the sound device could not switch 3D sound for headphones");
        return;
    }
    // A reset can succeed with HRTF still refused, so the device is asked what it really does.
    if (on && !hrtf()) {
        Log::warning("audio: 3D sound for headphones is not available on this device");
    } else {
        Log::info(on ? "audio: 3D sound for headphones on" : "audio: 3D sound for headphones off");
    }
}

bool Audio::hrtf() const {
    if (!available() || !alcIsExtensionPresent(impl_->device, "ALC_SOFT_HRTF")) {
        return false;
    }
    ALCint status = ALC_FALSE;
    alcGetIntegerv(impl_->device, ALC_HRTF_SOFT, 1, &status);
    return status == ALC_TRUE;
}

Audio::ReverbMix Audio::reverb() const {
    ReverbMix mix;
    const ReverbSlot& slot = reverb_slots_[reverb_current_];
    // A reverb that is no longer wanted is still reported while its slot has gain left. After that
    // the default mix is returned.
    if (reverb_wanted_ || slot.gain > 0) {
        mix.any = slot.loaded;
        mix.preset = slot.preset;
        mix.level = slot.gain;
    }
    return mix;
}

void Audio::set_master_volume(float volume) {
    // A volume that is not a finite number becomes full volume, and 1.5 becomes 1. It is stored
    // without a device as well.
    master_volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (available()) {
        alListenerf(AL_GAIN, master_volume_);
    }
}

// Touches no state of the object, because the prefetch worker runs it off the main loop.
std::shared_ptr<AudioClip> Audio::load_clip(const std::string& content_dir, const std::string& n, std::string& err) {
    if (!is_content_name(n)) {
        err = "a clip name stays inside content/sounds";
        return nullptr;
    }
    std::string base = content_dir + "/sounds/" + n;
    // The name must be longer than the extension itself. "step" is tried as step.ogg and then as
    // step.wav, while "step.wav" is tried only as it stands.
    bool has_ext = n.size() > 4 && (n.ends_with(".ogg") || n.ends_with(".wav"));
    std::shared_ptr<AudioClip> c = AudioClip::load(has_ext ? base : base + ".ogg", n, err);
    if (!c && !has_ext) {
        // The second try's error is dropped, so err keeps the .ogg one. It may therefore hold text
        // even when the .wav loaded.
        std::string wav_err;
        c = AudioClip::load(base + ".wav", n, wav_err);
    }
    return c;
}

std::shared_ptr<AudioClip> Audio::clip(const Asset<AudioClip>& asset) {
    if (asset.loaded || asset.name.empty()) {
        return asset.loaded;
    }
    auto it = clips_.find(asset.name);
    if (it == clips_.end()) {
        // The clip is wanted before its prefetch was collected: take() waits for the worker, which
        // still avoids decoding the file twice. All the clips of that batch arrive together.
        auto pending = pending_prefetch(asset.name);
        if (pending != prefetches_.end()) {
            take(*pending);
            prefetches_.erase(pending);
            it = clips_.find(asset.name);
        }
    }
    // The worker's error is logged at the clip's first use and then erased, so it appears once.
    if (auto refused = refusals_.find(asset.name); refused != refusals_.end()) {
        Log::error("audio clip " + asset.name + ": " + refused->second);
        refusals_.erase(refused);
    }
    if (it == clips_.end()) {
        std::string err;
        std::shared_ptr<AudioClip> c = load_clip(content_dir_, asset.name, err);
        if (!c) {
            Log::error("audio clip " + asset.name + ": " + err);
        }
        // A failed load is stored as null under its name, so later calls find that entry and
        // neither read the file nor log again.
        it = clips_.emplace(asset.name, std::move(c)).first;
    }
    asset.loaded = it->second;
    return it->second;
}

uint32_t Audio::acquire_source() {
    if (!available()) {
        return 0;
    }
    ALuint s = 0;
    // Clears any earlier error, so the check below sees only what alGenSources did.
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
        Log::error("audio: out of OpenAL sources");
        return 0;
    }
    return s;
}

// The stream ends first, since its buffers belong to it and not to a clip. A source of 0, which
// acquire_source() returns on failure, is ignored.
void Audio::release_source(uint32_t source) {
    if (available() && source) {
        end_stream(source);
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
}

// Does nothing for a source that plays no stream. Detaching with buffer 0 empties the queue,
// without which OpenAL would refuse to delete the buffers.
void Audio::end_stream(uint32_t source) {
    auto it = std::find_if(streams_.begin(), streams_.end(), [&](const auto& s) { return s->source == source; });
    if (it == streams_.end()) {
        return;
    }
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteBuffers(ALsizei((*it)->buffers.size()), (*it)->buffers.data());
    streams_.erase(it);
}

// Decodes the next block into the buffer and queues it. At the end a looping stream rewinds and
// reads on from the start; for others an empty block returns false with the buffer left out of the
// queue, so the source plays out what remains and stops.
bool Audio::fill(Stream& stream, uint32_t buffer) {
    const size_t frames = size_t(float(stream.clip->sample_rate) * kStreamBufferSeconds) + 1;
    if (!stream.decoder->read(stream_block_, frames) && stream.loop) {
        stream.decoder->rewind();
        stream.decoder->read(stream_block_, frames);
    }
    if (stream_block_.empty()) {
        return false;
    }
    alBufferData(buffer, stream.decoder->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, stream_block_.data(),
                 ALsizei(stream_block_.size() * sizeof(int16_t)), stream.clip->sample_rate);
    alSourceQueueBuffers(stream.source, 1, &buffer);
    return true;
}

void Audio::refill_streams() {
    for (auto& s : streams_) {
        ALint processed = 0;
        alGetSourcei(s->source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(s->source, 1, &b);
            ALint bytes = 0;
            alGetBufferi(b, AL_SIZE, &bytes);
            // head_frame is the clip frame at the front of the queue, so it moves on by what was
            // just taken off. A stereo buffer of 44104 bytes holds 44104 / (2 * 2) = 11026 frames.
            s->head_frame += size_t(std::max(bytes, 0)) / (sizeof(int16_t) * size_t(s->decoder->channels));
            // A looping stream's queue runs on from the clip's end into its start.
            if (const size_t total = s->clip->frames(); total > 0 && s->head_frame >= total) {
                s->head_frame -= total;
            }
            fill(*s, b);
        }
    }
}

// Moves a stream's position by arithmetic alone, without decoding. The queue stays as it was until
// catch_up_streams() rebuilds it.
void Audio::play_unheard(Stream& stream, double seconds) {
    float pitch = 1;
    alGetSourcef(stream.source, AL_PITCH, &pitch);
    // A negative unheard_at means counting has not begun: it starts from the queue's front plus
    // the source's offset into the queue.
    if (stream.unheard_at < 0) {
        double offset = 0;
        alGetSourcedSOFT(stream.source, AL_SAMPLE_OFFSET, &offset);
        stream.unheard_at = double(stream.head_frame) + offset;
    }
    const auto total = double(stream.clip->frames());
    // Half a second at pitch 2 and 44100 Hz moves the position by 44100 frames.
    stream.unheard_at += seconds * double(pitch) * double(stream.clip->sample_rate);
    if (stream.unheard_at >= total) {
        if (!stream.loop || total <= 0) {
            alSourceStop(stream.source);
            return;
        }
        // A remainder, not one subtraction, because a long step can pass the end several times:
        // 2300 in a clip of 1000 frames gives 300.
        stream.unheard_at = std::fmod(stream.unheard_at, total);
    }
}

// A loopback source moves only when it is rendered. This lets the given time pass for the playing
// ones without the cost of mixing, so sounds still end when they should.
void Audio::play_unheard(size_t frames) {
    const double seconds = double(frames) / audio_al::kLoopbackRate;
    auto move_on = [&](uint32_t source) {
        if (!source_playing(source)) {
            return;
        }
        for (auto& s : streams_) {
            if (s->source == source) {
                play_unheard(*s, seconds);
                return;
            }
        }
        ALint buffer = 0;
        ALint rate = 0;
        ALint bytes = 0;
        ALint channels = 1;
        ALint bits = 16;
        alGetSourcei(source, AL_BUFFER, &buffer);
        if (buffer) {
            alGetBufferi(ALuint(buffer), AL_FREQUENCY, &rate);
            alGetBufferi(ALuint(buffer), AL_SIZE, &bytes);
            alGetBufferi(ALuint(buffer), AL_CHANNELS, &channels);
            alGetBufferi(ALuint(buffer), AL_BITS, &bits);
        }
        // Bytes in one frame: 16-bit stereo takes 2 * 16 / 8 = 4.
        const int frame_bytes = std::max(1, channels) * std::max(8, bits) / 8;
        const double length = double(bytes / frame_bytes);
        // With no buffer the rate is still 0. Such a source has nothing to play and is stopped
        // rather than left playing for ever.
        if (rate <= 0 || length <= 0) {
            alSourceStop(source);
            return;
        }
        float pitch = 1;
        double at = 0;
        ALint looping = AL_FALSE;
        alGetSourcef(source, AL_PITCH, &pitch);
        alGetSourcedSOFT(source, AL_SAMPLE_OFFSET, &at);
        alGetSourcei(source, AL_LOOPING, &looping);
        at += seconds * double(pitch) * double(rate);
        if (at >= length) {
            if (!looping) {
                alSourceStop(source);
                return;
            }
            at = std::fmod(at, length);
        }
        alSourcedSOFT(source, AL_SAMPLE_OFFSET, at);
    };
    for (const AudioSource* s : sources_) {
        move_on(s->al_source());
    }
    for (const OneShot& o : one_shots_) {
        move_on(o.source);
    }
}

// Puts the streams' queues where play_unheard() counted them to be. It has to run before
// rendering, or the mix would resume from the old queue.
void Audio::catch_up_streams() {
    for (auto& s : streams_) {
        if (s->unheard_at < 0) {
            continue;
        }
        const double at = s->unheard_at;
        // Cleared before the state is looked at, so a stream that stopped meanwhile drops its
        // count and stays stopped.
        s->unheard_at = -1;
        ALint state = 0;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) {
            continue;
        }
        // Stopping and detaching frees all the stream's buffers at once, so they can be filled
        // again from the new position.
        alSourceStop(s->source);
        alSourcei(s->source, AL_BUFFER, 0);
        const auto frame = size_t(at);
        if (!s->decoder->seek(frame)) {
            continue;
        }
        s->head_frame = frame;
        for (uint32_t b : s->buffers) {
            fill(*s, b);
        }
        alSourcePlay(s->source);
        // The decoder seeks whole frames and the offset supplies the rest: position 5000.25 seeks
        // to 5000 and offsets by 0.25.
        alSourcedSOFT(s->source, AL_SAMPLE_OFFSET, at - double(frame));
        // A paused stream is paused again. Nothing of it is heard in between, as the loopback
        // renders only when advance() asks.
        if (state == AL_PAUSED) {
            alSourcePause(s->source);
        }
    }
}

void Audio::set_looping(uint32_t source, bool loop) {
    for (auto& s : streams_) {
        if (s->source == source) {
            s->loop = loop;
            // A stream loops through its decoder in fill(). OpenAL's own looping would repeat the
            // queued buffers instead of the clip.
            alSourcei(source, AL_LOOPING, AL_FALSE);
            return;
        }
    }
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

// Puts a clip on a source and leaves it stopped: starting it is the caller's part. Mono is asked
// for sounds placed in space, since OpenAL does not position stereo buffers.
bool Audio::bind(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool mono) {
    if (!available() || !source || !clip) {
        return false;
    }
    end_stream(source);
    if (clip->streamed()) {
        auto stream = std::make_unique<Stream>();
        stream->source = source;
        stream->clip = clip;
        stream->decoder = clip->open_stream(mono);
        if (!stream->decoder) {
            Log::error("audio clip " + clip->name + ": cannot open its stream");
            return false;
        }
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alSourcei(source, AL_LOOPING, AL_FALSE);
        stream->buffers.resize(kStreamBuffers);
        alGenBuffers(kStreamBuffers, stream->buffers.data());
        // Filled ahead, so about a second is queued before the source starts.
        for (uint32_t b : stream->buffers) {
            fill(*stream, b);
        }
        streams_.push_back(std::move(stream));
        return true;
    }
    if (clip->samples.empty()) {
        return false;
    }
    // A clip keeps up to two buffers, as it is and mixed to mono. Each is made at its first use
    // and then shared by the sources that play the clip. This is a reference, so the assignment
    // below stores the handle in the clip.
    uint32_t& buffer = mono && clip->channels > 1 ? clip->mono_buffer : clip->buffer;
    if (!buffer) {
        std::vector<int16_t> mixed;
        const std::vector<int16_t>* data = &clip->samples;
        int channels = clip->channels;
        if (mono && channels > 1) {
            size_t frames = clip->samples.size() / size_t(channels);
            mixed.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                // Summed as int because two 16-bit samples can overflow: 30000 + 30000 is 60000,
                // which averages back to 30000.
                int sum = 0;
                for (int c = 0; c < channels; ++c) {
                    sum += clip->samples[f * size_t(channels) + size_t(c)];
                }
                mixed[f] = int16_t(sum / channels);
            }
            data = &mixed;
            channels = 1;
        } else if (channels > 2) {
            Log::error("audio clip " + clip->name + ": more than two channels");
            return false;
        }
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data->data(),
                     ALsizei(data->size() * sizeof(int16_t)), clip->sample_rate);
        buffer = b;
        // The list keeps the clip alive and lets the destructor find its buffers. One entry covers
        // both of them.
        if (std::find(buffered_.begin(), buffered_.end(), clip) == buffered_.end()) {
            buffered_.push_back(clip);
        }
    }
    // OpenAL refuses a new buffer on a source that is playing.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    return true;
}

// Copies the component's settings to one source. The scale multiplies the volume, so 0.5 at a
// scale of 0.5 plays at 0.25. A volume that is not finite is silent, and such a pitch counts as 1.
void Audio::apply(const AudioSource& owner, uint32_t source, float volume_scale) {
    if (!available() || !source) {
        return;
    }
    float volume = std::clamp(std::isfinite(owner.volume) ? owner.volume : 0.0f, 0.0f, 1.0f);
    alSourcef(source, AL_GAIN, volume * volume_scale);
    alSourcef(source, AL_PITCH, std::clamp(std::isfinite(owner.pitch) ? owner.pitch : 1.0f, 0.01f, 4.0f));
    float pos[3] = {0, 0, 0};
    if (owner.spatial) {
        to_al(owner.transform().position(), pos);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(source, AL_REFERENCE_DISTANCE, std::max(0.01f, owner.min_distance));
        // The far distance is never less than the near one, even if the component has them the
        // wrong way round.
        alSourcef(source, AL_MAX_DISTANCE, std::max(owner.min_distance, owner.max_distance));
    } else {
        // Relative to the listener at position zero, the sound follows the listener and does not
        // fade with distance.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    alSourcefv(source, AL_POSITION, pos);
    apply_effects(owner, source);
}

void Audio::apply_effects(const AudioSource& owner, uint32_t source) {
    if (!impl_->efx) {
        return;
    }
    // Both slots are always sent to; their gains make the cross-fade.
    ALuint filter = AL_FILTER_NULL;
    if (owner.spatial && owner.occlusion_ > 0.001f) {
        filter = impl_->filter;
        // Occlusion is an exponent, so walls multiply: two leave 0.6 * 0.6 = 0.36 of the loudness
        // and 0.15 * 0.15 = 0.0225 of the highs. Values between whole walls give a smooth change.
        alFilterf(filter, AL_LOWPASS_GAIN, std::pow(kWallGain, owner.occlusion_));
        alFilterf(filter, AL_LOWPASS_GAINHF, std::pow(kWallGainHF, owner.occlusion_));
    }
    // Set even when it is the null filter, which removes the one an earlier frame left. The one
    // filter object serves all sources because OpenAL takes its values when it is attached.
    alSourcei(source, AL_DIRECT_FILTER, ALint(filter));
    // A sound behind a wall reaches the listener's room muffled too.
    for (int i = 0; i < 2; ++i) {
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, ALint(impl_->slots[i]), i, ALint(filter));
    }
}

// Plays a clip beside whatever the owner already plays, on a source from the shared pool. A paused
// one-shot counts as busy, so it is not taken while another is free or the pool can grow.
void Audio::play_once(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volume_scale) {
    if (!available()) {
        return;
    }
    OneShot* slot = nullptr;
    for (OneShot& s : one_shots_) {
        ALint state = 0;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) {
            slot = &s;
            break;
        }
    }
    if (!slot) {
        if (one_shots_.size() < kOneShotPool) {
            ALuint s = acquire_source();
            if (!s) {
                return;
            }
            one_shots_.push_back({s, nullptr, 1});
            // Taken only after the push, which may move the pool's elements.
            slot = &one_shots_.back();
        } else {
            // Every one-shot is sounding: the first in the pool makes way.
            slot = &one_shots_.front();
        }
    }
    // The owner ties the sound to its component: frame_end() reapplies that component's settings,
    // and pausing or stopping it reaches the sound as well.
    slot->owner = &owner;
    slot->volume_scale = volume_scale;
    slot->caption = clip ? caption(clip->name) : nullptr;
    if (!bind(slot->source, clip, owner.spatial)) {
        return;
    }
    alSourcei(slot->source, AL_LOOPING, AL_FALSE);
    apply(owner, slot->source, volume_scale);
    alSourcePlay(slot->source);
}

void Audio::stop_one_shots(const AudioSource& owner) {
    for (OneShot& s : one_shots_) {
        if (s.owner == &owner) {
            alSourceStop(s.source);
            // The pointer is dropped so that frame_end() no longer reads the owner.
            // remove_source() relies on this for a component that is going away.
            s.owner = nullptr;
        }
    }
}

void Audio::set_paused(const AudioSource& owner, bool pause) {
    auto apply_pause = [pause](uint32_t source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Only a playing source is paused and only a paused one resumed. A sound that has ended is
        // therefore not started again by unpausing.
        if (pause && state == AL_PLAYING) {
            alSourcePause(source);
        } else if (!pause && state == AL_PAUSED) {
            alSourcePlay(source);
        }
    };
    if (owner.al_source()) {
        apply_pause(owner.al_source());
    }
    for (OneShot& s : one_shots_) {
        if (s.owner == &owner) {
            apply_pause(s.source);
        }
    }
}

bool Audio::one_shot_playing(const AudioSource& owner) const {
    for (const OneShot& s : one_shots_) {
        if (s.owner == &owner) {
            ALint state = 0;
            alGetSourcei(s.source, AL_SOURCE_STATE, &state);
            // A paused one-shot does not count as playing here.
            if (state == AL_PLAYING) {
                return true;
            }
        }
    }
    return false;
}

// The list holds plain pointers, each once, so a component must be removed before it is destroyed.
void Audio::add_source(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
        sources_.push_back(&source);
    }
}

void Audio::remove_source(AudioSource& source) {
    std::erase(sources_, &source);
    stop_one_shots(source);
}

void Audio::add_area(ReverbArea& area) {
    if (std::find(areas_.begin(), areas_.end(), &area) == areas_.end()) {
        areas_.push_back(&area);
    }
}

void Audio::remove_area(ReverbArea& area) {
    std::erase(areas_, &area);
}

void Audio::take(Prefetch& prefetch) {
    // Waits if the worker is still busy. A future gives its result only once, so the caller must
    // erase the prefetch afterwards.
    std::vector<Prefetched> clips = prefetch.clips.get();
    for (size_t i = 0; i < clips.size(); ++i) {
        // A refused clip is remembered as such: decoding it again on the main
        // loop would cost a frame as much as the worker spent on it.
        if (clips_.emplace(prefetch.names[i], std::move(clips[i].clip)).second && !clips[i].error.empty()) {
            refusals_[prefetch.names[i]] = std::move(clips[i].error);
        }
    }
}

std::vector<Audio::Prefetch>::iterator Audio::pending_prefetch(std::string_view name) {
    return std::ranges::find_if(prefetches_,
                                [&](const Prefetch& p) { return std::ranges::find(p.names, name) != p.names.end(); });
}

// Starts decoding the clips a new scene names on a worker thread. Names already cached, already
// listed or in another batch are skipped, so no clip is queued twice.
void Audio::scene_built(World&, Scene& scene) {
    if (!available()) {
        return;
    }
    std::vector<std::string> names;
    auto want = [&](const std::string& name) {
        if (name.empty() || clips_.contains(name) || std::ranges::find(names, name) != names.end() ||
            pending_prefetch(name) != prefetches_.end()) {
            return;
        }
        names.push_back(name);
    };
    // Every clip the scene's components name: sources, footsteps, one-shots.
    scene.visit([&](GameObject& o) {
        for (const auto& c : o.components()) {
            for_each_asset(*c, [&](const FieldInfo& f, const std::string& name) {
                if (f.asset_type == AssetTypeName<AudioClip>::value) {
                    want(name);
                }
            });
        }
    });
    if (names.empty()) {
        return;
    }
    Prefetch p;
    p.scene = &scene;
    // Copied before the worker's list is moved from: take() pairs results with these names by
    // index.
    p.names = names;
    // The worker gets its own copies of the folder and the names, so it shares nothing with the
    // main loop until its result is collected.
    p.clips = std::async(std::launch::async, [dir = content_dir_, names = std::move(names)] {
        std::vector<Prefetched> out(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            out[i].clip = load_clip(dir, names[i], out[i].error);
            // A clip found as .wav still carries the error of its .ogg try, which take() would
            // otherwise record as a refusal.
            if (out[i].clip) {
                out[i].error.clear();
            }
        }
        return out;
    });
    prefetches_.push_back(std::move(p));
}

bool Audio::scene_prepared(const Scene& scene) const {
    return std::ranges::none_of(prefetches_, [&](const Prefetch& p) {
        // A wait of zero only asks, without blocking. A scene with no prefetch under way counts as
        // prepared.
        return p.scene == &scene && p.clips.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    });
}

void Audio::scene_awoken(World&, Scene&) {
    listener_.reset();
    listener_retry_ = 0;
    reverb_snap_ = true;
}

void Audio::frame_end(World& world) {
    if (!available()) {
        return;
    }
    // Only finished batches are collected here, so the frame does not wait for a worker.
    std::erase_if(prefetches_, [&](Prefetch& p) {
        if (p.clips.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return false;
        }
        take(p);
        return true;
    });
    // Unscaled time, so sounds keep their pace when the game's time is slowed or stopped.
    const float dt = world.time().unscaled_delta;
    update_listener(world);
    update_reverb(dt);
    // Has to come before apply(), which turns the occlusion into filters.
    update_occlusion(world, dt);
    for (AudioSource* s : sources_) {
        s->volume = std::clamp(std::isfinite(s->volume) ? s->volume : 0.0f, 0.0f, 1.0f);
        if (s->al_source()) {
            apply(*s, s->al_source(), 1.0f);
            // Repeated each frame, so a change to the component's loop field reaches a sound
            // already playing.
            set_looping(s->al_source(), s->loop);
        }
    }
    for (const OneShot& o : one_shots_) {
        if (o.owner) {
            apply(*o.owner, o.source, o.volume_scale);
        }
    }
    refill_streams();
    // Mixing silence costs as much as mixing sound; only a playing source needs time to pass.
    auto playing = [](uint32_t source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    };
    bool any = std::any_of(sources_.begin(), sources_.end(),
                           [&](const AudioSource* s) { return s->al_source() && playing(s->al_source()); }) ||
               std::any_of(one_shots_.begin(), one_shots_.end(), [&](const OneShot& o) { return playing(o.source); });
    // A room's reverb rings on after the last sound: mixing goes on for its decay.
    if (any) {
        // While something plays, the tail is kept at the longest decay among the audible reverbs.
        // After the last sound it runs down by the frame time: 2 seconds last about 120 frames at
        // 60 a second.
        tail_left_ = 0;
        for (const ReverbSlot& slot : reverb_slots_) {
            if (slot.loaded && slot.gain > 0) {
                tail_left_ = std::max(tail_left_, reverb_decay_time(slot.preset));
            }
        }
    } else {
        tail_left_ = std::max(0.0f, tail_left_ - dt);
    }
    if (any || tail_left_ > 0) {
        advance(dt);
    }
}

void Audio::advance(float seconds) {
    // A sound card mixes by itself; only the loopback needs time passed to it.
    if (!impl_->loopback || !impl_->render || seconds <= 0) {
        return;
    }
    // The fraction of a frame is carried over, so rounding does not add up to drift: 735.2 frames
    // give 735 now and leave 0.2 for the next call.
    render_accumulator_ += double(seconds) * audio_al::kLoopbackRate;
    auto frames = size_t(render_accumulator_);
    render_accumulator_ -= double(frames);
    if (!recording_) {
        play_unheard(frames);
        return;
    }
    catch_up_streams();
    constexpr size_t kChunk = 4096;
    scratch_.resize(kChunk * 2);
    while (frames > 0) {
        // Rendered in pieces, so 10000 frames go as 4096, 4096 and 1808. Each frame is a left and
        // a right sample, hence the doubled sizes.
        size_t n = std::min(frames, kChunk);
        impl_->render(impl_->device, scratch_.data(), ALCsizei(n));
        // A long advance plays through more than the queued second of a stream.
        refill_streams();
        if (recording_) {
            recording_->insert(recording_->end(), scratch_.begin(), scratch_.begin() + std::ptrdiff_t(n * 2));
        }
        frames -= n;
    }
}
