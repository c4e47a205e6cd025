#pragma once
// The OpenAL side of Audio, shared by its source files and nothing else.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstdint>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"

namespace audio_al {

inline constexpr int kLoopbackRate = 44100;

// Our frame is left-handed with +Z forward; OpenAL's is right-handed with -Z forward.
inline void to_al(vec3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

inline bool source_playing(uint32_t source) {
    if (!source) {
        return false;
    }
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace audio_al

// The device, its context and the EFX objects: two reverb slots to cross-fade
// between, and the low-pass filter that occlusion sets before handing it to a
// source (a source copies a filter's values, so one filter serves every source).
struct Audio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool efx = false;
    bool eax_reverb = true;
    ALuint effects[2] = {0, 0};
    ALuint slots[2] = {0, 0};
    ALuint filter = 0;

    // The context's attributes: the loopback format, two reverb sends, HRTF.
    std::vector<ALCint> attributes(bool hrtf) const;
    void open_effects();
    void close_effects();
    // Loads a preset into a slot's effect; a slot copies its effect when it
    // is attached, so it is attached again.
    void load_reverb(int i, ReverbPreset preset);
    bool open_loopback();
    bool open_card();
};
