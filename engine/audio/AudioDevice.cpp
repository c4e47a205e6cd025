/*
 * Opens an OpenAL device with its context, on the sound card or as a loopback that renders on
 * request, and keeps the two reverb slots and the low-pass filter. One of the two open functions
 * comes first, as the rest reads the device they store. Neither makes the context current, yet the
 * effect functions work on the current one, so that step falls to the caller between them.
 * load_reverb then fills a slot, which stays silent until its gain is raised elsewhere.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/ReverbPresets.h"

std::vector<ALCint> Audio::Impl::attributes(bool hrtf) const {
    std::vector<ALCint> a;
    // A loopback device has no hardware to take a format from, so the context must be told its
    // channels, sample type and rate.
    if (loopback) {
        a = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
             ALC_SHORT_SOFT,           ALC_FREQUENCY,   audio_al::kLoopbackRate};
    }
    // One send for each reverb slot, so a source can feed both rooms during a cross-fade.
    a.insert(a.end(), {ALC_MAX_AUXILIARY_SENDS, 2});
    if (device && alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
        // Asked for either way: left out, OpenAL Soft may switch HRTF on by itself for headphones.
        a.insert(a.end(), {ALC_HRTF_SOFT, hrtf ? ALC_TRUE : ALC_FALSE});
    }
    // OpenAL reads key and value pairs until a zero key.
    a.push_back(0);
    return a;
}

// efx turns true only when every step has worked; any failure leaves it false with the objects
// released.
void Audio::Impl::open_effects() {
    if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
        return;
    }
    // OpenAL keeps an error until it is read, so an old one would be taken for a failure of the
    // calls below.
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
    // One refusal moves both effects to the standard reverb, since load_reverb picks its
    // parameters by a single flag. Reading the error here also clears it for the last check.
    if (alGetError() != AL_NO_ERROR) {
        eax_reverb = false;
        for (ALuint e : effects) {
            alEffecti(e, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        }
    }
    alFilteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    // A new slot starts at full gain.
    for (ALuint slot : slots) {
        alAuxiliaryEffectSlotf(slot, AL_EFFECTSLOT_GAIN, 0);
    }
    efx = alGetError() == AL_NO_ERROR;
    if (!efx) {
        close_effects();
    }
}

// Copes with a half-finished open_effects: zero handles are skipped, and each is zeroed once
// deleted, so a second call does no harm.
void Audio::Impl::close_effects() {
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

// Needs efx, and i must be 0 or 1, as it indexes both arrays unchecked.
void Audio::Impl::load_reverb(int i, ReverbPreset preset) {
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
        // The standard reverb has no low-frequency, panning, echo or modulation parameters, so
        // those parts of the preset are dropped.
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
    // The slot's gain is untouched, so a fade carries on from where it stood.
    alAuxiliaryEffectSloti(slots[i], AL_EFFECTSLOT_EFFECT, ALint(e));
}

bool Audio::Impl::open_loopback() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) {
        return false;
    }
    device = open(nullptr);
    if (!device) {
        return false;
    }
    // Set before attributes() runs, which reads it to add the format, and undone on failure so
    // that a later open_card does not ask for one.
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

// Opens the default device; on failure device and context are both null.
bool Audio::Impl::open_card() {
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
