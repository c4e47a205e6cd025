#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

enum class AudioFormat { Ogg, Wav };

// One playback's decoder of a streamed clip: blocks of interleaved 16-bit
// samples, read as the source plays.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Replaces out with up to frames frames; false (and out empty) at the end.
    virtual bool read(std::vector<int16_t>& out, size_t frames) = 0;
    // Back to the first sample, for a looping source.
    virtual void rewind() = 0;
    // On to the given frame, for a source whose playback went on unheard.
    virtual bool seek(size_t frame) = 0;
    int channels = 1;
};

// When a sound is decoded whole and when it streams.
struct AudioLimits {
    // Ogg sounds longer than this (music, ambience) stream from their encoded
    // bytes instead of being decoded whole.
    float stream_seconds = 10;
    // A sound decoded whole may take at most this many bytes of samples; a
    // larger one is refused (a long WAV, or an Ogg file lying about its length).
    size_t max_decoded_bytes = 32u << 20;
};

// A sound: decoded interleaved 16-bit samples, or for a long Ogg sound its
// encoded bytes, decoded a block at a time while it plays. The audio system
// makes its OpenAL buffers on first play.
class AudioClip {
public:
    std::string name;
    int channels = 1;
    int sample_rate = 44100;
    // Empty for a streamed clip.
    std::vector<int16_t> samples;

    // Seconds at normal pitch.
    float length() const;
    // Sample frames (one sample per channel each), decoded or streamed.
    size_t frames() const;

    // Files larger than this are refused rather than read.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr size_t kMaxDecodedBytes = AudioLimits{}.max_decoded_bytes;
    // An .ogg (Vorbis) or .wav file. Null with the reason in err.
    static std::shared_ptr<AudioClip> load(const std::string& path, std::string name, std::string& err,
                                           const AudioLimits& limits = {});
    // The same from the file's bytes.
    static std::shared_ptr<AudioClip> decode(std::vector<unsigned char> bytes, AudioFormat format, std::string name,
                                             std::string& err, const AudioLimits& limits = {});

    bool streamed() const { return encoded_ != nullptr; }
    // A decoder of its own for one playback (mono mixes the channels down); null when not streamed.
    std::unique_ptr<AudioStream> open_stream(bool mono) const;

    // Engine use: OpenAL buffers (0 until made); the mono one feeds 3D sources,
    // since OpenAL places only mono sounds in space.
    uint32_t buffer = 0;
    uint32_t mono_buffer = 0;

private:
    std::shared_ptr<const std::vector<unsigned char>> encoded_;
    size_t stream_frames_ = 0;
};

template <>
struct AssetTypeName<AudioClip> {
    static constexpr const char* value = "AudioClip";
};
