#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ReverbArea.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

// Where the player hears from: the reverb of the area the listener stands in,
// the walls between the listener and each sound, and the listener itself.

using audio_al::source_playing;
using audio_al::to_al;

namespace {

// Frames between looks for a listener when the scene has no main camera.
constexpr int kListenerRetryFrames = 30;
// Beyond a few walls a sound is not heard through more.
constexpr int kMaxWalls = 3;
// The muffling eases toward the walls counted with this time constant: a
// door shutting or a corner passed is heard over a few frames, not as a click.
constexpr float kOcclusionEase = 0.08f;
// Rays start and end this far short of the two ends, so the listener's and the
// source's own surroundings (a speaker set into a wall) do not count.
constexpr float kOcclusionMargin = 0.15f;

}  // namespace

void Audio::update_reverb(float dt) {
    if (!impl_->efx) {
        return;
    }
    const GameObject* ear = listener_.get();
    const ReverbArea* in = nullptr;
    if (ear) {
        const vec3 at = ear->transform().position();
        float smallest = 0;
        for (const ReverbArea* area : areas_) {
            const float v = area->volume_at(at);
            if (v > 0 && (!in || v < smallest)) {
                in = area;
                smallest = v;
            }
        }
    }
    reverb_wanted_ = in != nullptr;
    if (in) {
        ReverbSlot& current = reverb_slots_[reverb_current_];
        if (!current.loaded || current.preset != in->preset) {
            // The other slot takes the new room and fades in from wherever it
            // stands; the one left fades out from wherever it stands.
            const int other = 1 - reverb_current_;
            ReverbSlot& next = reverb_slots_[other];
            if (!next.loaded || next.preset != in->preset) {
                impl_->load_reverb(other, in->preset);
                next.loaded = true;
                next.preset = in->preset;
            }
            reverb_current_ = other;
        }
    }
    const float step = reverb_snap_ ? 1.0f : dt / kReverbFadeSeconds;
    reverb_snap_ = false;
    for (int i = 0; i < 2; ++i) {
        ReverbSlot& slot = reverb_slots_[i];
        const float goal = reverb_wanted_ && i == reverb_current_ ? 1.0f : 0.0f;
        const float gain = goal > slot.gain ? std::min(goal, slot.gain + step) : std::max(goal, slot.gain - step);
        if (gain != slot.gain) {
            slot.gain = gain;
            alAuxiliaryEffectSlotf(impl_->slots[i], AL_EFFECTSLOT_GAIN, gain);
        }
        // A silent slot still costs its reverb's mixing: it lets its effect go.
        if (slot.loaded && slot.gain == 0 && goal == 0) {
            alAuxiliaryEffectSloti(impl_->slots[i], AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
            slot.loaded = false;
        }
    }
}

int Audio::walls_between(World& world, const AudioSource& source, vec3 ear) {
    PhysicsWorld* physics = world.system<PhysicsWorld>();
    if (!physics) {
        return 0;
    }
    const vec3 at = source.transform().position();
    const float d = glm::length(at - ear);
    if (d <= 2 * kOcclusionMargin) {
        return 0;
    }
    const vec3 dir = (at - ear) / d;
    physics->raycast_all(ear + dir * kOcclusionMargin, dir, d - 2 * kOcclusionMargin, ray_hits_);
    const GameObject* listener = listener_.get();
    auto part_of = [](const GameObject* o, const GameObject* whole) {
        for (; whole; whole = whole->parent()) {
            if (o == whole) {
                return true;
            }
        }
        return false;
    };
    // A wall is a collider that stays put (static, or a kinematic door); the
    // source's own body and the listener's are not walls, nor is a loose crate.
    wall_seen_.clear();
    for (const RaycastHit& hit : ray_hits_) {
        const Collider* c = hit.collider;
        if (!c) {
            continue;
        }
        const Rigidbody* body = c->attached_rigidbody();
        const GameObject* o = body ? &body->game_object() : &c->game_object();
        if ((body && !body->is_kinematic) || part_of(o, &source.game_object()) || part_of(o, listener) ||
            std::find(wall_seen_.begin(), wall_seen_.end(), c) != wall_seen_.end()) {
            continue;
        }
        wall_seen_.push_back(c);
    }
    return std::min(int(wall_seen_.size()), kMaxWalls);
}

void Audio::update_occlusion(World& world, float dt) {
    const GameObject* ear = listener_.get();
    const float ease = 1.0f - std::exp(-std::max(dt, 0.0f) / kOcclusionEase);
    for (AudioSource* s : sources_) {
        if (!s->spatial || !ear || !impl_->efx) {
            s->occlusion_ = 0;
            s->occlusion_known_ = false;
            continue;
        }
        if (!source_playing(s->al_source()) && !one_shot_playing(*s)) {
            s->occlusion_known_ = false;
            continue;
        }
        const float walls = float(walls_between(world, *s, ear->transform().position()));
        s->occlusion_ = s->occlusion_known_ ? s->occlusion_ + (walls - s->occlusion_) * ease : walls;
        s->occlusion_known_ = true;
    }
}

void Audio::update_listener(World& world) {
    GameObject* cam = listener_.get();
    if (!cam || !cam->active_in_hierarchy()) {
        cam = nullptr;
        if (--listener_retry_ <= 0) {
            listener_retry_ = kListenerRetryFrames;
            Camera* main = Camera::main(world);
            cam = main ? &main->game_object() : world.find_with_tag("MainCamera");
            listener_.reset(cam);
        }
    }
    if (!cam) {
        return;
    }
    const Transform& t = cam->transform();
    float pos[3];
    to_al(t.position(), pos);
    float at[3];
    float up[3];
    to_al(t.forward(), at);
    to_al(t.up(), up);
    float orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    alListenerfv(AL_POSITION, pos);
    alListenerfv(AL_ORIENTATION, orientation);
}
