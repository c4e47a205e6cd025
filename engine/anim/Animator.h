#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"

// Plays animation clips on its object and the objects below it: a controller
// of named states, bool parameters and transitions, or one clip on its own
// (cut scenes). Runs on scaled time, so a paused game holds it.
class Animator : public Component {
public:
    // A controller file (content/animations/<name>.controller.json), or
    std::string controller;
    // a single clip played as the state "Default".
    std::string clip;
    float speed = 1;
    bool play_on_activate = true;
    bool unscaled_time = false;

    // Starts a state from its beginning.
    void play(std::string state);
    void set_bool(const std::string& name, bool value);
    bool get_bool(const std::string& name) const;
    const std::string& current_state() const { return state_; }
    // Seconds into the current state's clip.
    float state_time() const { return time_; }
    // True while a non-looping clip has not reached its end.
    bool is_playing() const;

    // Samples every track at the current time and applies it.
    void evaluate();

protected:
    void on_activate() override;
    void on_frame() override;

private:
    struct Binding {
        const AnimationTrack* track = nullptr;
        Ref<GameObject> object;
        Ref<Component> component;
        const FieldInfo* field = nullptr;
    };

    bool load();
    void bind();
    std::shared_ptr<AnimationClip> clip_of(const AnimatorController::State& state);
    void fire_events(float from, float to);
    void check_transitions();
    GameObject* resolve(const std::string& path) const;

    std::shared_ptr<AnimatorController> controller_data_;
    std::shared_ptr<AnimationClip> current_clip_;
    // Keyed by the clip's name too: the single clip of a controller-less
    // animator may be changed and played again.
    struct StateClip {
        const AnimatorController::State* state = nullptr;
        std::string name;
        std::shared_ptr<AnimationClip> clip;
    };
    std::vector<StateClip> state_clips_;
    const AnimatorController::State* state_data_ = nullptr;
    AnimatorController::State single_state_;
    std::vector<std::pair<std::string, bool>> parameters_;
    std::vector<Binding> bindings_;
    std::string state_;
    float time_ = 0;
    bool loaded_ = false;
    bool load_failed_ = false;
};
BOOST_DESCRIBE_STRUCT(Animator, (Component), (controller, clip, speed, play_on_activate, unscaled_time, play))
