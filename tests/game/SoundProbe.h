#pragma once
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

// A tone made in memory, as long as asked: what a test source plays.
inline Asset<AudioClip> test_tone(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "test tone";
    clip->sample_rate = 22050;
    clip->samples.resize(size_t(seconds * float(clip->sample_rate)));
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        clip->samples[i] = int16_t(2000 * std::sin(float(i) * 0.05f));
    }
    return {"test tone", clip};
}

// Named audio sources on child objects of a fixture, each with a short tone and
// silent until played; took() tells whether one is playing and stops it, so
// the next play shows again.
class SoundProbe {
public:
    AudioSource& source(GameObject& owner, const std::string& name, float seconds = 0.3f) {
        GameObject& o = owner.scene().create_object(name, &owner);
        auto& s = o.add_component<AudioSource>();
        s.clip = test_tone(seconds);
        s.play_on_activate = false;
        sources_[name] = &s;
        return s;
    }
    bool took(const std::string& name) {
        AudioSource& s = *sources_.at(name);
        const bool playing = s.is_playing();
        s.stop();
        return playing;
    }

private:
    std::map<std::string, Ref<AudioSource>> sources_;
};
