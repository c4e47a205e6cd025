#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "engine/core/FileBytes.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

// OpenAL takes 1 or 2 channels; rates beyond this are no sound file's.
constexpr int kMaxSampleRate = 384000;

std::string mib(size_t bytes) {
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

struct VorbisCloser {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};
using Vorbis = std::unique_ptr<stb_vorbis, VorbisCloser>;

Vorbis open_vorbis(const std::vector<unsigned char>& bytes) {
    int error = 0;
    if (bytes.size() > size_t(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    return Vorbis(stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &error, nullptr));
}

class VorbisStream : public AudioStream {
public:
    VorbisStream(std::shared_ptr<const std::vector<unsigned char>> bytes, bool mono)
        : bytes_(std::move(bytes)), vorbis_(open_vorbis(*bytes_)), mono_(mono) {
        stb_vorbis_info info = stb_vorbis_get_info(vorbis_.get());
        source_channels_ = info.channels;
        channels = mono_ ? 1 : source_channels_;
    }
    bool ok() const { return vorbis_ != nullptr; }

    bool read(std::vector<int16_t>& out, size_t frames) override {
        out.clear();
        if (ended_ || frames == 0) {
            return false;
        }
        scratch_.resize(frames * size_t(source_channels_));
        size_t got = 0;
        while (got < frames) {
            int n = stb_vorbis_get_samples_short_interleaved(vorbis_.get(), source_channels_,
                                                             scratch_.data() + got * size_t(source_channels_),
                                                             int((frames - got) * size_t(source_channels_)));
            if (n <= 0) {
                ended_ = true;
                break;
            }
            got += size_t(n);
        }
        if (!mono_ || source_channels_ == 1) {
            out.assign(scratch_.begin(), scratch_.begin() + std::ptrdiff_t(got * size_t(source_channels_)));
        } else {
            out.resize(got);
            for (size_t f = 0; f < got; ++f) {
                int sum = 0;
                for (int c = 0; c < source_channels_; ++c) {
                    sum += scratch_[f * size_t(source_channels_) + size_t(c)];
                }
                out[f] = int16_t(sum / source_channels_);
            }
        }
        return got > 0;
    }

    void rewind() override { ended_ = stb_vorbis_seek_start(vorbis_.get()) == 0; }

private:
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    Vorbis vorbis_;
    bool mono_ = false;
    bool ended_ = false;
    int source_channels_ = 1;
    std::vector<int16_t> scratch_;
};

std::shared_ptr<AudioClip> load_ogg(std::vector<unsigned char>& bytes, const AudioLimits& limits, std::string& err) {
    Vorbis v = open_vorbis(bytes);
    if (!v) {
        err = "not a readable Ogg Vorbis file";
        return nullptr;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v.get());
    if (info.channels <= 0 || info.channels > 2 || info.sample_rate == 0 || info.sample_rate > kMaxSampleRate) {
        err = "an Ogg Vorbis file of " + std::to_string(info.channels) + " channels at " +
              std::to_string(info.sample_rate) + " Hz (1 or 2 channels, up to 384000 Hz)";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->channels = info.channels;
    clip->sample_rate = int(info.sample_rate);
    unsigned int frames = stb_vorbis_stream_length_in_samples(v.get());
    if (double(frames) > double(limits.stream_seconds) * double(info.sample_rate)) {
        return clip;  // The caller keeps the bytes for streaming.
    }
    // Decoded whole, a block at a time, so a file that lies about its length
    // is refused at the limit rather than filling memory.
    const size_t max_samples = limits.max_decoded_bytes / sizeof(int16_t);
    const size_t block = 4096 * size_t(info.channels);
    for (;;) {
        size_t at = clip->samples.size();
        clip->samples.resize(at + block);
        int n = stb_vorbis_get_samples_short_interleaved(v.get(), info.channels, clip->samples.data() + at, int(block));
        clip->samples.resize(at + size_t(std::max(n, 0)) * size_t(info.channels));
        if (n <= 0) {
            break;
        }
        if (clip->samples.size() > max_samples) {
            err = "decodes to more than " + mib(limits.max_decoded_bytes) + " of samples; refused";
            return nullptr;
        }
    }
    if (clip->samples.empty()) {
        err = "an Ogg Vorbis file with no samples";
        return nullptr;
    }
    clip->samples.shrink_to_fit();
    return clip;
}

std::shared_ptr<AudioClip> load_wav(const std::vector<unsigned char>& bytes, const AudioLimits& limits,
                                    std::string& err) {
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!SDL_LoadWAV_RW(rw, 1, &wav, &data, &length)) {
        err = std::string("not a readable WAV file: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(data, SDL_FreeWAV);
    if (wav.channels == 0 || wav.channels > 2 || wav.freq <= 0 || wav.freq > kMaxSampleRate) {
        err = "a WAV file of " + std::to_string(wav.channels) + " channels at " + std::to_string(wav.freq) +
              " Hz (1 or 2 channels, up to 384000 Hz)";
        return nullptr;
    }
    SDL_AudioCVT cvt{};
    int needed = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels, wav.freq);
    if (needed < 0) {
        err = std::string("unsupported WAV format: ") + SDL_GetError();
        return nullptr;
    }
    double decoded = needed > 0 ? double(length) * cvt.len_ratio : double(length);
    if (decoded > double(limits.max_decoded_bytes)) {
        err = "decodes to more than " + mib(limits.max_decoded_bytes) + " of samples; refused";
        return nullptr;
    }
    std::vector<Uint8> buf(data, data + length);
    owned.reset();
    if (needed > 0) {
        cvt.len = int(length);
        buf.resize(size_t(length) * size_t(cvt.len_mult));
        cvt.buf = buf.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            err = std::string("cannot convert WAV samples: ") + SDL_GetError();
            return nullptr;
        }
        buf.resize(size_t(cvt.len_cvt));
    }
    auto clip = std::make_shared<AudioClip>();
    clip->channels = wav.channels;
    clip->sample_rate = wav.freq;
    clip->samples.resize(buf.size() / 2);
    std::memcpy(clip->samples.data(), buf.data(), clip->samples.size() * 2);
    return clip;
}

}  // namespace

float AudioClip::length() const {
    if (channels <= 0 || sample_rate <= 0) {
        return 0;
    }
    size_t frames = streamed() ? stream_frames_ : samples.size() / size_t(channels);
    return float(double(frames) / double(sample_rate));
}

std::shared_ptr<AudioClip> AudioClip::decode(std::vector<unsigned char> bytes, AudioFormat format, std::string name,
                                             std::string& err, const AudioLimits& limits) {
    std::shared_ptr<AudioClip> clip =
        format == AudioFormat::Ogg ? load_ogg(bytes, limits, err) : load_wav(bytes, limits, err);
    if (!clip) {
        return nullptr;
    }
    if (format == AudioFormat::Ogg && clip->samples.empty()) {
        Vorbis v = open_vorbis(bytes);
        clip->stream_frames_ = stb_vorbis_stream_length_in_samples(v.get());
        clip->encoded_ = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    }
    clip->name = std::move(name);
    return clip;
}

std::unique_ptr<AudioStream> AudioClip::open_stream(bool mono) const {
    if (!encoded_) {
        return nullptr;
    }
    auto stream = std::make_unique<VorbisStream>(encoded_, mono);
    if (!stream->ok()) {
        return nullptr;
    }
    return stream;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path, std::string name, std::string& err,
                                           const AudioLimits& limits) {
    std::vector<unsigned char> bytes;
    if (!read_file_bytes(path, kMaxFileBytes, bytes, err)) {
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip;
    if (path.ends_with(".ogg")) {
        clip = decode(std::move(bytes), AudioFormat::Ogg, std::move(name), err, limits);
    } else if (path.ends_with(".wav")) {
        clip = decode(std::move(bytes), AudioFormat::Wav, std::move(name), err, limits);
    } else {
        err = "unknown sound format (expected .ogg or .wav)";
    }
    if (!clip) {
        err = path + ": " + err;
        return nullptr;
    }
    return clip;
}
