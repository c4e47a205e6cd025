#pragma once
#include <optional>
#include <vector>

#include "engine/core/Math.h"

class GameObject;
class Light;
class World;

// What the autoplay bot perceives, as a player at the screen would: only what
// is inside the main camera's view, with nothing between, lit enough to be
// made out at its distance; and the creature's sounds, by the direction they
// come from and how loud they are.
namespace autoplay_senses {

// The main camera's view this frame: where it is, which way it looks, the
// tangents of its half opening (vertical from the camera, horizontal from the
// screen's shape), and the light of the scene it looks into (gathered once:
// the scenes hold thousands of objects).
struct View {
    vec3 eye{0.0f};
    vec3 forward{0, 0, 1};
    vec3 right{1, 0, 0};
    vec3 up{0, 1, 0};
    float tan_half_v = 0.5f;
    float tan_half_h = 0.9f;
    float ambient = 0;
    float fog = 0;
    std::vector<const Light*> lights;
};
std::optional<View> main_view(const World& world);

// Whether `p` lies inside the view's frame, in front of the eye.
bool in_frame(const View& view, vec3 p);

// How lit `p` is: the scene's ambient light and every shining light's falloff
// there (the renderer's curve), a spot light only inside its cone.
float light_at(const View& view, vec3 p);

// The farthest a thing at `p` can be made out from the eye in its light,
// through the scene's fog; nearer than a few metres a shape shows even in the
// dark.
float visible_range(const View& view, vec3 p, float distance);

// Whether a point of `whole` (a door's leaf, an item, the creature's chest) is
// seen: in the frame, with nothing but `whole` itself between, within its
// visible range.
bool sees(const World& world, const View& view, vec3 p, const GameObject* whole);

// Where a player looks at a thing: the middle of its colliders, else its place.
vec3 centre_of(const GameObject& thing);

// The creature as seen: where it stands, when any of its body is in view.
std::optional<vec3> creature_seen(const World& world, const View& view);

// The creature as heard: its steps or its breath, from the direction the
// sound comes from (to the nearest eighth of a turn, flat) and as far as its
// loudness suggests (in steps of a few metres); never through a wall more
// exactly than that.
struct Heard {
    vec3 place{0.0f};
    float loudness = 0;
};
std::optional<Heard> creature_heard(const World& world);

}  // namespace autoplay_senses
