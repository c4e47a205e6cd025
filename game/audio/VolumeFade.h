#pragma once
#include <algorithm>

// The arithmetic of the game's volume fades, written once for the ambience
// mixers. A fade is a share of the way from one volume to another.
namespace volume_fade {

// The share of a fade lasting duration seconds that `seconds` covers. A
// duration of zero or less is covered at once rather than never (and a paused
// frame of such a fade gives 1, not a NaN volume).
inline float share(float seconds, float duration) {
    return duration > 0 ? seconds / duration : 1.0f;
}

// The volume `share` of the way from `from` to `to`; the share is clamped to
// [0, 1], so the last frame lands on `to` exactly.
inline float volume(float from, float to, float share) {
    const float s = std::clamp(share, 0.0f, 1.0f);
    return from * (1 - s) + to * s;
}

}  // namespace volume_fade
