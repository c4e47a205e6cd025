#pragma once
#include "support/GlbWriter.h"

// A skinned square for the skinning tests: joint 0 "base" at the origin, its
// child joint 1 "arm" 1 m up glTF's y, every vertex on "arm". Its clips move
// "arm" along glTF's +x: "Hold" keeps it at 0, "Reach" takes it to 2 in a
// second and ends; "Walk" (1 s, ground speed 1) and "Run" (0.5 s, ground speed
// 3) loop, each with one "Footstep" halfway.
inline GlbWriter skinned_square() {
    GlbWriter w;
    // Seen from both sides: the pixel tests' camera looks at its back.
    const int material = w.material(
        {{"doubleSided", true}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}, {"metallicFactor", 0}}}});
    nlohmann::json square = w.square(0, material);
    square["attributes"]["JOINTS_0"] = w.joints({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    square["attributes"]["WEIGHTS_0"] = w.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 4);
    const int arm = w.node({{"name", "arm"}, {"translation", {0, 1, 0}}}, false);
    const int base = w.node({{"name", "base"}, {"children", {arm}}});
    w.node({{"name", "body"}, {"mesh", w.mesh({square})}, {"skin", 0}});
    // Column-major inverse binds: the identity, and 1 m down y.
    w.doc["skins"] = {{{"joints", {base, arm}},
                       {"inverseBindMatrices", w.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,  //
                                                         1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                                                        16)}}};
    auto clip = [&](const char* name, std::vector<float> times, std::vector<float> xs, nlohmann::json extras) {
        std::vector<float> values;
        for (float x : xs) {
            values.insert(values.end(), {x, 1, 0});
        }
        nlohmann::json a = {{"name", name},
                            {"samplers", {{{"input", w.floats(times, 1)}, {"output", w.floats(values, 3)}}}},
                            {"channels", {{{"sampler", 0}, {"target", {{"node", arm}, {"path", "translation"}}}}}},
                            {"extras", extras}};
        w.doc["animations"].push_back(a);
    };
    clip("Hold", {0, 1}, {0, 0}, {{"loop", true}});
    clip("Reach", {0, 1}, {0, 2}, {{"loop", false}});
    clip("Walk", {0, 0.5f, 1}, {0, 0.2f, 0},
         {{"loop", true}, {"ground_speed", 1}, {"events", {{{"time", 0.5}, {"method", "Footstep"}}}}});
    clip("Run", {0, 0.25f, 0.5f}, {0, 0.4f, 0},
         {{"loop", true}, {"ground_speed", 3}, {"events", {{{"time", 0.25}, {"method", "Footstep"}}}}});
    return w;
}
