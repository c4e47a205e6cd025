#include "engine/audio/Audio.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ReverbPresets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "engine/scene/JsonFile.h"

#include <nlohmann/json.hpp>

namespace {

constexpr int kLoopbackRate = 44100;
// One-shot plays share a few sources; the oldest is taken over when all sound.
constexpr size_t kOneShotPool = 16;
// Frames between looks for a listener when the scene has no main camera.
constexpr int kListenerRetryFrames = 30;
// A streamed clip keeps this many buffers queued, each this long: a second
// ahead, far more than a frame.
constexpr int kStreamBuffers = 4;
constexpr float kStreamBufferSeconds = 0.25f;
// What one wall between the listener and a sound leaves of it: its loudness
// and, far more, its highs. Beyond a few walls a sound is not heard through more.
constexpr float kWallGain = 0.6f;
constexpr float kWallGainHF = 0.15f;
constexpr int kMaxWalls = 3;
// The muffling eases toward the walls counted with this time constant: a
// door shutting or a corner passed is heard over a few frames, not as a click.
constexpr float kOcclusionEase = 0.08f;
// Rays start and end this far short of the two ends, so the listener's and the
// source's own surroundings (a speaker set into a wall) do not count.
constexpr float kOcclusionMargin = 0.15f;

// Our frame is left-handed with +Z forward; OpenAL's is right-handed with -Z forward.
void to_al(vec3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Whether opening the sound card can succeed. Without this check a machine with
// no sound card gets ALSA's own error lines on stderr before ours.
bool sound_output_present() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (std::getenv("PULSE_SERVER") || fs::exists("/dev/snd", ec)) {
        return true;
    }
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        return fs::exists(fs::path(run) / "pulse" / "native", ec) || fs::exists(fs::path(run) / "pipewire-0", ec);
    }
    return false;
}

// A clip's name as the captions file keys it: without its file ending.
std::string_view caption_key(std::string_view clip) {
    for (std::string_view ending : {".ogg", ".wav"}) {
        if (clip.size() > ending.size() && clip.substr(clip.size() - ending.size()) == ending) {
            return clip.substr(0, clip.size() - ending.size());
        }
    }
    return clip;
}

