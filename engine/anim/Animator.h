#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/SkeletalPose.h"
#include "engine/core/Component.h"
#include "engine/render/ModelRenderer.h"

struct ModelAnimation;
struct ModelData;

// Plays animation clips on its object and the objects below it: a controller
// of named states, bool parameters and transitions, or one clip on its own
// (cut scenes). Runs on scaled time, so a paused game holds it.
//
// A state may also play a motion on a skinned model: one of its clips, or a
// blend of walks and runs weighted by how fast the object goes over the
// ground (its NavMeshAgent's velocity, or its own travel), played at the rate
// that keeps the planted foot still. Each change of state blends from the
// pose the model had over the new state's fade. The model clips' events
// call methods on this object's components.
class Animator : public Component {
public:
    // A controller file (content/animations/<name>.controller.json), or
    std::string controller;
    // a single clip played as the state "Default".
    std::string clip;
    float speed = 1;
    bool play_on_activate = true;
    bool unscaled_time = false;
    // The skinned model the states' motions pose.
    Ref<ModelRenderer> model;

    // Starts a state from its beginning.
    void play(std::string state);
    void set_bool(const std::string& name, bool value);
    // A bool that the first transition it lets through sets back to false.
    void set_trigger(const std::string& name);
    bool get_bool(const std::string& name) const;
    const std::string& current_state() const { return state_; }
    // Seconds into the current state's clip.
    float state_time() const { return time_; }
    // True while a non-looping clip has not reached its end.
    bool is_playing() const;

    // Samples every track at the current time and applies it.
    void evaluate();

    // The model's pose this frame (empty before its first motion).
    const SkeletalPose& pose() const { return pose_; }
    // How far through its cycle the motion is, 0 to 1.
    float motion_phase() const { return phase_; }
    // The speed over the ground the motion was matched to this frame (m/s).
    float ground_speed() const { return ground_speed_; }
    // The model clip weighing most in the motion this frame, or null.
    const ModelAnimation* leading_motion() const;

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
    // The state's motion starts, blending from the pose shown.
    void start_motion(const AnimatorController::State& state);
    void advance_motion(float dt);
    void measure_ground_speed(float dt);
    // The model's children that follow its joints, placed on the pose.
    void place_attachments();

    struct MotionClip {
        const ModelAnimation* clip = nullptr;
        float at = 0;
    };
    std::shared_ptr<const ModelData> model_data_;
    std::vector<MotionClip> motion_;
    const AnimatorController::State* motion_state_ = nullptr;
    std::vector<float> motion_weights_;
    bool motion_loops_ = false;
    float phase_ = 0;
    SkeletalPose pose_;
    SkeletalPose from_pose_;
    SkeletalPose scratch_;
    float fade_left_ = 0;
    float fade_length_ = 0;
    float ground_speed_ = 0;
    vec3 last_position_{0};
    bool has_last_position_ = false;
    std::vector<std::string> unheard_events_;
    std::vector<std::string> triggers_;
    struct Attached {
        Ref<GameObject> object;
        int joint = -1;
        vec3 at{0};
    };
    std::vector<Attached> attachments_;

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
BOOST_DESCRIBE_STRUCT(Animator, (Component), (controller, clip, speed, play_on_activate, unscaled_time, model, play))
// Most animators move objects alone and pose no model.
ERRAND_OPTIONAL_REFERENCES(Animator, model)
