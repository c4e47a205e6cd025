#include "app/ScriptHands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScriptDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

namespace {

// Degrees within which aim counts as on target.
constexpr float kAimTolerance = 1.0f;
constexpr int kAimMaxFrames = 240;
// The largest drag aim makes in one frame, in pixels.
constexpr float kAimMaxStep = 120.0f;

bool parse_float(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(out);
}

// The range a command's numbers must keep to, so that what reaches the game
// is a push or a drag a player could make: a stick goes no further than its
// rim, and a drag of many screens' width would turn the camera to NaN.
struct NumberRange {
    float lo;
    float hi;
    const char* what;
};
constexpr NumberRange kStickRange{-1.0f, 1.0f, "a stick's travel, -1 to 1"};
constexpr NumberRange kDragRange{-10000.0f, 10000.0f, "a drag of -10000 to 10000 pixels"};
// A walk's radius: the levels are a few dozen metres across.
constexpr float kMaxWalkRadius = 100.0f;

std::string check_numbers(const ScriptCommand& c, size_t count, const char* usage, const NumberRange& range) {
    if (c.args.size() != count) {
        return std::string("usage: ") + usage;
    }
    for (const ScriptToken& t : c.args) {
        float v = 0;
        if (!parse_float(t.text, v)) {
            return std::string("usage: ") + usage + " ('" + t.text + "' is not a number)";
        }
        if (v < range.lo || v > range.hi) {
            return std::string("usage: ") + usage + " ('" + t.text + "' is out of range: " + range.what + ")";
        }
    }
    return {};
}

float arg(const ScriptCommand& c, size_t i) {
    return std::strtof(c.args[i].text.c_str(), nullptr);
}

Input* input_of(ScriptDriver& d, const ScriptCommand& c) {
    Input* input = d.world().system<Input>();
    if (!input) {
        d.abort(c, c.name + ": the world has no input system");
    }
    return input;
}

// The stick position that reads as `effective` past the input's dead zone, so
// a pad-driven walk or aim pushes exactly as far as the finger-driven one.
vec2 stick_for(vec2 effective, float dead_zone) {
    float len = glm::length(effective);
    if (len < 1e-6f) {
        return vec2(0.0f);
    }
    return effective / len * (dead_zone + std::min(len, 1.0f) * (1.0f - dead_zone));
}

// Trailing `pad` on walkto and aim: the pad's sticks steer instead of the
// on-screen joystick and a finger.
bool pad_word(const ScriptCommand& c, size_t index) {
    return c.args.size() > index && !c.args[index].quoted && c.args[index].text == "pad";
}

// What a press leaves running: the frame it is down, then `release` before the
// next frame, which then runs with it up.
ScriptWait release_next_frame(std::function<void()> release) {
    auto step = std::make_shared<int>(0);
    return [release = std::move(release), step](float) {
        switch ((*step)++) {
            case 0:
                return false;  // the frame it is down
            case 1:
                release();
                return false;
            default:
                return true;
        }
    };
}

// Yaw (right positive) and pitch (down positive) of a direction, in degrees.
vec2 yaw_pitch(vec3 d) {
    d = glm::normalize(d);
    return {glm::degrees(std::atan2(d.x, d.z)), glm::degrees(-std::asin(std::clamp(d.y, -1.0f, 1.0f)))};
}

std::string point_text(vec3 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f, %.2f, %.2f", double(p.x), double(p.y), double(p.z));
    return buf;
}

// Where a player looks at a target: the middle of what they see of it. A
// hinged door's own position is its hinge at the floor.
struct AimPoint {
    vec3 point{0.0f};
    const char* from = "its position";
};

template <class T, class Bounds>
bool bounds_centre(GameObject& target, Bounds&& bounds_of, vec3& centre) {
    vec3 lo(1e30f);
    vec3 hi(-1e30f);
    bool any = false;
    auto visit = [&](auto&& self, GameObject& o) -> void {
        if (!o.active_in_hierarchy()) {
            return;
        }
        for (T* c : o.get_components<T>()) {
            if (c->enabled()) {
                auto [a, b] = bounds_of(*c);
                lo = glm::min(lo, a);
                hi = glm::max(hi, b);
                any = true;
            }
        }
        for (GameObject* child : o.children()) {
            self(self, *child);
        }
    };
    visit(visit, target);
    centre = (lo + hi) * 0.5f;
    return any;
}

AimPoint aim_point(GameObject& target) {
    AimPoint a;
    if (bounds_centre<Collider>(
            target, [](const Collider& c) { return c.bounds(); }, a.point)) {
        a.from = "the centre of its colliders";
    } else if (bounds_centre<MeshRenderer>(
                   target, [](const MeshRenderer& m) { return m.bounds(); }, a.point)) {
        a.from = "the centre of its meshes";
    } else {
        a.point = target.transform().position();
    }
    return a;
}

float wrap180(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    return (a < 0 ? a + 360.0f : a) - 180.0f;
}

// Learns how many degrees one pixel of drag turns, per axis, from what the
// last drag did; the game's sensitivity and frame time are unknown to us.
struct AimState {
    Ref<GameObject> target;
    // A place instead of an object ("aim X,Y,Z"): where to look for a thing.
    std::optional<vec3> point;
    int finger = -1;
    int frames = 0;
    vec2 position{0.0f};
    vec2 last_drag{0.0f};
    vec2 last_angles{0.0f};
    vec2 gain{0.0f};  // degrees per pixel (or per stick deflection), signed; 0 until measured
    bool begun = false;
    bool pad = false;  // the right stick turns instead of a finger
    // On target with the finger still down: one frame held still before lifting.
    bool settled = false;
};

// Metres from the target that count as there when no radius is given.
constexpr float kWalkRadius = 1.0f;
// A path corner counts as passed this close (horizontally).
constexpr float kCornerReach = 0.3f;
// The timeout assumes at least this pace, in metres per second.
constexpr float kWalkMinSpeed = 1.0f;
constexpr float kWalkSlack = 5.0f;
// The path is planned again this often, so a push or a slide does not lose it.
constexpr float kReplanSeconds = 1.0f;

float path_length(const std::vector<vec3>& corners) {
    float total = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        total += glm::length(corners[i] - corners[i - 1]);
    }
    return total;
}

