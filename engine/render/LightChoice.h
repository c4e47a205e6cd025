#pragma once
#include <array>
#include <vector>

#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

// How the renderer picks the lights of each draw, apart from drawing them:
// the frame's lights gathered and capped, then for each object the exact ones
// and the ambient cube the weaker point lights fold into. Engine-internal.

constexpr int kMaxDirectional = 2;
// The most spots of a draw that cast shadows (the first of its spots).
constexpr int kShadowedSpots = 2;

class ShadowMaps;

// A light of this frame, in the form the mesh shader takes it.
struct FrameLight {
    const Light* light = nullptr;
    LightType type = LightType::Point;
    vec3 position{0};
    vec3 direction{0, 0, 1};
    vec3 energy{0};
    float range = 0;
    float inverse_range = 0;
    // Half the cone's full angle, in radians.
    float half_angle = 0;
    // The cone as the shader's smoothstep: scale and offset over the cosine.
    float cone_scale = 0;
    float cone_offset = 0;
};

// The lights of one draw, by kind, as uniform arrays. The exact ones share
// one list, spots first and then point lights, which are shaded as spots
// whose cone takes everything: at most kMaxLightsPerObject in all.
struct ObjectLights {
    int directional = 0;
    std::array<vec3, kMaxDirectional> directional_dir{};
    std::array<vec3, kMaxDirectional> directional_color{};
    int spots = 0;
    int points = 0;
    std::array<vec4, Renderer::kMaxLightsPerObject> light_position{};
    std::array<vec4, Renderer::kMaxLightsPerObject> light_color{};
    std::array<vec4, Renderer::kMaxLightsPerObject> light_direction{};
    // The first shadowed_spots spots cast shadows, looked up through spot_shadow[i].
    int shadowed_spots = 0;
    std::array<glm::mat4, kShadowedSpots> spot_shadow{};
    int exact() const { return spots + points; }
    // The ambient light and the point lights folded in, as the light arriving
    // from +x, -x, +y, -y, +z, -z at the object's centre.
    std::array<vec3, 6> cube{};
};

// The faces of a flat-faced mesh that the camera sees, as world planes (xyz
// the outward normal, w the offset). A flat face takes Lambert light only
// from in front of it, so a light behind every seen face adds nothing to the
// pixels drawn and need not be passed. Curved meshes, whose normals turn, and
// transforms that flatten a mesh, have no such list (count -1).
struct SeenFaces {
    std::array<vec4, 3> planes{};
    int count = -1;

    bool lit_from(vec3 p) const {
        for (int i = 0; i < count; ++i) {
            if (in_front(i, p)) {
                return true;
            }
        }
        return count < 0;
    }
    // A spot at p shining along dir, its half angle's sine sin_half: some seen
    // face must be in front of it, and the cone must lean toward that face
    // (within 90 degrees plus the half angle of the face's inward normal).
    bool lit_by_cone(vec3 p, vec3 dir, float sin_half) const {
        for (int i = 0; i < count; ++i) {
            if (in_front(i, p) && -glm::dot(dir, vec3(planes[size_t(i)])) > -sin_half) {
                return true;
            }
        }
        return count < 0;
    }
    bool in_front(int i, vec3 p) const { return glm::dot(vec3(planes[size_t(i)]), p) + planes[size_t(i)].w > 0; }
};

SeenFaces seen_faces(PrimitiveMesh mesh, const glm::mat4& model, const glm::mat3& normal_matrix, vec3 eye);

// What a draw is lit as: its bounding sphere, its world bounds (whose faces
// the folded lights are measured at) and the faces the camera sees.
struct LightReceiver {
    vec3 center{0};
    float radius = 0;
    vec3 lo{0};
    vec3 hi{0};
    SeenFaces faces;
};

// The shader's falloff: 1 / (1 + 25 x^2), windowed to zero at the range.
float light_falloff(float x2);

class LightChoice {
public:
    // The lights that shine this frame: directional ones first, then the
    // nearest to the eye, up to Renderer::kMaxLights.
    void gather(const std::vector<Light*>& scene_lights, vec3 eye);
    const std::vector<FrameLight>& lights() const { return lights_; }
    // The lights of one draw out of this frame's; the spots among shadows'
    // casters come first (shadows may be null).
    void choose(const LightReceiver& item, vec3 ambient, const ShadowMaps* shadows, ObjectLights& out) const;

private:
    std::vector<FrameLight> lights_;
};
