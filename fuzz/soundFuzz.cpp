// Sound files are outside input: any bytes give a clip within the decoded-size
// limit or a message. The first byte picks Ogg Vorbis or WAV.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::span<const uint8_t> bytes(data + 1, size - 1);
    std::string err;
    AudioFormat format = data[0] & 1 ? AudioFormat::Wav : AudioFormat::Ogg;
    auto clip = AudioClip::decode({bytes.begin(), bytes.end()}, format, "fuzz", err);
    if (!clip) {
        if (err.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    if (clip->samples.size() * sizeof(int16_t) > AudioClip::kMaxDecodedBytes || clip->channels <= 0 ||
        clip->sample_rate <= 0) {
        __builtin_trap();
    }
    // A streamed clip decodes a block at a time; read a few.
    if (clip->streamed()) {
        auto stream = clip->open_stream(false);
        std::vector<int16_t> block;
        for (int i = 0; stream && i < 4 && stream->read(block, 4096); ++i) {
        }
    }
    return 0;
}
