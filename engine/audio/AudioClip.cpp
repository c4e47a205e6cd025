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

bool ends_with(const std::string& s, const char* suffix) {
    std::string suf(suffix);
    return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

std::shared_ptr<AudioClip> load_ogg(const std::vector<unsigned char>& bytes, std::string& err) {
    int channels = 0;
    int rate = 0;
    short* out = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &out);
    if (frames < 0 || !out || channels <= 0) {
        std::free(out);
        err = "not a readable Ogg Vorbis file";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->channels = channels;
    clip->sample_rate = rate;
    clip->samples.assign(out, out + size_t(frames) * size_t(channels));
    std::free(out);
    return clip;
}

std::shared_ptr<AudioClip> load_wav(const std::vector<unsigned char>& bytes, std::string& err) {
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!SDL_LoadWAV_RW(rw, 1, &wav, &data, &length)) {
        err = std::string("not a readable WAV file: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioCVT cvt{};
    int needed = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels, wav.freq);
    std::vector<Uint8> buf;
    if (needed < 0) {
        SDL_FreeWAV(data);
        err = std::string("unsupported WAV format: ") + SDL_GetError();
        return nullptr;
    }
    buf.assign(data, data + length);
    SDL_FreeWAV(data);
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
    // Whole frames: a trailing part-frame is not played.
    return float(samples.size() / size_t(channels)) / float(sample_rate);  // NOLINT(bugprone-integer-division)
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path, std::string name, std::string& err) {
    std::vector<unsigned char> bytes;
    if (!read_file_bytes(path, kMaxFileBytes, bytes, err)) {
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip;
    if (ends_with(path, ".ogg")) {
        clip = load_ogg(bytes, err);
    } else if (ends_with(path, ".wav")) {
        clip = load_wav(bytes, err);
    } else {
        err = "unknown sound format (expected .ogg or .wav)";
    }
    if (!clip) {
        err = path + ": " + err;
        return nullptr;
    }
    clip->name = std::move(name);
    return clip;
}
