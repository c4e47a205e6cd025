/*
 * Turns the bytes of an Ogg Vorbis or WAV file into a clip of 16-bit samples, or, for a long Ogg
 * file, into a clip that keeps the encoded bytes and is decoded as it plays. load reads the file
 * and picks the format by its ending, decode runs the matching loader, and open_stream gives a
 * playback its own decoder over the shared bytes. Sizes claimed inside a file are checked against
 * the bytes really there before a library acts on them, and decoded size is capped by the limits.
 * A refusal returns null with the reason in err.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "engine/audio/VorbisMemory.h"
#include "engine/core/FileBytes.h"

#define STB_VORBIS_HEADER_ONLY
#include <errand_stb_vorbis.h>

namespace {

// OpenAL takes 1 or 2 channels; rates beyond this are no sound file's.
constexpr int kMaxSampleRate = 384000;

std::string mib(size_t bytes) {
    // Whole mebibytes read as such (67108864 gives "64 MiB"); other sizes are given in bytes, so a
    // small limit is not rounded to 0 MiB.
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

// Whether the comment header (the second Ogg packet) holds what its counts
// claim. stb_vorbis allocates a list of the claimed size before reading it and,
// when that allocation fails, walks the missing list on its way out: a short
// file claiming 2^30 comments would crash the game. Checked before it is opened.
bool vorbis_comments_fit(const std::vector<unsigned char>& bytes) {
    std::vector<unsigned char> packet;
    int packets_done = 0;
    size_t at = 0;
    // Walks page by page, because the comment packet may share a page with others or run on over
    // several. It is gathered whole before its counts are read.
    while (packets_done < 2) {
        if (at + 27 > bytes.size() || std::memcmp(bytes.data() + at, "OggS", 4) != 0) {
            return false;
        }
        size_t segments = bytes[at + 26];
        // The segment table follows the 27 fixed header bytes, one length byte per segment, and
        // the data follows the table. A first page with one 30-byte segment has its data at 28 and
        // the next page at 58.
        size_t data = at + 27 + segments;
        if (data > bytes.size()) {
            return false;
        }
        for (size_t i = 0; i < segments && packets_done < 2; ++i) {
            size_t len = bytes[at + 27 + i];
            if (data + len > bytes.size()) {
                return false;
            }
            if (packets_done == 1) {
                packet.insert(packet.end(), bytes.begin() + std::ptrdiff_t(data),
                              bytes.begin() + std::ptrdiff_t(data + len));
            }
            data += len;
            // A segment shorter than 255 bytes ends its packet.
            packets_done += len < 255 ? 1 : 0;
        }
        at = data;
    }
    // Skips the type byte and the six letters of "vorbis", both checked below before anything is
    // read from this position.
    size_t p = 7;
    auto take_u32 = [&](uint32_t& out) {
        if (packet.size() < p + 4) {
            return false;
        }
        out = uint32_t(packet[p]) | uint32_t(packet[p + 1]) << 8 | uint32_t(packet[p + 2]) << 16 |
              uint32_t(packet[p + 3]) << 24;
        p += 4;
        return true;
    };
    uint32_t vendor = 0;
    uint32_t count = 0;
    // The order matters: the size test guards the reads after it, and take_u32 moves p past the
    // length field before the vendor length is compared with what remains. p never passes the
    // packet's end, so the subtractions here and below cannot wrap.
    if (packet.size() < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0 || !take_u32(vendor) ||
        vendor > packet.size() - p) {
        return false;
    }
    p += vendor;
    // Each comment needs at least its 4-byte length, so 40 remaining bytes can hold no more than
    // 10. Dividing the remainder, rather than multiplying the count, avoids overflow.
    if (!take_u32(count) || count > (packet.size() - p) / 4) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t len = 0;
        if (!take_u32(len) || len > packet.size() - p) {
            return false;
        }
        p += len;
    }
    return true;
}

// An open decoder, closed when it goes. All its memory is drawn from its own
// ledger, so a hostile header asking for gigabytes gets null (and the file is
// refused), and what the decoder leaves behind on a broken file is freed.
constexpr size_t kMaxDecoderBytes = 64u << 20;

// Calls that may allocate run inside a Scope, which points the allocator at this object's ledger
// and at none afterwards. Scopes must not nest, since the inner one's end would leave the outer
// without a ledger. The decoder reads straight from the bytes it was given, so these must outlive
// the object.
class Vorbis {
public:
    explicit Vorbis(const std::vector<unsigned char>& bytes) {
        // The library takes the length as an int, so a larger file is refused before the cast. v_
        // then stays null, which is how callers see a failed open.
        if (bytes.size() > size_t(std::numeric_limits<int>::max()) || !vorbis_comments_fit(bytes)) {
            return;
        }
        Scope scope(*this);
        int error = 0;
        v_ = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &error, nullptr);
    }
    ~Vorbis() {
        Scope scope(*this);
        if (v_) {
            stb_vorbis_close(v_);
        }
        // Comes after the close, which still uses memory from the ledger, and runs even when the
        // open failed, since a failed open may have left blocks there.
        errand_vorbis_release(&ledger_);
    }
    Vorbis(const Vorbis&) = delete;
    Vorbis& operator=(const Vorbis&) = delete;
    explicit operator bool() const { return v_ != nullptr; }

    stb_vorbis_info info() const { return stb_vorbis_get_info(v_); }
    unsigned int length_in_frames() {
        Scope scope(*this);
        return stb_vorbis_stream_length_in_samples(v_);
    }
    // Frames read into out (interleaved), 0 at the end.
    int read(int channels, int16_t* out, int samples) {
        Scope scope(*this);
        // The two counts differ in unit: samples is the room in out over all channels, while the
        // result counts frames. Room for 8192 samples in stereo gives at most 4096 frames.
        return stb_vorbis_get_samples_short_interleaved(v_, channels, out, samples);
    }
    bool rewind() {
        Scope scope(*this);
        return stb_vorbis_seek_start(v_) != 0;
    }
    bool seek(unsigned int frame) {
        Scope scope(*this);
        return stb_vorbis_seek(v_, frame) != 0;
    }

private:
    struct Scope {
        explicit Scope(Vorbis& v) { errand_vorbis_use(&v.ledger_); }
        ~Scope() { errand_vorbis_use(nullptr); }
    };

    errand_vorbis_ledger ledger_{nullptr, 0, kMaxDecoderBytes};
    stb_vorbis* v_ = nullptr;
};

// One playback's way through a streamed clip. The channel count of the file is used for decoding
// and kept apart from the channels it hands out, which is 1 when a mono mix is asked for.
class VorbisStream : public AudioStream {
public:
    VorbisStream(std::shared_ptr<const std::vector<unsigned char>> bytes, bool mono)
        : bytes_(std::move(bytes)), vorbis_(*bytes_), mono_(mono) {
        if (vorbis_) {
            source_channels_ = std::max(1, vorbis_.info().channels);
        }
        channels = mono_ ? 1 : source_channels_;
    }
    bool ok() const { return bool(vorbis_); }

    bool read(std::vector<int16_t>& out, size_t frames) override {
        out.clear();
        if (ended_ || frames == 0) {
            return false;
        }
        scratch_.resize(frames * size_t(source_channels_));
        size_t got = 0;
        // The decoder may return less than asked, so this repeats until the block is full or the
        // file ends. With 600 of 1024 stereo frames read, the next call writes at sample 1200 and
        // asks for 848 more.
        while (got < frames) {
            int n = vorbis_.read(source_channels_, scratch_.data() + got * size_t(source_channels_),
                                 int((frames - got) * size_t(source_channels_)));
            if (n <= 0) {
                // A short last block is still returned as true; the next read then gives false,
                // until a rewind or seek succeeds.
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
                // Averaging keeps the mix within 16 bits where a plain sum could overflow: 1000
                // and -400 give 300.
                out[f] = int16_t(sum / source_channels_);
            }
        }
        return got > 0;
    }

    // A failed rewind leaves the stream ended, so later reads give nothing instead of going on
    // from an unknown place.
    void rewind() override { ended_ = !vorbis_.rewind(); }
    bool seek(size_t frame) override {
        // The range test comes first, so a frame number too large for the decoder is refused
        // rather than cut down to a wrong position.
        ended_ = frame > std::numeric_limits<unsigned int>::max() || !vorbis_.seek((unsigned int)frame);
        return !ended_;
    }

private:
    // Declared before vorbis_, so it is set before the decoder opens on it and released after the
    // decoder closes. Swapping the two would break both.
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
    Vorbis vorbis_;
    bool mono_ = false;
    bool ended_ = false;
    int source_channels_ = 1;
    std::vector<int16_t> scratch_;
};

// Decodes a short sound whole; a long one (stream_frames set) keeps no samples.
std::shared_ptr<AudioClip> load_ogg(const std::vector<unsigned char>& bytes, const AudioLimits& limits,
                                    size_t& stream_frames, std::string& err) {
    Vorbis v(bytes);
    if (!v) {
        err = "not a readable Ogg Vorbis file";
        return nullptr;
    }
    stb_vorbis_info info = v.info();
    if (info.channels <= 0 || info.channels > 2 || info.sample_rate == 0 || info.sample_rate > kMaxSampleRate) {
        err = "an Ogg Vorbis file of " + std::to_string(info.channels) + " channels at " +
              std::to_string(info.sample_rate) + " Hz (1 or 2 channels, up to 384000 Hz)";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->channels = info.channels;
    clip->sample_rate = int(info.sample_rate);
    unsigned int frames = v.length_in_frames();
    // Compared as doubles, so the product cannot overflow. With a limit of 10 seconds at 44100 Hz,
    // 441000 frames are still decoded whole and 441001 are streamed. A streamed clip returns here
    // with its format set and no samples.
    if (double(frames) > double(limits.stream_seconds) * double(info.sample_rate)) {
        stream_frames = frames;
        return clip;
    }
    // Decoded whole, a block at a time, so a file that lies about its length
    // is refused at the limit rather than filling memory.
    const size_t max_samples = limits.max_decoded_bytes / sizeof(int16_t);
    const size_t block = 4096 * size_t(info.channels);
    for (;;) {
        size_t at = clip->samples.size();
        // Grows by a full block for the decoder to write into, then shrinks to what it delivered:
        // 1000 stereo frames keep 2000 of the 8192 new samples. A negative result keeps none.
        clip->samples.resize(at + block);
        int n = v.read(info.channels, clip->samples.data() + at, int(block));
        clip->samples.resize(at + size_t(std::max(n, 0)) * size_t(info.channels));
        if (n <= 0) {
            break;
        }
        // Tested after each block, so memory passes the limit by less than one block before the
        // file is refused.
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

uint32_t read_u32le(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// SDL allocates what a chunk header claims before it reads: a 40-byte file
// that claims 4 GiB of samples must be refused here, not by running out of memory.
bool check_wav_chunks(const std::vector<unsigned char>& bytes, std::string& err) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        err = "not a WAV file (no RIFF WAVE header)";
        return false;
    }
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = read_u32le(bytes.data() + at + 4);
        // The loop condition guarantees the 8 header bytes, so the subtraction cannot wrap.
        if (size > bytes.size() - at - 8) {
            std::string id(reinterpret_cast<const char*>(bytes.data() + at), 4);
            for (char& c : id) {
                // The id comes from the file and goes into a message, so bytes that do not print
                // become question marks.
                c = c >= ' ' && c <= '~' ? c : '?';
            }
            err = "a WAV chunk '" + id + "' claims " + std::to_string(size) + " bytes, more than the file holds";
            return false;
        }
        // Chunks start on even offsets: a 5-byte chunk at 12 is followed by a pad byte and the
        // next one starts at 26. A pad beyond the file's end just ends the loop.
        at += 8 + size + (size & 1);
    }
    return true;
}

std::shared_ptr<AudioClip> load_wav(const std::vector<unsigned char>& bytes, const AudioLimits& limits,
                                    std::string& err) {
    if (!check_wav_chunks(bytes, err)) {
        return nullptr;
    }
    SDL_AudioSpec wav{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 makes SDL close rw itself, on failure too, so it must not be closed here.
    if (!SDL_LoadWAV_RW(rw, 1, &wav, &data, &length)) {
        err = std::string("not a readable WAV file: ") + SDL_GetError();
        return nullptr;
    }
    // Frees SDL's buffer on the early returns below.
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(data, SDL_FreeWAV);
    if (wav.channels == 0 || wav.channels > 2 || wav.freq <= 0 || wav.freq > kMaxSampleRate) {
        err = "a WAV file of " + std::to_string(wav.channels) + " channels at " + std::to_string(wav.freq) +
              " Hz (1 or 2 channels, up to 384000 Hz)";
        return nullptr;
    }
    SDL_AudioCVT cvt{};
    // Only the sample format changes; channels and rate are the same on both sides. The result is
    // negative when there is no conversion, 0 when none is needed and 1 when one is.
    int needed = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels, wav.freq);
    if (needed < 0) {
        err = std::string("unsupported WAV format: ") + SDL_GetError();
        return nullptr;
    }
    // Judged from the ratio before the conversion buffer is allocated. 8-bit samples double in
    // size, so 1 MiB of them counts as 2 MiB.
    double decoded = needed > 0 ? double(length) * cvt.len_ratio : double(length);
    if (decoded > double(limits.max_decoded_bytes)) {
        err = "decodes to more than " + mib(limits.max_decoded_bytes) + " of samples; refused";
        return nullptr;
    }
    std::vector<Uint8> buf(data, data + length);
    owned.reset();
    if (needed > 0) {
        cvt.len = int(length);
        // SDL converts in place, so the buffer must first hold the largest size reached on the
        // way, len_mult times the input. len_cvt is the size that is left: 1000 bytes of 8-bit
        // sound end as 2000 bytes, or 1000 samples.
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
    // A stray odd byte at the end is dropped by the division.
    clip->samples.resize(buf.size() / 2);
    std::memcpy(clip->samples.data(), buf.data(), clip->samples.size() * 2);
    return clip;
}

}  // namespace

float AudioClip::length() const {
    if (channels <= 0 || sample_rate <= 0) {
        return 0;
    }
    // Divided as doubles, since a float cannot hold large frame counts exactly: 88200 frames at
    // 44100 Hz last 2 seconds.
    return float(double(frames()) / double(sample_rate));
}

size_t AudioClip::frames() const {
    if (channels <= 0) {
        return 0;
    }
    // A streamed clip has no samples to count, so it gives the length found when it was loaded.
    // Otherwise 88200 stereo samples are 44100 frames.
    return streamed() ? stream_frames_ : samples.size() / size_t(channels);
}

std::shared_ptr<AudioClip> AudioClip::decode(std::vector<unsigned char> bytes, AudioFormat format, std::string name,
                                             std::string& err, const AudioLimits& limits) {
    size_t stream_frames = 0;
    std::shared_ptr<AudioClip> clip =
        format == AudioFormat::Ogg ? load_ogg(bytes, limits, stream_frames, err) : load_wav(bytes, limits, err);
    if (!clip) {
        return nullptr;
    }
    // Only load_ogg sets this, so a WAV file is held decoded whatever its length.
    if (stream_frames > 0) {
        // Music and ambience: the encoded bytes stay, each playback decodes its own way through them.
        clip->stream_frames_ = stream_frames;
        // The bytes may be moved only now: the decoder load_ogg opened on them is gone once it has
        // returned.
        clip->encoded_ = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    }
    clip->name = std::move(name);
    return clip;
}

std::unique_ptr<AudioStream> AudioClip::open_stream(bool mono) const {
    // Null for a clip decoded whole, whose samples are used directly. The stream shares ownership
    // of the bytes, so it can outlive the clip.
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
    // The ending is matched exactly, in lower case, and must agree with the content, since each
    // decoder refuses the other's format.
    if (path.ends_with(".ogg")) {
        clip = decode(std::move(bytes), AudioFormat::Ogg, std::move(name), err, limits);
    } else if (path.ends_with(".wav")) {
        clip = decode(std::move(bytes), AudioFormat::Wav, std::move(name), err, limits);
    } else {
        err = "unknown sound format (expected .ogg or .wav)";
    }
    if (!clip) {
        // The decoders know nothing of the path, so it is put in front of their reason here.
        err = path + ": " + err;
        return nullptr;
    }
    return clip;
}
