#pragma once
#include <string>

#include "engine/bake/LightmapBaker.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/LightmapData.h"
#include "engine/render/MeshRenderer.h"

// A 6 m floor (its top face is chart 2 of the box), a board hung 1 m above
// its middle, and a lamp 3 m up in a row that starts switched off.
struct Room {
    World world;
    Scene& scene = world.create_scene("Room");
    GameObject& floor = box("Floor", {0, -0.1f, 0}, {6, 0.2f, 6});
    GameObject& board = box("Board", {0, 1, 0}, {1, 0.05f, 1});
    GameObject& row = scene.create_object("Row");
    Light& lamp = light(row, {0, 3, 0});

    GameObject& box(const std::string& name, vec3 at, vec3 scale) {
        GameObject& o = scene.create_object(name);
        o.transform().set_position(at);
        o.transform().set_local_scale(scale);
        o.add_component<MeshRenderer>().color = {0.8f, 0.8f, 0.8f, 1};
        return o;
    }
    Light& light(GameObject& parent, vec3 at) {
        GameObject& o = scene.create_object("Lamp");
        o.set_parent(&parent, false);
        o.transform().set_position(at);
        Light& l = o.add_component<Light>();
        l.range = 8;
        l.intensity = 2;
        return l;
    }
};

// Enough paths for the tests' comparisons, and quick.
inline BakeQuality quick_bake() {
    BakeQuality q;
    q.samples = 16;
    q.direct_samples = 8;
    q.probe_spacing = 2;
    q.threads = 4;
    return q;
}

// The baked light of one layer at a point of a chart, given in the chart's own 0..1 coordinates.
inline vec3 light_at(const LightmapData& d, size_t layer, size_t surface, size_t chart, vec2 local) {
    const glm::ivec4 r = d.charts[surface][chart];
    const glm::ivec2 t = glm::ivec2(r.x + 1, r.y + 1) + glm::ivec2(local * vec2(r.z - 2, r.w - 2));
    return d.layers[layer].texels[size_t(t.y) * size_t(d.atlas.x) + size_t(t.x)];
}
