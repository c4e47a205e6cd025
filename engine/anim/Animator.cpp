/*
 * Plays clips by turning a state name into a clip, the clip's tracks into bindings on live
 * objects, and the current time into values written through those bindings. play() is the single
 * way into a state: it resets the time, finds the clip, binds, applies the first pose and fires
 * the events at time zero. on_frame() then checks transitions, which may call play() themselves,
 * and after that moves the time forward. The bindings point into the current clip's tracks, so a
 * change of clip has to be followed by bind() before the next evaluate().
 */
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"

ERRAND_REGISTER_COMPONENT(Animator)

namespace {
std::string content_dir_of(World& world) {
    const Content* content = world.system<Content>();
    return content ? content->directory() : Content::default_directory();
}
}  // namespace

// Does its work once. A failure is remembered as well, so a missing controller is logged a single
// time and later calls to play() return quietly.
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
        // This replaces the whole parameter list with the controller's defaults, which is why
        // set_bool() loads first: a value set before activation would otherwise be lost here.
        parameters_ = controller_data_->parameters;
    } else {
        single_state_ = {"Default", clip, false, 1};
    }
    loaded_ = true;
    return true;
}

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

// An unknown name leaves the current state running untouched. Playing the state that is already
// current restarts it from zero. A state without a clip is valid: it ends up with no bindings and
// counts as not playing.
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
    // Points into controller_data_ or at single_state_, both members, so the state lives as long
    // as the animator holds them.
    state_data_ = s;
    state_ = s->name;
    time_ = 0;
    current_clip_.reset();
    if (!s->clip.empty()) {
        current_clip_ = clip_of(*s);
    }
    bind();
    evaluate();
    // Events keyed at the very start fire as the state begins.
    fire_events(-1.0f, 0.0f);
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
    // A failed lookup is stored too, as null, so a missing clip is reported once and not each time
    // its state begins.
    state_clips_.push_back({&state, state.clip, clip});
    return clip;
}

void Animator::set_bool(const std::string& name, bool value) {
    load();
    for (auto& [n, v] : parameters_) {
        if (n == name) {
            v = value;
            return;
        }
    }
    parameters_.emplace_back(name, value);
}

bool Animator::get_bool(const std::string& name) const {
    for (const auto& [n, v] : parameters_) {
        if (n == name) {
            return v;
        }
    }
    return false;
}

// A looping clip never reaches an end here, so it reports true for as long as it is current.
// Either the clip or the state can ask for looping.
bool Animator::is_playing() const {
    if (!current_clip_) {
        return false;
    }
    bool loops = current_clip_->loop || (state_data_ && state_data_->loop);
    return loops || time_ < current_clip_->length;
}

GameObject* Animator::resolve(const std::string& path) const {
    return path.empty() ? &game_object() : game_object().find_child(path);
}

// Resolves paths and field names once per play() so that evaluate() does no lookups by name. An
// object added under a track's path later is picked up at the next play(). A track that cannot be
// resolved is dropped with a warning and the others still run.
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
        // The object may have gone since bind() ran.
        if (!o) {
            continue;
        }
        Value v = b.track->sample(time_);
        switch (b.track->property) {
            case TrackProperty::Position:
                // A value that is not a vector leaves the transform as it was.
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
                // Calls set_active() only on a change, since this runs every frame while the track
                // holds one value.
                if (o->active_self() != on) {
                    o->set_active(on);
                }
                break;
            }
            case TrackProperty::Field:
                if (Component* c = b.component.get()) {
                    // Keys are numbers or bools; the field decides what it takes.
                    Value typed = v;
                    if (b.field->kind == FieldKind::Bool) {
                        auto n = v.number();
                        typed = Value(bool(n && *n != 0));
                    } else if (b.field->kind == FieldKind::Int) {
                        auto n = v.number();
                        // Interpolated numbers are cut towards zero for an integer field: 2.7
                        // becomes 2.
                        typed = Value((long long)(n ? *n : 0));
                    }
                    b.field->set(*c, typed);
                }
                break;
        }
    }
}

// The range leaves out from and includes to, so back-to-back frames fire an event once: with steps
// 0.4 to 0.5 and 0.5 to 0.6, an event at 0.5 belongs to the first. An empty component name takes
// the first component that has the method.
void Animator::fire_events(float from, float to) {
    if (!current_clip_) {
        return;
    }
    for (const auto& e : current_clip_->events) {
        if (e.time > from && e.time <= to) {
            GameObject* o = resolve(e.path);
            if (!o) {
                continue;
            }
            bool called = false;
            for (const auto& c : o->components()) {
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

// Transitions are tried in file order and the first match wins, at most one per call. One without
// conditions matches as soon as its state fits.
void Animator::check_transitions() {
    if (!controller_data_) {
        return;
    }
    for (const auto& t : controller_data_->transitions) {
        if (t.from != "*" && t.from != state_) {
            continue;
        }
        // Without this, a "*" transition whose conditions stay true would restart its own target
        // every frame. A transition that names its own state as the source may still restart it.
        if (t.to == state_ && t.from == "*") {
            continue;
        }
        // For a looping state this wait never ends; for a state without a clip it is over at once.
        if (t.at_end && is_playing()) {
            continue;
        }
        bool ok = true;
        for (const auto& [name, want] : t.conditions) {
            ok = ok && get_bool(name) == want;
        }
        if (ok) {
            play(t.to);
            return;
        }
    }
}

void Animator::on_frame() {
    if (!loaded_) {
        return;
    }
    check_transitions();
    if (!current_clip_) {
        return;
    }
    float dt = (unscaled_time ? time().unscaled_delta : time().delta) * speed * (state_data_ ? state_data_->speed : 1);
    if (dt <= 0) {
        return;
    }
    float before = time_;
    time_ += dt;
    bool loops = current_clip_->loop || (state_data_ && state_data_->loop);
    float length = current_clip_->length;
    if (loops && length > 0 && time_ >= length) {
        // A wrap fires events in two parts. With length 1, time 0.9 and a step of 0.3, the tail
        // (0.9, 1.0] fires first, the time becomes 0.2, and then everything up to 0.2 fires, with
        // -1 as the lower bound so that events at zero count.
        fire_events(before, length);
        time_ = std::fmod(time_, length);
        evaluate();
        fire_events(-1.0f, time_);
        return;
    }
    if (!loops && before >= length) {
        return;  // Finished: the last pose holds.
    }
    if (!loops) {
        // Stops exactly on the end, so the final pose and the events at the clip's length are
        // reached, and is_playing() turns false for the next transition check.
        time_ = std::min(time_, length);
    }
    evaluate();
    fire_events(before, time_);
}