struct WalkState {
    Ref<GameObject> player;
    Ref<GameObject> target;
    // A place instead of an object ("walkto X,Y,Z"): where a thing was last seen.
    std::optional<vec3> point;
    vec3 goal() const { return point ? *point : target->transform().position(); }
    std::string goal_name() const { return point ? point_text(*point) : target->path(); }
    bool gone() const { return !point && !target.get(); }
    float radius = kWalkRadius;
    std::vector<vec3> corners;
    size_t next = 1;
    float time_left = 0;
    float since_plan = 0;
    // The way the stick last pushed, flat.
    vec3 heading{0.0f};
    // Where the player stood last frame: how far one frame carries it.
    std::optional<vec3> last_at;
    // Arrived: the stick is let go and one frame runs so everything sees it.
    bool arrived = false;
    bool pad = false;  // the pad's left stick walks instead of the joystick
    // The view turned toward where the player goes, by a finger of its own.
    bool turn_view = false;
    struct Look {
        int finger = -1;
        vec2 position{0.0f};
        vec2 last_drag{0.0f};
        vec2 last_angles{0.0f};
        // Degrees a pixel of drag turns, per axis; 0 until measured.
        vec2 gain{0.0f};
        std::deque<vec3> trail;
    } look;
};

// The view while walking: level with the way, a little down, so the way
// ahead fills it and not the floor.
constexpr float kWalkPitch = 8.0f;
// Turned once it strays this far from the way, in degrees, by at most this
// many pixels of drag a frame (a smooth turn, as a thumb makes).
constexpr float kLookSlack = 4.0f;
constexpr float kLookMaxDrag = 30.0f;
// Where the walk goes: the way the player has moved over these frames.
constexpr size_t kHeadingFrames = 12;
// Metres short of the target at which the view is left as it is.
constexpr float kLookUntil = 1.5f;

bool finger_down(const Input& input, int finger) {
    for (const Touch& t : input.touches()) {
        if (t.finger_id == finger && t.phase != TouchPhase::Ended) {
            return true;
        }
    }
    return false;
}

