#pragma once
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// A sound on an object. With play_on_activate it starts each time it becomes
// active and, like every source, it stops when it is deactivated: many of the
// game's sounds are objects that the code only switches on and off. A 2D
// source plays at the listener; a 3D one sounds from its object's position,
// heard from the main camera (Camera::main, else the object tagged "MainCamera").
class AudioSource : public Component {
public:
    Asset<AudioClip> clip;
    // 0..1; set_volume clamps at once, a value written directly is clamped at
    // the end of the frame.
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool play_on_activate = true;
    bool spatial = false;
    float min_distance = 1;
    float max_distance = 30;

    // From the start, also when it is already playing.
    void play();
    // Plays a clip over whatever this source plays, at volume x volume_scale.
    void play_once(const Asset<AudioClip>& once, float volume_scale = 1.0f);
    void stop();
    void pause();
    void resume();
    // True from play until the clip ends (never for a looping clip until stopped),
    // one-shots included; false while paused.
    bool is_playing() const;
    void set_volume(float v);

    // Engine use: the OpenAL source, 0 until it first plays.
    uint32_t al_source() const { return source_; }
    // How many walls muffle it now, eased over a few frames (0 in the open,
    // and always for a 2D source).
    float occlusion() const { return occlusion_; }

protected:
    void on_activate() override;
    void on_deactivate() override;

private:
    friend class Audio;
    uint32_t source_ = 0;
    float occlusion_ = 0;
    // False until the walls were first counted: a new sound starts muffled as
    // it should be rather than easing in from the open.
    bool occlusion_known_ = false;
};
BOOST_DESCRIBE_STRUCT(AudioSource, (Component),
                      (clip, volume, pitch, loop, play_on_activate, spatial, min_distance, max_distance, play, stop,
                       pause, resume))
