/*
 * Plays keyed clips on an object and its children, and poses a skinned model, either from a single
 * clip or from the states of a controller. Activation loads the data and enters the first state;
 * after that each frame checks the transitions, advances the model's motion, then advances the
 * keyed clip, writes its tracks and fires the events passed. Both a transition and a direct call
 * enter a state through play(), which resets the clock and rebinds the tracks. The keyed clip runs
 * on time_ in seconds, while the model's clips share phase_, a fraction of their cycle from 0 to
 * 1.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/JointAttachment.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/model/ModelData.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/scene/Content.h"

ERRAND_REGISTER_COMPONENT(Animator)

namespace {
// A world without a Content system falls back to the default folder.
std::string content_dir_of(World& world) {
    const Content* content = world.system<Content>();
    return content ? content->directory() : Content::default_directory();
}
}  // namespace

// Does its work once. A failure is remembered as well, so a missing controller is logged a single
// time and not at each later play() or set_bool().
bool Animator::load() {
    if (loaded_ || load_failed_) {
        return loaded_;
    }
    std::string err;
    std::string dir = content_dir_of(world());
    if (!controller.empty()) {
        controller_data_ = AnimationLibrary::controller(dir, controller, err);
        if (!controller_data_) {
            Log::error("Animator on " + game_object().path() + ": " + err);
            load_failed_ = true;
            return false;
        }
        // A copy, because the controller is shared through the library's cache while set_bool()
        // changes the values of this animator alone.
        parameters_ = controller_data_->parameters;
    } else {
        // A lone clip is wrapped as a state named "Default", so the playing code needs no second
        // path. Its loop is false, but the clip's own loop flag still makes it repeat.
        single_state_ = {"Default", clip, false, 1, {}, 0.2f};
    }
    loaded_ = true;
    return true;
}

// Loading comes before the play_on_activate test, so the parameters are ready even when nothing
// starts yet. With it set, each activation begins the default state again from time 0.
void Animator::on_activate() {
    if (!load()) {
        return;
    }
    if (!play_on_activate) {
        return;
    }
    if (controller_data_) {
        play(controller_data_->default_state);
    } else if (!clip.empty()) {
        play("Default");
    }
}

// Enters a state from its start, even if it is the current one. An unknown name is logged and
// leaves whatever was playing untouched.
void Animator::play(std::string state) {
    if (!load()) {
        return;
    }
    const AnimatorController::State* s = controller_data_ ? controller_data_->state(state) : nullptr;
    if (!controller_data_ && state == "Default") {
        s = &single_state_;
    }
    if (!s) {
        Log::error("Animator on " + game_object().path() + ": unknown state '" + state + "'");
        return;
    }
    state_data_ = s;
    state_ = s->name;
    time_ = 0;
    // A state without a clip, or one whose clip fails to load, leaves this null; bind() then just
    // drops the old bindings and evaluate() has nothing to write.
    current_clip_.reset();
    if (!s->clip.empty()) {
        current_clip_ = clip_of(*s);
    }
    // The bindings point at the tracks of the current clip, so they must be rebuilt before
    // evaluate() uses them. Evaluating right away shows the first pose without waiting for the
    // next frame.
    bind();
    evaluate();
    // Events keyed at the very start fire as the state begins.
    fire_events(-1.0f, 0.0f);
    start_motion(*s);
}

// A state without motion returns before motion_ is touched, so the model goes on with the motion
// of the state before. is_playing() compares motion_state_ with state_data_ to tell the two apart.
void Animator::start_motion(const AnimatorController::State& state) {
    if (state.motion.empty() || !model) {
        return;
    }
    // The model's data is fetched when a state first needs it, and tried again at the next such
    // state if it was not there. Attached children are gathered in that same step, so one added to
    // the model later is not followed.
    if (!model_data_) {
        model_data_ = model->data();
        if (model_data_ && !model_data_->skinned()) {
            Log::error("Animator on " + game_object().path() + ": model '" + model->model + "' has no skin to pose");
            model_data_.reset();
        }
        if (!model_data_) {
            return;
        }
        for (GameObject* child : model->game_object().children()) {
            const JointAttachment* a = child->get_component<JointAttachment>();
            if (!a) {
                continue;
            }
            int joint = -1;
            for (size_t i = 0; i < model_data_->skin.joints.size(); ++i) {
                if (model_data_->skin.joints[i].name == a->joint) {
                    joint = int(i);
                }
            }
            if (joint < 0) {
                Log::error("Animator on " + game_object().path() + ": model '" + model->model + "' has no joint '" +
                           a->joint + "' for " + child->path());
                continue;
            }
            Attached& at = attachments_.emplace_back();
            at.object.reset(child);
            at.joint = joint;
            at.at = a->at;
        }
    }
    // A gait is a set of clips that all loop and all cover ground, which makes their phases
    // comparable: 0.6 of a walk can carry on as 0.6 of a run.
    auto gait = [](const std::vector<MotionClip>& clips) {
        return !clips.empty() && std::all_of(clips.begin(), clips.end(), [](const MotionClip& m) {
            return m.clip->loop && m.clip->ground_speed > 0;
        });
    };
    // Must be taken before motion_ is cleared, as it describes the motion being left.
    const bool was_gait = gait(motion_);
    motion_.clear();
    for (const AnimatorController::Motion& m : state.motion) {
        // The pointer is into model_data_, which this animator keeps. A clip the model lacks is
        // logged and left out, and the others still blend.
        const ModelAnimation* a = model_data_->animation(m.clip);
        if (!a) {
            Log::error("Animator on " + game_object().path() + ": model '" + model->model + "' has no clip '" + m.clip +
                       "'");
            continue;
        }
        motion_.push_back({a, m.at});
    }
    motion_weights_.assign(motion_.size(), 0.0f);
    motion_state_ = &state;
    // From walk to run and back the stride goes on where it was.
    const float carried = was_gait && gait(motion_) ? phase_ : 0.0f;
    motion_loops_ =
        state.loop || std::any_of(motion_.begin(), motion_.end(), [](const MotionClip& m) { return m.clip->loop; });
    phase_ = carried;
    // Blend from whatever the model showed, even halfway through another fade.
    if (!pose_.empty() && state.fade > 0) {
        // The first motion has no earlier pose to come from and starts without a fade.
        from_pose_ = pose_;
        fade_left_ = fade_length_ = state.fade;
    } else {
        fade_left_ = fade_length_ = 0;
    }
    // With a step of 0 this poses the model at once but moves no phase and fires no events. Under
    // a fade it shows from_pose_ unchanged, so the switch itself is not visible.
    advance_motion(0);
}

// Runs after the palette is filled, since it reads this frame's joint matrices. Each attached
// object gets its point a.at carried along by its joint, and the joint's rotation.
void Animator::place_attachments() {
    const std::vector<glm::mat4>& palette = model->palette;
    for (const Attached& a : attachments_) {
        GameObject* o = a.object.get();
        // The object may be gone since it was gathered, and the joint index is checked against the
        // palette actually present.
        if (!o || size_t(a.joint) >= palette.size()) {
            continue;
        }
        const glm::mat4& m = palette[size_t(a.joint)];
        o->transform().set_local_position(vec3(m * vec4(a.at, 1)));
        o->transform().set_local_rotation(glm::normalize(glm::quat_cast(glm::mat3(m))));
    }
}

// Starting from -1 lets even a clip of weight 0 be chosen, so the result is null just when there
// are no motions. On a tie the earlier clip wins.
const ModelAnimation* Animator::leading_motion() const {
    const ModelAnimation* best = nullptr;
    float weight = -1;
    for (size_t i = 0; i < motion_.size(); ++i) {
        if (motion_weights_[i] > weight) {
            weight = motion_weights_[i];
            best = motion_[i].clip;
        }
    }
    return best;
}

// Height is left out, so a fall does not count as walking. Without an active agent the speed comes
// from the distance moved: 3 along x and 4 along z in 0.5 seconds gives 10. On the first call, or
// with dt at 0, the earlier speed stays.
void Animator::measure_ground_speed(float dt) {
    const vec3 here = transform().position();
    const NavMeshAgent* agent = get_component<NavMeshAgent>();
    if (agent && agent->is_active()) {
        const vec3 v = agent->velocity();
        ground_speed_ = std::sqrt(v.x * v.x + v.z * v.z);
    } else if (has_last_position_ && dt > 0) {
        const vec3 d = here - last_position_;
        ground_speed_ = std::sqrt(d.x * d.x + d.z * d.z) / dt;
    }
    last_position_ = here;
    has_last_position_ = true;
}

// One frame of the model's motion: the blend's weights from the speed, the
// phase moved on at the rate that matches the feet to the ground, the events
// passed, and the pose handed to the model.
void Animator::advance_motion(float dt) {
    if (motion_.empty() || !model_data_ || !model) {
        return;
    }
    const ModelSkin& skin = model_data_->skin;
    std::fill(motion_weights_.begin(), motion_weights_.end(), 0.0f);
    if (motion_.size() == 1 || ground_speed_ <= motion_.front().at) {
        motion_weights_.front() = 1;
    } else if (ground_speed_ >= motion_.back().at) {
        motion_weights_.back() = 1;
    } else {
        // Relies on the motions being in rising order of at. With clips at 0, 1.5 and 4 and a
        // speed of 2, f is 0.5 / 2.5 = 0.2, so the second clip gets 0.8 and the third 0.2. At most
        // two weights are above 0, and they add up to 1.
        for (size_t i = 0; i + 1 < motion_.size(); ++i) {
            if (ground_speed_ < motion_[i + 1].at) {
                const float f = (ground_speed_ - motion_[i].at) / (motion_[i + 1].at - motion_[i].at);
                motion_weights_[i] = 1 - f;
                motion_weights_[i + 1] = f;
                break;
            }
        }
    }
    // The cycle's length is blended like the pose: lengths of 1.0 and 0.6 at weights 0.8 and 0.2
    // give 0.92 seconds for one turn of phase_.
    float length = 0, ground = 0;
    for (size_t i = 0; i < motion_.size(); ++i) {
        length += motion_weights_[i] * motion_[i].clip->length;
        ground += motion_weights_[i] * motion_[i].clip->ground_speed;
    }
    // A walk or run plays as fast as the body moves: its planted foot keeps
    // still on the ground. Held within reason for a body that barely moves.
    float rate = 1;
    if (motion_loops_ && ground > 0) {
        // Clips made for a ground speed of 2 under a body moving at 3 play at 1.5 times their
        // pace. A body at rest still gets 0.3.
        rate = std::clamp(ground_speed_ / ground, 0.3f, 2.5f);
    }
    const float before = phase_;
    if (length > 0 && dt > 0) {
        phase_ += dt * rate / length;
    }
    bool wrapped = false;
    if (motion_loops_) {
        if (phase_ >= 1) {
            phase_ = std::fmod(phase_, 1.0f);
            wrapped = true;
        }
    } else {
        phase_ = std::min(phase_, 1.0f);
    }

    bool first = true;
    for (size_t i = 0; i < motion_.size(); ++i) {
        if (motion_weights_[i] <= 0) {
            continue;
        }
        // All clips are sampled at the same fraction of their own length, which keeps their
        // strides in step. The first goes straight into pose_, and a second is blended over it by
        // its own weight.
        skeletal::sample(skin, *motion_[i].clip, phase_ * motion_[i].clip->length, first ? pose_ : scratch_);
        if (!first) {
            skeletal::blend(pose_, scratch_, motion_weights_[i]);
        }
        first = false;
    }
    if (fade_left_ > 0) {
        fade_left_ = std::max(0.0f, fade_left_ - dt);
        // k runs from 0 to 1 over the fade, and the next line eases both ends. With 0.05 of 0.2
        // seconds left, k is 0.75 and eased about 0.84.
        const float k = 1 - fade_left_ / fade_length_;
        const float eased = k * k * (3 - 2 * k);
        // from_pose_ toward this state's pose: blend the other way round into pose_.
        scratch_ = from_pose_;
        skeletal::blend(scratch_, pose_, eased);
        std::swap(scratch_, pose_);
    }
    skeletal::palette(skin, pose_, model->palette);
    place_attachments();

    // The leading clip's events, by their place in the cycle.
    const ModelAnimation* lead = leading_motion();
    if (!lead || lead->length <= 0 || dt <= 0) {
        return;
    }
    for (const ModelAnimationEvent& e : lead->events) {
        const float at = e.time / lead->length;
        // A cycle that wrapped covers two stretches: going from 0.9 to 0.1 passes events at 0.95
        // and 0.05 but not one at 0.5.
        const bool passed = wrapped ? (at > before || at <= phase_) : (at > before && at <= phase_);
        if (!passed) {
            continue;
        }
        bool called = false;
        for (const auto& c : game_object().components()) {
            if (c->class_info() && c->class_info()->method(e.method)) {
                call_method(*c, e.method);
                called = true;
                break;
            }
        }
        // Each unanswered event name is warned about once, as a looping clip would otherwise
        // repeat it every cycle.
        if (!called && std::find(unheard_events_.begin(), unheard_events_.end(), e.method) == unheard_events_.end()) {
            unheard_events_.push_back(e.method);
            Log::warning("Animator on " + game_object().path() + ": no component here takes the model's event " +
                         e.method);
        }
    }
}

std::shared_ptr<AnimationClip> Animator::clip_of(const AnimatorController::State& state) {
    // Each state's clip is looked up once: a walk that stops and starts goes
    // back and forth between two states without building a path each time.
    for (const StateClip& known : state_clips_) {
        if (known.state == &state && known.name == state.clip) {
            return known.clip;
        }
    }
    std::string err;
    std::shared_ptr<AnimationClip> clip = AnimationLibrary::clip(content_dir_of(world()), state.clip, err);
    if (!clip) {
        Log::error("Animator on " + game_object().path() + ": " + err);
    }
    // A failed lookup is stored as null too, so its error is logged once for the state and not at
    // each entry.
    state_clips_.push_back({&state, state.clip, clip});
    return clip;
}

void Animator::set_bool(const std::string& name, bool value) {
    // Loading first matters: load() replaces parameters_ with the controller's values and would
    // wipe out one set before it.
    load();
    for (auto& [n, v] : parameters_) {
        if (n == name) {
            v = value;
            return;
        }
    }
    // A name the controller does not declare is simply added, and conditions can test it from then
    // on.
    parameters_.emplace_back(name, value);
}

// A trigger is a bool that also stands in triggers_. It stays true until check_transitions() takes
// a transition that wants it true, which sets it back to false.
void Animator::set_trigger(const std::string& name) {
    set_bool(name, true);
    if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) {
        triggers_.push_back(name);
    }
}

bool Animator::get_bool(const std::string& name) const {
    for (const auto& [n, v] : parameters_) {
        if (n == name) {
            return v;
        }
    }
    // An unknown parameter reads as false, so a condition that wants false is met by one that was
    // never set.
    return false;
}

bool Animator::is_playing() const {
    if (!current_clip_) {
        // A state of a model clip alone plays while that clip has not ended.
        return motion_state_ && motion_state_ == state_data_ && !motion_loops_ && phase_ < 1;
    }
    // A looping keyed clip counts as playing whatever its time, so an at_end transition does not
    // leave it. When a state has both a keyed clip and motion, the keyed clip decides.
    bool loops = current_clip_->loop || (state_data_ && state_data_->loop);
    return loops || time_ < current_clip_->length;
}

GameObject* Animator::resolve(const std::string& path) const {
    return path.empty() ? &game_object() : game_object().find_child(path);
}

// Finds each track's object and field by name once per play(), so evaluate() does no lookups by
// name. A track whose target is missing is warned about and dropped while the rest still play; an
// object added later is found at the next play().
void Animator::bind() {
    bindings_.clear();
    if (!current_clip_) {
        return;
    }
    for (const auto& t : current_clip_->tracks) {
        Binding b;
        b.track = &t;
        GameObject* o = resolve(t.path);
        if (!o) {
            Log::warning("Animator on " + game_object().path() + ": clip " + current_clip_->name + " has no object '" +
                         t.path + "'");
            continue;
        }
        b.object.reset(o);
        if (t.property == TrackProperty::Field) {
            Component* c = o->get_component(t.component);
            b.field = c && c->class_info() ? c->class_info()->field(t.field) : nullptr;
            if (!b.field) {
                Log::warning("Animator on " + game_object().path() + ": clip " + current_clip_->name +
                             " has no field " + t.component + "." + t.field + " on '" + t.path + "'");
                continue;
            }
            b.component.reset(c);
        }
        bindings_.push_back(b);
    }
}

void Animator::evaluate() {
    for (const auto& b : bindings_) {
        GameObject* o = b.object.get();
        // The object may have been destroyed since bind().
        if (!o) {
            continue;
        }
        Value v = b.track->sample(time_);
        switch (b.track->property) {
            case TrackProperty::Position:
                if (auto* p = std::get_if<vec3>(&v.data)) {
                    o->transform().set_local_position(*p);
                }
                break;
            case TrackProperty::Rotation:
                if (auto* p = std::get_if<vec3>(&v.data)) {
                    o->transform().set_local_euler_angles(*p);
                }
                break;
            case TrackProperty::Scale:
                if (auto* p = std::get_if<vec3>(&v.data)) {
                    o->transform().set_local_scale(*p);
                }
                break;
            case TrackProperty::Active: {
                auto n = v.number();
                bool on = n && *n != 0;
                // Calls set_active() on a change alone, not every frame the track holds its value.
                if (o->active_self() != on) {
                    o->set_active(on);
                }
                break;
            }
            case TrackProperty::Field:
                if (Component* c = b.component.get()) {
                    // Keys are numbers or bools; the field decides what it takes.
                    Value typed = v;
                    // A bool field is true for any number but 0. An int field drops the fraction,
                    // so linear keys from 0 to 3 show 0, 1 and 2 on the way and reach 3 at the
                    // last key.
                    if (b.field->kind == FieldKind::Bool) {
                        auto n = v.number();
                        typed = Value(bool(n && *n != 0));
                    } else if (b.field->kind == FieldKind::Int) {
                        auto n = v.number();
                        typed = Value((long long)(n ? *n : 0));
                    }
                    b.field->set(*c, typed);
                }
                break;
        }
    }
}

void Animator::fire_events(float from, float to) {
    if (!current_clip_) {
        return;
    }
    for (const auto& e : current_clip_->events) {
        // The range leaves out from and takes in to. Frames that share a border, such as 0.4 to
        // 0.5 and 0.5 to 0.6, thus fire an event at 0.5 once. An event at 0 needs a from below 0,
        // hence the -1 some callers pass.
        if (e.time > from && e.time <= to) {
            GameObject* o = resolve(e.path);
            if (!o) {
                continue;
            }
            bool called = false;
            for (const auto& c : o->components()) {
                // An event that names no component goes to the first one on the object that has
                // the method.
                if ((e.component.empty() || c->class_name() == e.component) && c->class_info() &&
                    c->class_info()->method(e.method)) {
                    call_method(*c, e.method);
                    called = true;
                    break;
                }
            }
            if (!called) {
                Log::error("Animator on " + game_object().path() + ": event method " + e.method + " not found on '" +
                           e.path + "'");
            }
        }
    }
}

// Transitions are tried in the order of the file, and the first that is ready is taken, at most
// one per call.
void Animator::check_transitions() {
    if (!controller_data_) {
        return;
    }
    for (const auto& t : controller_data_->transitions) {
        if (t.from != "*" && t.from != state_) {
            continue;
        }
        // Without this a "*" transition whose conditions stay true would restart its own state
        // every frame. One that names the state in its from may still restart it.
        if (t.to == state_ && t.from == "*") {
            continue;
        }
        if (t.at_end && is_playing()) {
            continue;
        }
        bool ok = true;
        for (const auto& [name, want] : t.conditions) {
            ok = ok && get_bool(name) == want;
        }
        if (ok) {
            for (const auto& [name, want] : t.conditions) {
                // Triggers are used up after all conditions have passed, so a transition that is
                // not ready leaves them set. Clearing comes before play(), so a trigger set by an
                // event at the new state's start survives.
                if (want && std::erase(triggers_, name) > 0) {
                    set_bool(name, false);
                }
            }
            play(t.to);
            return;
        }
    }
}

void Animator::on_frame() {
    if (!loaded_) {
        return;
    }
    // Comes before dt is worked out, so a state entered in this frame already runs at its own
    // speed.
    check_transitions();
    float dt = (unscaled_time ? time().unscaled_delta : time().delta) * speed * (state_data_ ? state_data_->speed : 1);
    if (!motion_.empty()) {
        // The speed must be measured first, as advance_motion() takes both the blend and the pace
        // from it. A negative step counts as 0 there: the model is still posed but its phase
        // stands still.
        measure_ground_speed(dt);
        advance_motion(std::max(dt, 0.0f));
    }
    if (!current_clip_) {
        return;
    }
    if (dt <= 0) {
        return;
    }
    float before = time_;
    time_ += dt;
    bool loops = current_clip_->loop || (state_data_ && state_data_->loop);
    float length = current_clip_->length;
    // With a length of 2, a time of 1.9 and a step of 0.3, this fires the events after 1.9 up to
    // 2, goes on at 0.2, and fires those from 0 to 0.2.
    if (loops && length > 0 && time_ >= length) {
        fire_events(before, length);
        time_ = std::fmod(time_, length);
        evaluate();
        fire_events(-1.0f, time_);
        return;
    }
    // before is tested, not time_, so the frame that reaches the end still writes the last pose
    // and fires its events. A clip of length 0 stops here at once, since play() has already posed
    // it.
    if (!loops && before >= length) {
        return;  // Finished: the last pose holds.
    }
    if (!loops) {
        // Stopping exactly at length keeps an event keyed at the end within range, and lets
        // is_playing() turn false for at_end.
        time_ = std::min(time_, length);
    }
    evaluate();
    fire_events(before, time_);
}