void lift_look(WalkState& s, Input& input) {
    if (s.look.finger >= 0 && finger_down(input, s.look.finger)) {
        input.end_touch(s.look.finger);
    }
    s.look.finger = -1;
}

// One frame of the walk's look: the finger drags the view toward the way the
// player moves, learning the game's sensitivity from what each drag turned.
void turn_view_along(WalkState& s, World& world, Input& input, vec3 at) {
    GameObject* eye = world.find_with_tag("MainCamera");
    if (!eye) {
        return;
    }
    WalkState::Look& l = s.look;
    if (l.finger >= 0 && !finger_down(input, l.finger)) {
        l.finger = -1;  // lifted by someone else (a break-off)
    }
    if (input.device() != InputDevice::Touch) {
        // The screen shows the desktop controls: no thumb on the glass.
        lift_look(s, input);
        l.trail.clear();
        return;
    }
    l.trail.push_back(at);
    if (l.trail.size() > kHeadingFrames) {
        l.trail.pop_front();
    }
    vec3 going = l.trail.back() - l.trail.front();
    going.y = 0;
    if (glm::length(going) < 0.3f) {
        return;
    }
    const vec2 now = yaw_pitch(eye->transform().forward());
    const vec2 want(glm::degrees(std::atan2(going.x, going.z)), kWalkPitch);
    const vec2 error(wrap180(want.x - now.x), want.y - now.y);
    if (l.finger >= 0) {
        const vec2 turned(wrap180(now.x - l.last_angles.x), now.y - l.last_angles.y);
        for (int k = 0; k < 2; ++k) {
            if (std::abs(l.last_drag[k]) > 0.5f && std::abs(turned[k]) > 1e-3f) {
                l.gain[k] = turned[k] / l.last_drag[k];
            }
        }
    }
    l.last_angles = now;
    l.last_drag = vec2(0.0f);
    if (std::abs(error.x) <= kLookSlack && std::abs(error.y) <= kLookSlack) {
        return;
    }
    if (l.finger < 0) {
        l.position = free_touch_point(world, input);
        l.finger = input.begin_touch(l.position);
        return;
    }
    vec2 drag(0.0f);
    for (int k = 0; k < 2; ++k) {
        if (std::abs(error[k]) <= kLookSlack * 0.5f) {
            continue;
        }
        // Half the way a frame once the sensitivity is known; a probe before:
        // right turns right, up looks up.
        drag[k] = l.gain[k] != 0 ? 0.5f * error[k] / l.gain[k]
                                 : (k == 0 ? (error[k] > 0 ? 6.0f : -6.0f) : (error[k] > 0 ? -6.0f : 6.0f));
        drag[k] = std::clamp(drag[k], -kLookMaxDrag, kLookMaxDrag);
    }
    l.position += drag;
    // A thumb that reaches the edge of the look half lifts, to set down again.
    const vec2 screen(float(input.screen_width()), float(input.screen_height()));
    if (l.position.x < screen.x * 0.55f || l.position.x > screen.x * 0.98f || l.position.y < screen.y * 0.02f ||
        l.position.y > screen.y * 0.98f) {
        lift_look(s, input);
        return;
    }
    l.last_drag = drag;
    input.move_touch(l.finger, l.position);
}

void steer(const WalkState& s, Input& input, vec2 axes) {
    if (!s.pad) {
        input.hold_joystick(axes);
        return;
    }
    std::string ignored;
    input.virtual_pad().set_stick(PadStick::Left, stick_for(axes, input.stick_dead_zone()), ignored);
}

std::string metres(float m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f m", double(m));
    return buf;
}

bool plan_walk(const Navigation& nav, WalkState& s, std::string& err) {
    vec3 from = s.player->transform().position();
    vec3 to = s.goal();
    NavPath path = nav.find_path(from, to);
    if (path.status == NavPathStatus::Invalid || path.corners.empty()) {
        err = "no path from the player to " + s.goal_name();
        return false;
    }
    // A partial path is good enough only if it ends within reach of the target.
    if (path.status == NavPathStatus::Partial && flat_distance(path.corners.back(), to) > s.radius) {
        err = "no complete path from the player to " + s.goal_name() + " (the nearest point is " +
              metres(flat_distance(path.corners.back(), to)) + " away)";
        return false;
    }
    s.corners = std::move(path.corners);
    s.next = s.corners.size() > 1 ? 1 : 0;
    s.since_plan = 0;
    return true;
}

