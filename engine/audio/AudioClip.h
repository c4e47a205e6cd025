#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

// Decoded sound: interleaved 16-bit samples. The audio system makes its
// OpenAL buffers on first play.
class AudioClip {
public:
    std::string name;
    int channels = 1;
    int sample_rate = 44100;
    std::vector<int16_t> samples;

    // Seconds at normal pitch.
    float length() const;

    // Files larger than this are refused rather than decoded.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    // An .ogg (Vorbis) or .wav file. Null with the reason in err.
    static std::shared_ptr<AudioClip> load(const std::string& path, std::string name, std::string& err);

    // Engine use: OpenAL buffers (0 until made); the mono one feeds 3D sources,
    // since OpenAL places only mono sounds in space.
    uint32_t buffer = 0;
    uint32_t mono_buffer = 0;
};

template <>
struct AssetTypeName<AudioClip> {
    static constexpr const char* value = "AudioClip";
};
