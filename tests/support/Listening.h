#pragma once
// Measures of what the loopback device renders (interleaved stereo, 44.1 kHz),
// and the clips to render: the ear of the audio tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace listening {

constexpr int kRate = 44100;

// White noise (a fixed sequence), loud and rich in highs.
inline Asset<AudioClip> noise(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "noise";
    clip->sample_rate = kRate;
    clip->samples.resize(size_t(seconds * float(kRate)));
    uint32_t x = 12345;
    for (int16_t& s : clip->samples) {
        x = x * 1664525u + 1013904223u;
        s = int16_t(int(x >> 16) - 32768) / 4;
    }
    return {"noise", clip};
}

// A click: five milliseconds of noise, then nothing.
inline Asset<AudioClip> click() {
    Asset<AudioClip> c = noise(0.005f);
    c.name = c.loaded->name = "click";
    return c;
}

// The share of the signal's energy in its first differences: near 0 for a
// low hum, near 2 for white noise; a low-pass lowers it.
inline double high_share(const std::vector<int16_t>& stereo) {
    double all = 0;
    double high = 0;
    for (size_t i = 2; i + 1 < stereo.size(); i += 2) {
        const double m = double(stereo[i]) + double(stereo[i + 1]);
        const double prev = double(stereo[i - 2]) + double(stereo[i - 1]);
        all += m * m;
        high += (m - prev) * (m - prev);
    }
    return all > 0 ? high / all : 0;
}

inline double energy(const std::vector<int16_t>& stereo) {
    double e = 0;
    for (int16_t s : stereo) {
        e += double(s) * double(s);
    }
    return e;
}

// Left energy over right energy.
inline double balance(const std::vector<int16_t>& stereo) {
    double l = 0;
    double r = 0;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        l += double(stereo[i]) * double(stereo[i]);
        r += double(stereo[i + 1]) * double(stereo[i + 1]);
    }
    return r > 0 ? l / r : 1e9;
}

// Seconds from the start until the sound last stood above `drop` times its
// level 50 ms in (0.03 is 30 dB down), in 10 ms windows: how long a short
// sound's reverb rings on once the sound itself has passed. The loudest moment
// would be the sound itself, which says little of the room.
inline double ring_time(const std::vector<int16_t>& stereo, double drop = 0.03) {
    const size_t window = kRate / 100 * 2;
    std::vector<double> rms;
    for (size_t at = 0; at + window <= stereo.size(); at += window) {
        double e = 0;
        for (size_t i = at; i < at + window; ++i) {
            e += double(stereo[i]) * double(stereo[i]);
        }
        rms.push_back(std::sqrt(e / double(window)));
    }
    const double peak = rms.size() > 5 ? rms[5] : 0;
    size_t last = 0;
    for (size_t i = 0; i < rms.size(); ++i) {
        if (rms[i] > peak * drop && peak > 0) {
            last = i;
        }
    }
    return double(last + 1) / 100.0;
}

}  // namespace listening