// How far ahead of the player's centre a solid counts as in the way.
constexpr float kBlockReach = 1.0f;

// The nearest solid ahead of the player, low, middle and high on its capsule,
// as "blocked by PATH (TAG) 0.40 m ahead"; empty when the way looks clear.
std::string blocked_text(World& world, const GameObject& player, vec3 heading) {
    PhysicsWorld* physics = world.system<PhysicsWorld>();
    if (!physics || heading == vec3(0.0f)) {
        return {};
    }
    float bottom = 0;
    float height = 1.8f;
    if (const auto* capsule = player.get_component<CharacterController>()) {
        bottom = capsule->center.y - capsule->height * 0.5f;
        height = capsule->height;
    }
    std::optional<RaycastHit> nearest;
    for (float f : {0.2f, 0.5f, 0.85f}) {
        vec3 from = player.transform().position() + vec3(0, bottom + height * f, 0);
        auto hit = physics->raycast(from, heading, kBlockReach, Layers::default_ray_mask(), false);
        if (hit && hit->collider && (!nearest || hit->distance < nearest->distance)) {
            nearest = hit;
        }
    }
    if (!nearest) {
        return {};
    }
    const GameObject& o = nearest->collider->game_object();
    return "blocked by " + o.path() + " (" + o.tag() + ") " + metres(nearest->distance) + " ahead";
}