bool source_playing(uint32_t source) {
    if (!source) {
        return false;
    }
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace

struct Audio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    // EFX: two reverb slots to cross-fade between, and the low-pass filter
    // that occlusion sets before handing it to a source (a source copies a
    // filter's values, so one filter serves every source).
    bool efx = false;
    bool eax_reverb = true;
    ALuint effects[2] = {0, 0};
    ALuint slots[2] = {0, 0};
    ALuint filter = 0;

    // The context's attributes: the loopback format, two reverb sends, HRTF.
    std::vector<ALCint> attributes(bool hrtf) const {
        std::vector<ALCint> a;
        if (loopback) {
            a = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                 ALC_SHORT_SOFT,           ALC_FREQUENCY,   kLoopbackRate};
        }
        a.insert(a.end(), {ALC_MAX_AUXILIARY_SENDS, 2});
        if (device && alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
            // Asked for either way: left out, OpenAL Soft may switch HRTF on by itself for headphones.
            a.insert(a.end(), {ALC_HRTF_SOFT, hrtf ? ALC_TRUE : ALC_FALSE});
        }
        a.push_back(0);
        return a;
    }

    void open_effects() {
        if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
            return;
        }
        alGetError();
        alGenEffects(2, effects);
        alGenAuxiliaryEffectSlots(2, slots);
        alGenFilters(1, &filter);
        if (alGetError() != AL_NO_ERROR) {
            close_effects();
            return;
        }
        for (ALuint e : effects) {
            alEffecti(e, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
        }
        if (alGetError() != AL_NO_ERROR) {
            eax_reverb = false;
            for (ALuint e : effects) {
                alEffecti(e, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
            }
        }
        alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        for (ALuint slot : slots) {
            alAuxiliaryEffectSlotf(slot, AL_EFFECTSLOT_GAIN, 0);
        }
        efx = alGetError() == AL_NO_ERROR;
        if (!efx) {
            close_effects();
        }
    }

    void close_effects() {
        for (ALuint& slot : slots) {
            if (slot) {
                alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
                alDeleteAuxiliaryEffectSlots(1, &slot);
            }
            slot = 0;
        }
        for (ALuint& e : effects) {
            if (e) {
                alDeleteEffects(1, &e);
            }
            e = 0;
        }
        if (filter) {
            alDeleteFilters(1, &filter);
        }
        filter = 0;
        efx = false;
        alGetError();
    }

    // Loads a preset into a slot's effect; a slot copies its effect when it
    // is attached, so it is attached again.
    void load_reverb(int i, ReverbPreset preset) {
        const EFXEAXREVERBPROPERTIES& r = reverb_properties(preset);
        const ALuint e = effects[i];
        if (eax_reverb) {
            alEffectf(e, AL_EAXREVERB_DENSITY, r.flDensity);
            alEffectf(e, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
            alEffectf(e, AL_EAXREVERB_GAIN, r.flGain);
            alEffectf(e, AL_EAXREVERB_GAINHF, r.flGainHF);
            alEffectf(e, AL_EAXREVERB_GAINLF, r.flGainLF);
            alEffectf(e, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
            alEffectf(e, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
            alEffectf(e, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
            alEffectf(e, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
            alEffectf(e, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
            alEffectfv(e, AL_EAXREVERB_REFLECTIONS_PAN, r.flReflectionsPan);
            alEffectf(e, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
            alEffectf(e, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
            alEffectfv(e, AL_EAXREVERB_LATE_REVERB_PAN, r.flLateReverbPan);
            alEffectf(e, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
            alEffectf(e, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
            alEffectf(e, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
            alEffectf(e, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
            alEffectf(e, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
            alEffectf(e, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
            alEffectf(e, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
            alEffectf(e, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
            alEffecti(e, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
        } else {
            alEffectf(e, AL_REVERB_DENSITY, r.flDensity);
            alEffectf(e, AL_REVERB_DIFFUSION, r.flDiffusion);
            alEffectf(e, AL_REVERB_GAIN, r.flGain);
            alEffectf(e, AL_REVERB_GAINHF, r.flGainHF);
            alEffectf(e, AL_REVERB_DECAY_TIME, r.flDecayTime);
            alEffectf(e, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
            alEffectf(e, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
            alEffectf(e, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
            alEffectf(e, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
            alEffectf(e, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
            alEffectf(e, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
            alEffectf(e, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
            alEffecti(e, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
        }
        alAuxiliaryEffectSloti(slots[i], AL_EFFECTSLOT_EFFECT, ALint(e));
    }

    bool open_loopback() {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            return false;
        }
        auto open =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !render) {
            return false;
        }
        device = open(nullptr);
        if (!device) {
            return false;
        }
        loopback = true;
        context = alcCreateContext(device, attributes(false).data());
        if (!context) {
            alcCloseDevice(device);
            device = nullptr;
            loopback = false;
            return false;
        }
        return true;
    }

    bool open_card() {
        device = alcOpenDevice(nullptr);
        if (!device) {
            return false;
        }
        context = alcCreateContext(device, attributes(false).data());
        if (!context) {
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        return true;
    }
};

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
    while (!streams_.empty()) {
        end_stream(streams_.back()->source);
    }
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
    hrtf_wanted_ = on;
    if (!available() || !alcIsExtensionPresent(impl_->device, "ALC_SOFT_HRTF")) {
        return;
    }
    // The device is reset in place: sources, buffers and effects are kept.
    if (!alcResetDeviceSOFT(impl_->device, impl_->attributes(on).data())) {
        Log::warning("audio: the sound device could not switch 3D sound for headphones");
        return;
    }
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
    if (reverb_wanted_ || slot.gain > 0) {
        mix.any = slot.loaded;
        mix.preset = slot.preset;
        mix.level = slot.gain;
    }
    return mix;
}

void Audio::set_master_volume(float volume) {
    master_volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (available()) {
        alListenerf(AL_GAIN, master_volume_);
    }
}

std::shared_ptr<AudioClip> Audio::load_clip(const std::string& content_dir, const std::string& n, std::string& err) {
    if (!is_content_name(n)) {
        err = "a clip name stays inside content/sounds";
        return nullptr;
    }
    std::string base = content_dir + "/sounds/" + n;
    bool has_ext = n.size() > 4 && (n.ends_with(".ogg") || n.ends_with(".wav"));
    std::shared_ptr<AudioClip> c = AudioClip::load(has_ext ? base : base + ".ogg", n, err);
    if (!c && !has_ext) {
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
        auto pending = pending_prefetch(asset.name);
        if (pending != prefetches_.end()) {
            take(*pending);
            prefetches_.erase(pending);
            it = clips_.find(asset.name);
        }
    }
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
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
        Log::error("audio: out of OpenAL sources");
        return 0;
    }
    return s;
}

void Audio::release_source(uint32_t source) {
    if (available() && source) {
        end_stream(source);
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
}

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
            fill(*s, b);
        }
    }
}

void Audio::set_looping(uint32_t source, bool loop) {
    for (auto& s : streams_) {
        if (s->source == source) {
            s->loop = loop;
            alSourcei(source, AL_LOOPING, AL_FALSE);
            return;
        }
    }
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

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
        for (uint32_t b : stream->buffers) {
            fill(*stream, b);
        }
        streams_.push_back(std::move(stream));
        return true;
    }
    if (clip->samples.empty()) {
        return false;
    }
    uint32_t& buffer = mono && clip->channels > 1 ? clip->mono_buffer : clip->buffer;
    if (!buffer) {
        std::vector<int16_t> mixed;
        const std::vector<int16_t>* data = &clip->samples;
        int channels = clip->channels;
        if (mono && channels > 1) {
            size_t frames = clip->samples.size() / size_t(channels);
            mixed.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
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
        if (std::find(buffered_.begin(), buffered_.end(), clip) == buffered_.end()) {
            buffered_.push_back(clip);
        }
    }
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    return true;
}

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
        alSourcef(source, AL_MAX_DISTANCE, std::max(owner.min_distance, owner.max_distance));
    } else {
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
        alFilterf(filter, AL_LOWPASS_GAIN, std::pow(kWallGain, owner.occlusion_));
        alFilterf(filter, AL_LOWPASS_GAINHF, std::pow(kWallGainHF, owner.occlusion_));
    }
    alSourcei(source, AL_DIRECT_FILTER, ALint(filter));
    // A sound behind a wall reaches the listener's room muffled too.
    for (int i = 0; i < 2; ++i) {
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, ALint(impl_->slots[i]), i, ALint(filter));
    }
}

void Audio::load_captions() {
    const std::string path = content_dir_ + "/sounds/captions.json";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return;
    }
    std::string err;
    std::optional<std::string> text = json_file::read_text(path, err);
    if (!text) {
        Log::error("audio: captions: " + err);
        return;
    }
    for (const std::string& e : parse_captions(*text, path, captions_)) {
        Log::error(e);
    }
}

std::vector<std::string> Audio::parse_captions(const std::string& text, const std::string& file, Captions& out) {
    nlohmann::json doc;
    std::string err;
    if (!json_file::parse(text, file, doc, err)) {
        return {"audio: captions: " + err};
    }
    if (!doc.is_object()) {
        return {"audio: " + file + ": expected an object of clip names, found " + json_file::kind_of(doc)};
    }
    // One bad entry is reported and skipped; the others still caption their sounds.
    std::vector<std::string> errors;
    for (const auto& [clip, entry] : doc.items()) {
        SoundCaption caption;
        long long priority = 0;
        if (entry.is_string()) {
            caption.text = entry.get<std::string>();
        } else if (entry.is_object() && entry.contains("text") && entry["text"].is_string() &&
                   (!entry.contains("priority") || json_file::to_int(entry["priority"], priority))) {
            caption.text = entry["text"].get<std::string>();
            caption.priority = int(std::clamp(priority, -1000LL, 1000LL));
        } else {
            errors.push_back("audio: " + file + ": " + clip +
                             ": expected a text, or an object with a string \"text\" and a whole \"priority\"");
            continue;
        }
        if (!caption.text.empty()) {
            out.emplace(std::string(caption_key(clip)), std::move(caption));
        }
    }
    return errors;
}

const SoundCaption* Audio::caption(std::string_view clip) const {
    auto it = captions_.find(caption_key(clip));
    return it == captions_.end() ? nullptr : &it->second;
}

void Audio::add_heard(std::vector<HeardSound>& out, const AudioSource& owner, const SoundCaption* caption,
                      float volume_scale) const {
    float volume = std::isfinite(owner.volume) ? owner.volume : 0.0f;
    if (!caption || volume * volume_scale <= 0.001f) {
        return;
    }
    HeardSound heard;
    heard.caption = caption;
    heard.spatial = owner.spatial;
    if (owner.spatial) {
        // Until a camera is found the listener is where OpenAL starts it: at
        // the origin, looking ahead.
        const GameObject* ear = listener_.get();
        vec3 offset = owner.transform().position() - (ear ? ear->transform().position() : vec3(0.0f));
        heard.distance = glm::length(offset);
        if (heard.distance > std::max(owner.min_distance, owner.max_distance)) {
            return;
        }
        if (heard.distance > 1e-4f) {
            vec3 d = offset / heard.distance;
            heard.direction = ear ? ear->transform().inverse_transform_direction(d) : d;
        }
    }
    out.push_back(heard);
}

void Audio::heard_sounds(std::vector<HeardSound>& out) const {
    out.clear();
    if (!available() || captions_.empty()) {
        return;
    }
    for (const AudioSource* s : sources_) {
        if (source_playing(s->al_source())) {
            add_heard(out, *s, caption(s->clip.name), 1.0f);
        }
    }
    for (const OneShot& o : one_shots_) {
        if (o.owner && source_playing(o.source)) {
            add_heard(out, *o.owner, o.caption, o.volume_scale);
        }
    }
}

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
            slot = &one_shots_.back();
        } else {
            // Every one-shot is sounding: the first in the pool makes way.
            slot = &one_shots_.front();
        }
    }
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
            s.owner = nullptr;
        }
    }
}

void Audio::set_paused(const AudioSource& owner, bool pause) {
    auto apply_pause = [pause](uint32_t source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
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
            if (state == AL_PLAYING) {
                return true;
            }
        }
    }
    return false;
}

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

void Audio::update_reverb(float dt) {
    if (!impl_->efx) {
        return;
    }
    const GameObject* ear = listener_.get();
    const ReverbArea* in = nullptr;
    if (ear) {
        const vec3 at = ear->transform().position();
        float smallest = 0;
        for (const ReverbArea* area : areas_) {
            const float v = area->volume_at(at);
            if (v > 0 && (!in || v < smallest)) {
                in = area;
                smallest = v;
            }
        }
    }
    reverb_wanted_ = in != nullptr;
    if (in) {
        ReverbSlot& current = reverb_slots_[reverb_current_];
        if (!current.loaded || current.preset != in->preset) {
            // The other slot takes the new room and fades in from wherever it
            // stands; the one left fades out from wherever it stands.
            const int other = 1 - reverb_current_;
            ReverbSlot& next = reverb_slots_[other];
            if (!next.loaded || next.preset != in->preset) {
                impl_->load_reverb(other, in->preset);
                next.loaded = true;
                next.preset = in->preset;
            }
            reverb_current_ = other;
        }
    }
    const float step = reverb_snap_ ? 1.0f : dt / kReverbFadeSeconds;
    reverb_snap_ = false;
    for (int i = 0; i < 2; ++i) {
        ReverbSlot& slot = reverb_slots_[i];
        const float goal = reverb_wanted_ && i == reverb_current_ ? 1.0f : 0.0f;
        const float gain = goal > slot.gain ? std::min(goal, slot.gain + step) : std::max(goal, slot.gain - step);
        if (gain != slot.gain) {
            slot.gain = gain;
            alAuxiliaryEffectSlotf(impl_->slots[i], AL_EFFECTSLOT_GAIN, gain);
        }
        // A silent slot still costs its reverb's mixing: it lets its effect go.
        if (slot.loaded && slot.gain == 0 && goal == 0) {
            alAuxiliaryEffectSloti(impl_->slots[i], AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
            slot.loaded = false;
        }
    }
}

int Audio::walls_between(World& world, const AudioSource& source, vec3 ear) {
    PhysicsWorld* physics = world.system<PhysicsWorld>();
    if (!physics) {
        return 0;
    }
    const vec3 at = source.transform().position();
    const float d = glm::length(at - ear);
    if (d <= 2 * kOcclusionMargin) {
        return 0;
    }
    const vec3 dir = (at - ear) / d;
    physics->raycast_all(ear + dir * kOcclusionMargin, dir, d - 2 * kOcclusionMargin, ray_hits_);
    const GameObject* listener = listener_.get();
    auto part_of = [](const GameObject* o, const GameObject* whole) {
        for (; whole; whole = whole->parent()) {
            if (o == whole) {
                return true;
            }
        }
        return false;
    };
    // A wall is a collider that stays put (static, or a kinematic door); the
    // source's own body and the listener's are not walls, nor is a loose crate.
    wall_seen_.clear();
    for (const RaycastHit& hit : ray_hits_) {
        const Collider* c = hit.collider;
        if (!c) {
            continue;
        }
        const Rigidbody* body = c->attached_rigidbody();
        const GameObject* o = body ? &body->game_object() : &c->game_object();
        if ((body && !body->is_kinematic) || part_of(o, &source.game_object()) || part_of(o, listener) ||
            std::find(wall_seen_.begin(), wall_seen_.end(), c) != wall_seen_.end()) {
            continue;
        }
        wall_seen_.push_back(c);
    }
    return std::min(int(wall_seen_.size()), kMaxWalls);
}

void Audio::update_occlusion(World& world, float dt) {
    const GameObject* ear = listener_.get();
    const float ease = 1.0f - std::exp(-std::max(dt, 0.0f) / kOcclusionEase);
    for (AudioSource* s : sources_) {
        if (!s->spatial || !ear || !impl_->efx) {
            s->occlusion_ = 0;
            s->occlusion_known_ = false;
            continue;
        }
        if (!source_playing(s->al_source()) && !one_shot_playing(*s)) {
            s->occlusion_known_ = false;
            continue;
        }
        const float walls = float(walls_between(world, *s, ear->transform().position()));
        s->occlusion_ = s->occlusion_known_ ? s->occlusion_ + (walls - s->occlusion_) * ease : walls;
        s->occlusion_known_ = true;
    }
}

void Audio::update_listener(World& world) {
    GameObject* cam = listener_.get();
    if (!cam || !cam->active_in_hierarchy()) {
        cam = nullptr;
        if (--listener_retry_ <= 0) {
            listener_retry_ = kListenerRetryFrames;
            Camera* main = Camera::main(world);
            cam = main ? &main->game_object() : world.find_with_tag("MainCamera");
            listener_.reset(cam);
        }
    }
    if (!cam) {
        return;
    }
    const Transform& t = cam->transform();
    float pos[3];
    to_al(t.position(), pos);
    float at[3];
    float up[3];
    to_al(t.forward(), at);
    to_al(t.up(), up);
    float orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orientation);
}

void Audio::take(Prefetch& prefetch) {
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
    p.names = names;
    p.clips = std::async(std::launch::async, [dir = content_dir_, names = std::move(names)] {
        std::vector<Prefetched> out(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            out[i].clip = load_clip(dir, names[i], out[i].error);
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
    std::erase_if(prefetches_, [&](Prefetch& p) {
        if (p.clips.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return false;
        }
        take(p);
        return true;
    });
    const float dt = world.time().unscaled_delta;
    update_listener(world);
    update_reverb(dt);
    update_occlusion(world, dt);
    for (AudioSource* s : sources_) {
        s->volume = std::clamp(std::isfinite(s->volume) ? s->volume : 0.0f, 0.0f, 1.0f);
        if (s->al_source()) {
            apply(*s, s->al_source(), 1.0f);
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
    if (!impl_->loopback || !impl_->render || seconds <= 0) {
        return;
    }
    render_accumulator_ += double(seconds) * kLoopbackRate;
    auto frames = size_t(render_accumulator_);
    render_accumulator_ -= double(frames);
    constexpr size_t kChunk = 4096;
    scratch_.resize(kChunk * 2);
    while (frames > 0) {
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
