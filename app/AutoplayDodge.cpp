#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/AutoplayDetail.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

// How far a dodge looks for open floor, and how long it steps.
constexpr float kDodgeLook = 4.0f;
constexpr float kDodgeSeconds = 1.0f;
// What a wait may fall short by, as the script's own wait.
constexpr float kSettleSlack = 1e-4f;

bool seconds_of(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(out) && out >= 0 && out <= 600;
}

}  // namespace

void autoplay_detail::add_autoplay_commands(ScriptDriver& hands) {
    // A few fingers on the look half at once, lifted on the next frame: what a
    // player does when the view stops answering. A button's touch that ended
    // while the look was locked (a conversation opened by it) still holds the
    // look half by its finger; a finger of that number lifting frees it.
    hands.add_command("fingers", {[](const ScriptCommand& c) {
                                      return c.args.empty() ? std::string() : std::string("usage: fingers");
                                  },
                                  [](ScriptDriver& d, const ScriptCommand&) -> ScriptWait {
                                      Input* input = d.world().system<Input>();
                                      if (!input) {
                                          return {};
                                      }
                                      auto fingers = std::make_shared<std::vector<int>>();
                                      const vec2 at = free_touch_point(d.world(), *input);
                                      for (int i = 0; i < 4; ++i) {
                                          fingers->push_back(input->begin_touch(at + vec2(0, 30.0f * float(i))));
                                      }
                                      int step = 0;
                                      return [input, fingers, step](float) mutable {
                                          if (step++ == 1) {
                                              for (int f : *fingers) {
                                                  input->end_touch(f);
                                              }
                                          }
                                          return step > 2;
                                      };
                                  }});
    // A step away from what stands in the way, into the most open direction
    // that does not lead towards it (a wall behind, a corner, the creature
    // pressing in): the stick held that way for a moment.
    hands.add_command(
        "dodge",
        {[](const ScriptCommand& c) {
             return c.args.size() <= 1 ? std::string() : std::string("usage: dodge [TARGET]");
         },
         [](ScriptDriver& d, const ScriptCommand& c) -> ScriptWait {
             Input* input = d.world().system<Input>();
             PhysicsWorld* physics = d.world().system<PhysicsWorld>();
             GameObject* in_way = c.args.empty() ? nullptr : d.find_target(c.args[0].text);
             GameObject* player = d.world().find_with_tag("Player");
             if (!input || !physics || !player) {
                 return {};
             }
             vec3 at = player->transform().position();
             vec3 to = in_way ? in_way->transform().position() - at : vec3(0.0f);
             to = math::normalize_or_zero(vec3(to.x, 0, to.z));
             vec3 best(0.0f);
             float best_room = -1;
             for (int i = 0; i < 16; ++i) {
                 float a = float(i) * 3.14159265f / 8.0f;
                 vec3 dir(std::sin(a), 0, std::cos(a));
                 auto hit = physics->raycast(at + vec3(0, 0.9f, 0), dir, kDodgeLook, Layers::default_ray_mask(), false);
                 // Open floor counts; floor towards what is in the way counts
                 // less, so a corner with it in front still leaves along a wall.
                 float room = (hit ? hit->distance : kDodgeLook) * (1.0f - 0.8f * std::max(0.0f, glm::dot(dir, to)));
                 if (room > best_room) {
                     best_room = room;
                     best = dir;
                 }
             }
             float left = kDodgeSeconds;
             Ref<GameObject> me;
             me.reset(player);
             return [input, me, best, left](float dt) mutable {
                 left -= dt;
                 if (left <= 0 || !me.get()) {
                     input->hold_joystick({0, 0});
                     return true;
                 }
                 const Transform& t = me->transform();
                 vec3 fwd = math::normalize_or_zero(vec3(t.forward().x, 0, t.forward().z));
                 vec3 right = math::normalize_or_zero(vec3(t.right().x, 0, t.right().z));
                 vec2 stick(glm::dot(best, right), glm::dot(best, fwd));
                 input->hold_joystick(glm::length(stick) > 1e-4f ? glm::normalize(stick) : vec2(0.0f));
                 return false;
             };
         }});
    // A wait for something a step per frame moves (a sliding leaf, the
    // bookshelf): the seconds given, and no fewer frames than those seconds
    // take at 60 a second, so that a slow window's long frames wait it out too.
    hands.add_command("settle", {[](const ScriptCommand& c) {
                                     float s = 0;
                                     return c.args.size() == 1 && seconds_of(c.args[0].text, s)
                                                ? std::string()
                                                : std::string("usage: settle SECONDS (0 to 600)");
                                 },
                                 [](ScriptDriver&, const ScriptCommand& c) -> ScriptWait {
                                     float left = 0;
                                     seconds_of(c.args[0].text, left);
                                     auto frames = (long long)std::lround(double(left) * 60.0);
                                     return [left, frames](float dt) mutable {
                                         if (left <= kSettleSlack && frames <= 0) {
                                             return true;
                                         }
                                         left -= dt;
                                         --frames;
                                         return false;
                                     };
                                 }});
}
