#include "game/audio/SoundCaptions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(SoundCaptions)

namespace {

// Within 60 degrees of the view a sound counts as ahead and gets no mark;
// beyond 120 it is behind.
constexpr float kAheadDegrees = 60;
constexpr float kBehindDegrees = 120;

}  // namespace

void SoundCaptions::take(const HeardSound& sound) {
    Side side = Side::Ahead;
    if (sound.spatial && (sound.direction.x != 0 || sound.direction.z != 0)) {
        float degrees = glm::degrees(std::atan2(sound.direction.x, sound.direction.z));
        if (std::abs(degrees) > kBehindDegrees) {
            side = Side::Behind;
        } else if (degrees < -kAheadDegrees) {
            side = Side::Left;
        } else if (degrees > kAheadDegrees) {
            side = Side::Right;
        }
    }
    // Several clips may share a text (four footsteps are one caption): the
    // nearest of them speaks for all.
    auto same = std::find_if(lines_.begin(), lines_.end(),
                             [&](const Line& l) { return l.caption->text == sound.caption->text; });
    if (same == lines_.end()) {
        lines_.push_back({sound.caption, side, sound.distance, 1.0f, true});
    } else if (!same->heard || sound.distance < same->distance || sound.caption->priority > same->caption->priority) {
        *same = {sound.caption, side, sound.distance, 1.0f, true};
    }
}

void SoundCaptions::show(size_t slot, const Line* line) {
    Text* text = CaptionLines[slot].get();
    if (!text) {
        return;
    }
    scratch_.clear();
    if (line) {
        if (line->side == Side::Left) {
            scratch_ += "\u00ab ";
        }
        scratch_ += line->caption->text;
        if (line->side == Side::Right) {
            scratch_ += " \u00bb";
        } else if (line->side == Side::Behind) {
            scratch_ += " (behind)";
        }
        text->color.a = line->alpha;
    }
    // Written only when it changes: a new string every frame would allocate.
    if (text->text != scratch_) {
        text->text = scratch_;
    }
}

void SoundCaptions::on_frame() {
    auto* prefs = world().system<Preferences>();
    auto* audio = world().system<Audio>();
    if (!prefs || !audio || setting(*prefs, prefs_keys::Captions) != 1) {
        lines_.clear();
        for (size_t i = 0; i < CaptionLines.size(); ++i) {
            show(i, nullptr);
        }
        return;
    }
    for (Line& l : lines_) {
        l.heard = false;
    }
    audio->heard_sounds(heard_);
    for (const HeardSound& sound : heard_) {
        take(sound);
    }
    // Sounds that ended fade on unscaled time, so a caption does not hang on
    // screen while the game is paused.
    const float fade = fadeTime > 0 ? world().time().unscaled_delta / fadeTime : 1.0f;
    for (Line& l : lines_) {
        if (!l.heard) {
            l.alpha -= fade;
        }
    }
    std::erase_if(lines_, [](const Line& l) { return l.alpha <= 0; });
    std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
        if (a.caption->priority != b.caption->priority) {
            return a.caption->priority > b.caption->priority;
        }
        return a.distance < b.distance;
    });
    for (size_t i = 0; i < CaptionLines.size(); ++i) {
        show(i, i < lines_.size() ? &lines_[i] : nullptr);
    }
}
