#include "app/AutoplaySenses.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"

namespace autoplay_senses {

namespace {

// Nearer than this a shape shows even in the dark: it moves, it blocks the
// little light there is.
constexpr float kNearSight = 3.0f;
// How lit a thing must look, after the fog, to be made out: about what the
// flashlight gives at 12 m, or a lamp's pool at a few metres.
constexpr float kSeenBrightness = 0.05f;
// The farthest anything is made out.
constexpr float kMaxSight = 25.0f;

// The creature's captions: a player learns its sounds after the first scare.
constexpr const char* kCreatureSounds[] = {"[heavy footsteps]", "[a wet gargle nearby]"};
// The inverse-distance law the sounds fall off by, from this distance on.
constexpr float kLoudAt = 2.0f;
// How far a sound of a given loudness seems: the bands a player tells apart.
constexpr float kHeardBands[] = {3.0f, 6.0f, 10.0f, 16.0f, 25.0f};

bool part_of(const GameObject* o, const GameObject* whole) {
    for (; o; o = o->parent()) {
        if (o == whole) {
            return true;
        }
    }
    return false;
}

// The renderer's falloff: 1 / (1 + 25 x^2), windowed to zero at the range.
float falloff(float x2) {
    const float window = std::clamp(1.0f - x2 * x2, 0.0f, 1.0f);
    return window * window / (1.0f + 25.0f * x2);
}

float luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

}  // namespace

std::optional<View> main_view(const World& world) {
    GameObject* eye = world.find_with_tag("MainCamera");
    if (!eye) {
        return std::nullopt;
    }
    View v;
    const Transform& t = eye->transform();
    v.eye = t.position();
    v.forward = t.forward();
    v.right = t.right();
    v.up = t.up();
    float fov = 60;
    if (const auto* cam = eye->get_component<Camera>()) {
        fov = std::clamp(cam->field_of_view, 1.0f, 179.0f);
    }
    float aspect = 16.0f / 9.0f;
    if (const auto* input = world.system<Input>(); input && input->screen_height() > 0) {
        aspect = float(input->screen_width()) / float(input->screen_height());
    }
    v.tan_half_v = std::tan(glm::radians(fov) * 0.5f);
    v.tan_half_h = v.tan_half_v * aspect;
    if (const auto* settings = world.find_component<RenderSettings>()) {
        v.ambient = luminance(settings->ambient_color);
        v.fog = std::max(settings->fog_density, 0.0f);
    }
    for (const Light* l : world.find_components<Light>()) {
        if (l->enabled()) {
            v.lights.push_back(l);
        }
    }
    return v;
}

bool in_frame(const View& view, vec3 p) {
    const vec3 d = p - view.eye;
    const float z = glm::dot(d, view.forward);
    if (z <= 0.05f) {
        return false;
    }
    return std::abs(glm::dot(d, view.right)) <= z * view.tan_half_h &&
           std::abs(glm::dot(d, view.up)) <= z * view.tan_half_v;
}

float light_at(const View& view, vec3 p) {
    float lit = view.ambient;
    for (const Light* l : view.lights) {
        const float energy = l->intensity * luminance(l->color);
        if (l->type == LightType::Directional) {
            lit += energy;
            continue;
        }
        const vec3 from = l->transform().position();
        const float d = glm::length(p - from);
        const float range = std::max(l->range, 0.0001f);
        if (d >= range) {
            continue;
        }
        if (l->type == LightType::Spot && d > 1e-4f) {
            const float cos_to = glm::dot((p - from) / d, l->transform().forward());
            if (cos_to < std::cos(glm::radians(l->spot_angle) * 0.5f)) {
                continue;
            }
        }
        lit += energy * falloff((d / range) * (d / range));
    }
    return lit;
}

float visible_range(const View& view, vec3 p, float distance) {
    if (distance <= kNearSight) {
        return kNearSight;
    }
    const float fog = view.fog;
    // The fog takes exp(-(d fog)^2) of the contrast: the light there allows
    // the distance at which what is left still shows.
    const float lit = light_at(view, p);
    if (lit <= kSeenBrightness) {
        return kNearSight;
    }
    if (fog <= 0) {
        return kMaxSight;
    }
    return std::clamp(std::sqrt(std::log(lit / kSeenBrightness)) / fog, kNearSight, kMaxSight);
}

bool sees(const World& world, const View& view, vec3 p, const GameObject* whole) {
    if (!in_frame(view, p)) {
        return false;
    }
    const vec3 to = p - view.eye;
    const float d = glm::length(to);
    if (d < 1e-3f) {
        return true;
    }
    if (d > visible_range(view, p, d)) {
        return false;
    }
    PhysicsWorld* physics = world.system<PhysicsWorld>();
    if (!physics) {
        return false;
    }
    auto hit = physics->raycast(view.eye, to / d, d - 0.05f, Layers::default_ray_mask(), false);
    return !hit || (hit->collider && part_of(&hit->collider->game_object(), whole));
}

vec3 centre_of(const GameObject& thing) {
    vec3 lo(1e30f);
    vec3 hi(-1e30f);
    bool any = false;
    auto visit = [&](auto&& self, const GameObject& o) -> void {
        if (!o.active_in_hierarchy()) {
            return;
        }
        for (const Collider* c : o.get_components<Collider>()) {
            if (c->enabled()) {
                const auto [min, max] = c->bounds();
                lo = glm::min(lo, min);
                hi = glm::max(hi, max);
                any = true;
            }
        }
        for (const GameObject* child : o.children()) {
            self(self, *child);
        }
    };
    visit(visit, thing);
    return any ? (lo + hi) * 0.5f : thing.transform().position();
}

std::optional<vec3> creature_seen(const World& world, const View& view) {
    GameObject* creature = nullptr;
    for (const auto& s : world.scenes()) {
        if (s->awake()) {
            s->visit([&](GameObject& o) {
                if (!creature && o.name() == "Creature" && o.active_in_hierarchy()) {
                    creature = &o;
                }
            });
        }
    }
    if (!creature) {
        return std::nullopt;
    }
    const vec3 at = creature->transform().position();
    // Its feet, its chest and its head: any of them in view gives it away.
    for (float h : {0.3f, 0.9f, 1.6f}) {
        if (sees(world, view, at + vec3(0, h, 0), creature)) {
            return at;
        }
    }
    return std::nullopt;
}

std::optional<Heard> creature_heard(const World& world) {
    const auto* audio = world.system<Audio>();
    GameObject* ear = world.find_with_tag("MainCamera");
    if (!audio || !ear) {
        return std::nullopt;
    }
    static thread_local std::vector<HeardSound> heard;
    audio->heard_sounds(heard);
    const HeardSound* loudest = nullptr;
    for (const HeardSound& h : heard) {
        if (!h.caption || !h.spatial) {
            continue;
        }
        bool creature = false;
        for (const char* text : kCreatureSounds) {
            creature = creature || h.caption->text == text;
        }
        if (creature && (!loudest || h.distance < loudest->distance)) {
            loudest = &h;
        }
    }
    if (!loudest) {
        return std::nullopt;
    }
    Heard out;
    out.loudness = kLoudAt / std::max(loudest->distance, kLoudAt);
    // As far as that loudness seems: the middle of the band it falls in.
    const float seems = kLoudAt / out.loudness;
    float near = kLoudAt;
    float far = kHeardBands[std::size(kHeardBands) - 1];
    for (float band : kHeardBands) {
        if (seems <= band) {
            far = band;
            break;
        }
        near = band;
    }
    far = (near + far) * 0.5f;
    // The side it comes from, flat, to the nearest eighth of a turn.
    vec3 dir = ear->transform().rotation() * loudest->direction;
    dir.y = 0;
    if (glm::length(dir) < 1e-4f) {
        dir = ear->transform().forward();
        dir.y = 0;
    }
    const float step = glm::radians(45.0f);
    const float yaw = std::round(std::atan2(dir.x, dir.z) / step) * step;
    const vec3 from = ear->transform().position();
    out.place = vec3(from.x + std::sin(yaw) * far, from.y, from.z + std::cos(yaw) * far);
    return out;
}

}  // namespace autoplay_senses