bool walk_step(WalkState& s, Input& input, const Navigation& nav, ScriptDriver& driver, const ScriptCommand& c,
               float dt) {
    auto finish = [&](const std::string& failure) {
        steer(s, input, {0, 0});
        lift_look(s, input);
        if (!failure.empty()) {
            driver.fail(c, failure);
        }
        return true;
    };
    if (s.arrived) {
        return true;
    }
    GameObject* player = s.player.get();
    if (!player || s.gone()) {
        return finish("walkto: the player or the target went away");
    }
    const vec3 goal = s.goal();
    vec3 at = player->transform().position();
    float to_target = flat_distance(at, goal);
    if (to_target <= s.radius) {
        steer(s, input, {0, 0});
        lift_look(s, input);
        s.arrived = true;
        return false;
    }
    // The last stretch is walked with the thumb off the glass: a finger
    // lifted while the look is locked (a conversation that starts on arrival)
    // would leave the look claimed for good.
    if (s.turn_view && to_target > kLookUntil) {
        turn_view_along(s, driver.world(), input, at);
    } else if (s.turn_view) {
        lift_look(s, input);
    }
    s.time_left -= dt;
    if (s.time_left < 0) {
        std::string blocked = blocked_text(driver.world(), *player, s.heading);
        return finish("walkto: did not reach " + s.goal_name() + " in time (" + metres(to_target) + " away" +
                      (blocked.empty() ? "" : ", " + blocked) + ")");
    }
    s.since_plan += dt;
    if (s.since_plan >= kReplanSeconds) {
        std::string err;
        if (!plan_walk(nav, s, err)) {
            return finish("walkto: " + err);
        }
    }
    // A long frame (a slow machine's window) carries the player further than
    // the corner's reach: a corner the last frame's step passed over counts as
    // reached, or the walk circles it, stepping over it each frame.
    const vec3 from = s.last_at.value_or(at);
    s.last_at = at;
    auto stepped_over = [&](vec3 corner) {
        const vec2 a(from.x, from.z);
        const vec2 ab = vec2(at.x, at.z) - a;
        const vec2 c(corner.x, corner.z);
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 1e-8f ? std::clamp(glm::dot(c - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
        return glm::length(a + ab * t - c) < kCornerReach;
    };
    while (s.next + 1 < s.corners.size() && stepped_over(s.corners[s.next])) {
        ++s.next;
    }
    vec3 aim = s.next < s.corners.size() ? s.corners[s.next] : goal;
    vec3 dir = aim - at;
    dir.y = 0;
    if (glm::length(dir) < 1e-4f) {
        dir = goal - at;
        dir.y = 0;
    }
    dir = math::normalize_or_zero(dir);
    s.heading = dir;
    // The stick moves the player in its own frame: forward is up, right is right.
    vec3 fwd = player->transform().forward();
    vec3 right = player->transform().right();
    vec2 axes(glm::dot(dir, math::normalize_or_zero(vec3(right.x, 0, right.z))),
              glm::dot(dir, math::normalize_or_zero(vec3(fwd.x, 0, fwd.z))));
    // Ease off near the end so a small radius is not overshot.
    float pace = std::clamp(to_target / 1.5f, 0.35f, 1.0f);
    vec3 unit = math::normalize_or_zero(vec3(axes, 0));
    steer(s, input, vec2(unit.x, unit.y) * pace);
    return false;
}

}  // namespace

float flat_distance(vec3 a, vec3 b) {
    return glm::length(vec2(a.x - b.x, a.z - b.z));
}

vec2 free_touch_point(World& world, const Input& input) {
    vec2 screen(float(input.screen_width()), float(input.screen_height()));
    UiSystem* ui = world.system<UiSystem>();
    for (float fy : {0.5f, 0.35f, 0.65f, 0.2f, 0.8f}) {
        for (float fx : {0.75f, 0.65f, 0.85f, 0.6f, 0.9f}) {
            vec2 p(screen.x * fx, screen.y * fy);
            if (!ui || !ui->widget_at(p)) {
                return p;
            }
        }
    }
    return {screen.x * 0.75f, screen.y * 0.5f};
}

namespace {

// The touch screen's hands: the joystick, a look swipe, a tap on a button.
void add_touch_commands(ScriptDriver& driver) {
    driver.add_command("joystick",
                       {[](const ScriptCommand& c) { return check_numbers(c, 2, "joystick X Y", kStickRange); },
                        [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                            if (Input* input = input_of(d, c)) {
                                input->hold_joystick({arg(c, 0), arg(c, 1)});
                            }
                            return {};
                        }});

    // Down on the right half, moved by (DX, DY) pixels (y up) on the next frame,
    // lifted on the one after: three frames, as a quick swipe.
    driver.add_command("look", {[](const ScriptCommand& c) { return check_numbers(c, 2, "look DX DY", kDragRange); },
                                [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                                    Input* input = input_of(d, c);
                                    if (!input) {
                                        return {};
                                    }
                                    vec2 start = free_touch_point(d.world(), *input);
                                    vec2 delta(arg(c, 0), arg(c, 1));
                                    auto step = std::make_shared<int>(0);
                                    auto finger = std::make_shared<int>(input->begin_touch(start));
                                    return [input, start, delta, step, finger](float) {
                                        switch ((*step)++) {
                                            case 0:
                                                return false;  // the Began frame
                                            case 1:
                                                input->move_touch(*finger, start + delta);
                                                return false;
                                            case 2:
                                                input->end_touch(*finger);
                                                return false;
                                            default:
                                                return true;
                                        }
                                    };
                                }});

    // A finger down on the button's centre and up on the next frame.
    driver.add_command("tap", {[](const ScriptCommand& c) {
                                   return c.args.size() == 1 ? std::string() : std::string("usage: tap TARGET");
                               },
                               [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                                   Input* input = input_of(d, c);
                                   UiSystem* ui = d.world().system<UiSystem>();
                                   if (!input || !ui) {
                                       return {};
                                   }
                                   const std::string& name = c.args[0].text;
                                   GameObject* o = d.find_target(name);
                                   Button* button = o ? o->get_component<Button>() : nullptr;
                                   vec2 min;
                                   vec2 max;
                                   if (!o) {
                                       d.fail(c, "tap: no object " + name);
                                       return {};
                                   }
                                   if (!button) {
                                       d.fail(c, "tap: " + o->path() + " has no Button");
                                       return {};
                                   }
                                   if (!o->active_in_hierarchy() || !button->enabled() ||
                                       !ui->screen_rect(*o, min, max) || max.x <= min.x || max.y <= min.y) {
                                       d.fail(c, "tap: " + o->path() + " is inactive or hidden");
                                       return {};
                                   }
                                   vec2 centre = (min + max) * 0.5f;
                                   if (ui->widget_at(centre) != button) {
                                       d.fail(c, "tap: " + o->path() + " is covered by another element");
                                       return {};
                                   }
                                   if (!button->interactable) {
                                       d.fail(c, "tap: " + o->path() + " is not interactable");
                                       return {};
                                   }
                                   const int finger = input->begin_touch(centre);
                                   return release_next_frame([input, finger] { input->end_touch(finger); });
                               }});
}

// The keyboard's and the pad's hands.
void add_key_and_pad_commands(ScriptDriver& driver) {
    // A key down for one frame and up on the next, as the keyboard brings it.
    driver.add_command("press", {[](const ScriptCommand& c) {
                                     if (c.args.size() != 1 || c.args[0].quoted) {
                                         return std::string("usage: press KEY");
                                     }
                                     if (!key_from_name(c.args[0].text)) {
                                         return "unknown key '" + c.args[0].text + "' (" + key_names() + ")";
                                     }
                                     return std::string();
                                 },
                                 [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                                     Input* input = input_of(d, c);
                                     if (!input) {
                                         return {};
                                     }
                                     const Key key = *key_from_name(c.args[0].text);
                                     input->key_event(key, true);
                                     return release_next_frame([input, key] { input->key_event(key, false); });
                                 }});

    // A pad button down for one frame and up on the next, through the virtual
    // pad; `pad disconnect` unplugs it and `pad connect` plugs it back in.
    driver.add_command("pad", {[](const ScriptCommand& c) {
                                   if (c.args.size() != 1 || c.args[0].quoted) {
                                       return std::string("usage: pad BUTTON|connect|disconnect");
                                   }
                                   const std::string& word = c.args[0].text;
                                   if (word == "connect" || word == "disconnect" || pad_button_from_name(word)) {
                                       return std::string();
                                   }
                                   return "unknown pad button '" + word + "' (" + pad_button_names() + ")";
                               },
                               [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                                   Input* input = input_of(d, c);
                                   if (!input) {
                                       return {};
                                   }
                                   VirtualPad& pad = input->virtual_pad();
                                   const std::string& word = c.args[0].text;
                                   std::string error;
                                   if (word == "disconnect") {
                                       pad.disconnect();
                                       return {};
                                   }
                                   if (word == "connect") {
                                       if (!pad.connect(error)) {
                                           d.abort(c, "pad: " + error);
                                       }
                                       return {};
                                   }
                                   const PadButton button = *pad_button_from_name(word);
                                   if (!pad.set_button(button, true, error)) {
                                       d.abort(c, "pad: " + error);
                                       return {};
                                   }
                                   return release_next_frame([&pad, button] {
                                       std::string ignored;
                                       pad.set_button(button, false, ignored);
                                   });
                               }});

    // A pad stick held at (X, Y), y up, until changed; 0 0 lets it go.
    driver.add_command("stick", {[](const ScriptCommand& c) {
                                     if (c.args.size() != 3 || !pad_stick_from_name(c.args[0].text)) {
                                         return std::string("usage: stick LEFT|RIGHT X Y");
                                     }
                                     ScriptCommand axes = c;
                                     axes.args.erase(axes.args.begin());
                                     return check_numbers(axes, 2, "stick LEFT|RIGHT X Y", kStickRange);
                                 },
                                 [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                                     Input* input = input_of(d, c);
                                     std::string error;
                                     if (input && !input->virtual_pad().set_stick(*pad_stick_from_name(c.args[0].text),
                                                                                  {arg(c, 1), arg(c, 2)}, error)) {
                                         d.abort(c, "stick: " + error);
                                     }
                                     return {};
                                 }});
}

// One frame of an aim: measures how far the last drag turned the view, then
// drags (or deflects the stick) toward the target. True when it is over.
bool aim_frame(AimState& s, Input& input, World& world, ScriptDriver& driver, const ScriptCommand& command) {
    GameObject* cam = world.find_with_tag("MainCamera");
    GameObject* target = s.target.get();
    const std::string target_name = s.point ? point_text(*s.point) : target ? target->path() : "";
    std::string ignored;
    auto push_stick = [&](vec2 deflection) {
        input.virtual_pad().set_stick(PadStick::Right, stick_for(deflection, input.stick_dead_zone()), ignored);
    };
    auto finish = [&](const std::string& failure) {
        if (s.pad) {
            push_stick(vec2(0.0f));
        } else if (s.finger >= 0) {
            input.end_touch(s.finger);
            s.finger = -1;
        }
        if (!failure.empty()) {
            driver.fail(command, failure);
        }
        return true;
    };
    if (!cam || (!target && !s.point)) {
        return finish("aim: the camera or the target went away");
    }
    // Again each frame: a door may be swinging.
    const AimPoint aimed = s.point ? AimPoint{*s.point, "the place"} : aim_point(*target);
    vec3 to = aimed.point - cam->transform().position();
    if (glm::length(to) < 1e-4f) {
        return finish({});
    }
    vec2 now = yaw_pitch(cam->transform().forward());
    vec2 want = yaw_pitch(to);
    vec2 error(wrap180(want.x - now.x), want.y - now.y);
    if (s.begun && s.last_drag != vec2(0.0f)) {
        vec2 turned(wrap180(now.x - s.last_angles.x), now.y - s.last_angles.y);
        for (int k = 0; k < 2; ++k) {
            if (std::abs(s.last_drag[k]) > (s.pad ? 0.005f : 0.5f) && std::abs(turned[k]) > 1e-4f) {
                s.gain[k] = turned[k] / s.last_drag[k];
            }
        }
    }
    if (std::abs(error.x) <= kAimTolerance && std::abs(error.y) <= kAimTolerance) {
        // A player's finger rests on the target before it lifts; that still
        // frame ends the look's last turn, so a tap right after does not
        // turn the view on by the final correction.
        if (s.begun && !s.settled) {
            s.settled = true;
            if (s.pad) {
                push_stick(vec2(0.0f));
            }
            return false;
        }
        return finish({});
    }
    if (++s.frames > kAimMaxFrames) {
        return finish("aim: the view did not turn onto " + target_name + " (aimed at " + aimed.from + ", " +
                      point_text(aimed.point) + ") within " + std::to_string(kAimMaxFrames) + " frames");
    }
    if (!s.begun) {
        if (!s.pad) {
            s.position = free_touch_point(world, input);
            s.finger = input.begin_touch(s.position);
        }
        s.begun = true;
        s.last_drag = vec2(0.0f);
        s.last_angles = now;
        return false;
    }
    // A finger drags pixels; the stick is deflected, up to all the way.
    const float max_step = s.pad ? 1.0f : kAimMaxStep;
    const float probe = s.pad ? 0.1f : 10.0f;
    vec2 drag(0.0f);
    for (int k = 0; k < 2; ++k) {
        if (std::abs(error[k]) <= kAimTolerance * 0.5f) {
            continue;
        }
        if (s.gain[k] != 0) {
            drag[k] = error[k] / s.gain[k];
        } else {
            // A probe in the direction a player would drag: right turns
            // right, up looks up (lowers the pitch).
            drag[k] = k == 0 ? (error[k] > 0 ? probe : -probe) : (error[k] > 0 ? -probe : probe);
        }
        drag[k] = std::clamp(drag[k], -max_step, max_step);
    }
    s.last_drag = drag;
    s.last_angles = now;
    if (s.pad) {
        push_stick(drag);
    } else {
        s.position += drag;
        input.move_touch(s.finger, s.position);
    }
    return false;
}

void add_aim_command(ScriptDriver& driver) {
    // Look drags, frame by frame, until the main camera faces the target's centre.
    driver.add_command("aim", {[](const ScriptCommand& c) {
                                   return c.args.size() == 1 || (c.args.size() == 2 && pad_word(c, 1))
                                              ? std::string()
                                              : std::string("usage: aim TARGET [pad]");
                               },
                               [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                                   Input* input = input_of(d, c);
                                   if (!input) {
                                       return {};
                                   }
                                   std::string not_a_point;
                                   auto point = c.args[0].quoted
                                                    ? std::nullopt
                                                    : parse_value_text(c.args[0].text, FieldKind::Vec3, not_a_point);
                                   GameObject* target = point ? nullptr : d.find_target(c.args[0].text);
                                   if (!target && !point) {
                                       d.fail(c, "aim: no object " + c.args[0].text);
                                       return {};
                                   }
                                   if (!d.world().find_with_tag("MainCamera")) {
                                       d.fail(c, "aim: no main camera (an active object tagged MainCamera)");
                                       return {};
                                   }
                                   auto s = std::make_shared<AimState>();
                                   s->target.reset(target);
                                   if (point) {
                                       s->point = std::get<vec3>(point->data);
                                   }
                                   s->pad = pad_word(c, 1);
                                   std::string error;
                                   if (s->pad && !input->virtual_pad().connect(error)) {
                                       d.abort(c, "aim: " + error);
                                       return {};
                                   }
                                   World* world = &d.world();
                                   ScriptDriver* driver = &d;
                                   ScriptCommand command = c;
                                   return [s, input, world, driver, command](float) {
                                       return aim_frame(*s, *input, *world, *driver, command);
                                   };
                               }});
}

}  // namespace

void add_input_commands(ScriptDriver& driver) {
    add_touch_commands(driver);
    add_key_and_pad_commands(driver);
    add_aim_command(driver);
    add_walk_command(driver, false);
}

void add_walk_command(ScriptDriver& driver, bool turn_view) {
    // Walks the player (tagged "Player") along a navigation path with the
    // joystick, as a player steering by the stick would.
    driver.add_command(
        "walkto", {[](const ScriptCommand& c) {
                       float r = 0;
                       const size_t words = c.args.size() - (pad_word(c, c.args.size() - 1) ? 1 : 0);
                       if (c.args.empty() || words < 1 || words > 2 ||
                           (words == 2 && (!parse_float(c.args[1].text, r) || r <= 0 || r > kMaxWalkRadius))) {
                           return std::string(
                               "usage: walkto TARGET [RADIUS] [pad] (a radius in metres, above 0 and at most 100)");
                       }
                       return std::string();
                   },
                   [turn_view](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
                       Input* input = input_of(d, c);
                       if (!input) {
                           return {};
                       }
                       std::string not_a_point;
                       auto point = c.args[0].quoted ? std::nullopt
                                                     : parse_value_text(c.args[0].text, FieldKind::Vec3, not_a_point);
                       GameObject* target = point ? nullptr : d.find_target(c.args[0].text);
                       GameObject* player = d.world().find_with_tag("Player");
                       Navigation* nav = d.world().system<Navigation>();
                       if (!target && !point) {
                           d.fail(c, "walkto: no object " + c.args[0].text);
                           return {};
                       }
                       if (point && !(glm::length(*std::get_if<vec3>(&point->data)) <= 1e6f)) {
                           d.fail(c, "walkto: the place " + c.args[0].text + " is out of range");
                           return {};
                       }
                       if (!player) {
                           d.fail(c, "walkto: no player (an active object tagged Player)");
                           return {};
                       }
                       if (!nav || !nav->mesh()) {
                           d.fail(c, "walkto: the scene has no navigation mesh");
                           return {};
                       }
                       auto s = std::make_shared<WalkState>();
                       s->player.reset(player);
                       s->target.reset(target);
                       if (point) {
                           s->point = std::get<vec3>(point->data);
                       }
                       s->pad = pad_word(c, c.args.size() - 1);
                       s->turn_view = turn_view && !s->pad;
                       s->radius = c.args.size() - (s->pad ? 1 : 0) == 2 ? arg(c, 1) : kWalkRadius;
                       std::string pad_error;
                       if (s->pad && !input->virtual_pad().connect(pad_error)) {
                           d.abort(c, "walkto: " + pad_error);
                           return {};
                       }
                       std::string err;
                       if (!plan_walk(*nav, *s, err)) {
                           d.fail(c, "walkto: " + err);
                           return {};
                       }
                       // Generous: the path at a slow walk, plus time to get going.
                       s->time_left = path_length(s->corners) / kWalkMinSpeed + kWalkSlack;
                       ScriptDriver* driver = &d;
                       ScriptCommand command = c;
                       return [s, input, nav, driver, command](float dt) {
                           return walk_step(*s, *input, *nav, *driver, command, dt);
                       };
                   }});
}
