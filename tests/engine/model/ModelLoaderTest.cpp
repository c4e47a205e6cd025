/*
 * Builds small binary glTF models in memory, loads them and compares the result with numbers
 * worked out by hand. A GlbWriter collects nodes, meshes and materials, its document may be edited
 * to plant a fault, and its bytes go through parse_glb, which gives either a model or no model and
 * a reason. The last test takes the longer way, through a file on disk and the shared model
 * library, whose state outlives a single test and so is cleared at both ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/model/ModelLoader.h"
#include "support/ExpectVec.h"
#include "support/GlbWriter.h"
#include "support/SkinnedGlb.h"
#include "support/TempDir.h"

namespace {

// The name "test" comes back in refusals as the prefix "model 'test': ". The bytes are gone when
// this returns, so the model has to own whatever the tests read from it.
std::shared_ptr<const ModelData> parse(const GlbWriter& w, std::string* error = nullptr,
                                       const ModelBudget& budget = {}) {
    const std::vector<uint8_t> bytes = w.bytes();
    return parse_glb(bytes, "test", budget, error);
}

// Works from the winding alone, not from stored normals: corners (0,0,0), (1,0,0), (0,1,0) give
// (0,0,1), and swapping two of them turns it round. A triangle without area has no normal to give,
// so it must not be passed in.
vec3 face_normal(const ModelPart& p, size_t triangle) {
    const vec3 a = p.vertices[p.indices[triangle * 3]].position;
    const vec3 b = p.vertices[p.indices[triangle * 3 + 1]].position;
    const vec3 c = p.vertices[p.indices[triangle * 3 + 2]].position;
    return glm::normalize(glm::cross(b - a, c - a));
}

// A parent moved 3 m along glTF's +x with a child scaled twice holding a mesh
// of two materials, and a second node reusing the first material: the parts
// merge by material, every node's transform is applied, x is mirrored into the
// engine's axes, and the winding stays counter-clockwise from outside.
TEST(ModelLoaderTest, NodesAreFlattenedIntoOnePartPerMaterialInTheEnginesAxes) {
    GlbWriter w;
    const int red = w.material({{"name", "red"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}});
    const int blue = w.material({{"name", "blue"},
                                 {"alphaMode", "MASK"},
                                 {"alphaCutoff", 0.3},
                                 {"doubleSided", true},
                                 {"pbrMetallicRoughness", {{"metallicFactor", 0.25}, {"roughnessFactor", 0.75}}}});
    const int two = w.mesh({w.square(0, red), w.square(1, blue, true)});
    // The child is reached through its parent. Were it drawn as a root as well, its four triangles
    // would count twice and the total would be 10, not 6.
    const int child = w.node({{"name", "child"}, {"mesh", two}, {"scale", {2, 2, 2}}}, false);
    w.node({{"name", "parent"}, {"translation", {3, 0, 0}}, {"children", {child}}});
    w.node({{"name", "other"}, {"mesh", w.mesh({w.square(-1, red)})}});

    std::string error;
    auto m = parse(w, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->parts.size(), 2u);
    EXPECT_EQ(m->triangle_count, 6u);
    const ModelPart& reds = m->parts[0];
    EXPECT_EQ(reds.material, red);
    // Two red squares of four corners each, put into one part.
    EXPECT_EQ(reds.vertices.size(), 8u);
    // The scaled child's square spans glTF x 1..5, the engine's -5..-1; the other node's -1..1.
    expect_vec(reds.lo, vec3(-5, -2, -1), 1e-5f);
    // The scale doubles the child's half width of 1 to y = 2; its red square stays at z = 0 and
    // the other node's lies at z = -1.
    expect_vec(reds.hi, vec3(1, 2, 0), 1e-5f);
    for (size_t t = 0; t < reds.indices.size() / 3; ++t) {
        // Mirroring one axis turns every triangle inside out unless its corners are reordered too.
        // Comparing the winding with the stored normal catches a loader that does only one of the
        // two.
        expect_vec(face_normal(reds, t), reds.vertices[reds.indices[t * 3]].normal, 1e-5f);
    }
    expect_vec(m->lo, vec3(-5, -2, -1), 1e-5f);
    // The blue square sets the far side: z = 1 in the child, doubled by its scale to 2.
    expect_vec(m->hi, vec3(1, 2, 2), 1e-5f);

    ASSERT_EQ(m->materials.size(), 2u);
    EXPECT_EQ(m->materials[0].base_color, vec4(1, 0, 0, 1));
    const ModelMaterial& b = m->materials[1];
    EXPECT_EQ(b.alpha, ModelAlpha::Mask);
    EXPECT_FLOAT_EQ(b.alpha_cutoff, 0.3f);
    EXPECT_TRUE(b.double_sided);
    EXPECT_FLOAT_EQ(b.metallic, 0.25f);
    EXPECT_FLOAT_EQ(b.roughness, 0.75f);
}

// Without tangents in the file they are made from the coordinates: square to
// the normal, along +u, with the bitangent's side. A second coordinate set on
// every primitive is the model's lightmap layout, sized by its surface.
TEST(ModelLoaderTest, TangentsAreMadeWhenMissingAndASecondCoordinateSetIsTheLightmaps) {
    GlbWriter w;
    // Each square has 4 m² on a quarter of the layout, so 8 m² fill half of it and the whole
    // stands for 16 m². That is 4 m a side, or 40 texels at 10 a metre.
    w.node({{"mesh", w.mesh({w.square(0, -1, true)})}});
    w.node({{"mesh", w.mesh({w.square(1, 0, true)})}});
    // The mesh above already names material 0; that works because the index is looked up only when
    // the finished document is parsed.
    w.material({{"name", "plain"}});
    auto m = parse(w);
    ASSERT_TRUE(m);
    for (const ModelPart& part : m->parts) {
        for (const ModelVertex& v : part.vertices) {
            EXPECT_NEAR(glm::dot(vec3(v.tangent), v.normal), 0, 1e-5f);
            // u grows along glTF's +x, which is the engine's -x.
            expect_vec(vec3(v.tangent), vec3(-1, 0, 0), 1e-5f);
            // The sign in w tells on which side the bitangent lies, so it has to be exactly 1 or
            // -1.
            EXPECT_EQ(std::abs(v.tangent.w), 1.0f);
        }
        EXPECT_EQ(part.vertices[0].uv1, vec2(0.5f, 0.5f));
    }
    // 8 m² on a quarter of the layout each (the squares' sets overlap, as
    // an export would not): 4 m a side, 40 texels.
    EXPECT_EQ(m->lightmap_texels, glm::ivec2(40, 40));
}

TEST(ModelLoaderTest, ColliderNodesAreKeptApartFromWhatIsDrawn) {
    GlbWriter w;
    w.node({{"name", "Body"}, {"mesh", w.mesh({w.square()})}});
    w.node({{"name", "Floor_collider"}, {"mesh", w.mesh({w.square(-2)})}});
    // This name also ends in _collider, so the longer ending has to be told apart for the convex
    // flag to be set.
    w.node({{"name", "Knob_convex_collider"}, {"mesh", w.mesh({w.square(5)})}});
    auto m = parse(w);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->parts.size(), 1u);
    EXPECT_EQ(m->triangle_count, 2u);
    // The drawn square lies at z = 0; counting the knob would give 5.
    EXPECT_EQ(m->hi.z, 0) << "colliders are left out of the drawn bounds";
    ASSERT_EQ(m->colliders.size(), 2u);
    EXPECT_EQ(m->colliders[0].node, "Floor_collider");
    EXPECT_FALSE(m->colliders[0].convex);
    EXPECT_EQ(m->colliders[0].indices.size(), 6u);
    EXPECT_TRUE(m->colliders[1].convex);
}

// Broken and hostile files are refused with the reason, never half-loaded.
TEST(ModelLoaderTest, FaultyModelsAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        // Receives an empty writer to fill, and may also replace it whole, as the skin cases do.
        std::function<void(GlbWriter&)> make;
        ModelBudget budget;
        // A part of the expected message, not all of it.
        const char* reason;
    };
    ModelBudget two_triangles;
    two_triangles.max_triangles = 2;
    ModelBudget tiny;
    // A square is 2 m across, so a single one is already over this.
    tiny.max_extent = 1;
    const std::vector<Case> cases = {
        {"an index past the vertices",
         [](GlbWriter& w) {
             w.node({{"mesh", w.mesh({GlbWriter::primitive({{"POSITION", w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3)}},
                                                           w.indices({0, 1, 7}))})}});
         },
         {},
         "names vertex 7 of 3"},
        {"an accessor longer than its buffer",
         [](GlbWriter& w) {
             const int a = w.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
             // Claims 1000 positions of 12 bytes each, 12000 in all, where 36 were written.
             w.doc["accessors"][size_t(a)]["count"] = 1000;
             w.node({{"mesh", w.mesh({GlbWriter::primitive({{"POSITION", a}})})}});
         },
         {},
         "does not fit its buffer"},
        {"lines instead of triangles",
         [](GlbWriter& w) {
             nlohmann::json p = w.square();
             // In glTF, mode 1 is lines and 4, the default, is triangles.
             p["mode"] = 1;
             w.node({{"mesh", w.mesh({p})}});
         },
         {},
         "not triangles"},
        {"a picture outside the content folder",
         [](GlbWriter& w) {
             w.node({{"mesh", w.mesh({w.square()})}});
             // No material uses the picture: listing it is enough for the refusal.
             w.doc["images"] = {{{"uri", "../../secret.png"}}};
         },
         {},
         "not a name inside the content folder"},
        {"only colliders",
         [](GlbWriter& w) {
             w.node({{"name", "A_collider"}, {"mesh", w.mesh({w.square()})}});
         },
         {},
         "draws nothing"},
        {"a node that is its own child",
         [](GlbWriter& w) {
             // The first node has index 0, so it lists itself; the depth limit is what ends the
             // walk.
             w.node({{"mesh", w.mesh({w.square()})}, {"children", {0}}});
         },
         {},
         "deeper than 64"},
        {"more triangles than the budget",
         [](GlbWriter& w) {
             w.node({{"mesh", w.mesh({w.square(0), w.square(1)})}});
         },
         two_triangles, "more than 200000 vertices or 2 triangles"},
        {"larger than the budget",
         [](GlbWriter& w) {
             w.node({{"mesh", w.mesh({w.square()})}});
         },
         tiny, "m across, over"},
        // Skins: the vertex shader's palette holds 64 bones, and four weights a vertex.
        {"a skin of 65 joints",
         [](GlbWriter& w) {
             w = skinned_square();
             // The square's skin has two joints already: 2 + 63 = 65, one over the limit.
             for (int i = 0; i < 63; ++i) {
                 w.doc["skins"][0]["joints"].push_back(w.node({{"name", "extra"}}));
             }
             // The matrices were written for two joints. glTF lets a skin go without them, so the
             // joint count is left as the only fault.
             w.doc["skins"][0].erase("inverseBindMatrices");
         },
         {},
         "65 joints, not 1 to 64"},
        {"a vertex on a joint the skin does not have",
         [](GlbWriter& w) {
             w = skinned_square();
             w.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] =
                 w.joints({2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
         },
         {},
         "names joint 2 of 2"},
        {"eight weights a vertex",
         [](GlbWriter& w) {
             w = skinned_square();
             auto& a = w.doc["meshes"][0]["primitives"][0]["attributes"];
             // The second set reuses valid data, so its mere presence is what gets refused.
             a["JOINTS_1"] = a["JOINTS_0"];
             a["WEIGHTS_1"] = a["WEIGHTS_0"];
         },
         {},
         "more than four weights a vertex"},
        {"a skinned mesh without weights",
         [](GlbWriter& w) {
             w = skinned_square();
             w.doc["meshes"][0]["primitives"][0]["attributes"].erase("WEIGHTS_0");
         },
         {},
         "is skinned but has no joints or weights"},
        {"joints that are each other's parent",
         [](GlbWriter& w) {
             w = skinned_square();
             // Closes a ring between the first two nodes, which the same depth limit catches as
             // for a node that holds itself.
             w.doc["nodes"][0]["children"] = {1};
         },
         {},
         "deeper than 64"},
        {"a clip event without a method",
         [](GlbWriter& w) {
             w = skinned_square();
             w.doc["animations"][2]["extras"]["events"] = {{{"time", 0.5}}};
         },
         {},
         "has an event without a method"},
        {"a clip whose times go backwards",
         [](GlbWriter& w) {
             w = skinned_square();
             // The last key, 0.5, comes after 1.
             w.doc["animations"][2]["samplers"][0]["input"] = w.floats({0, 1, 0.5f}, 1);
         },
         {},
         "times that go backwards"},
    };
    for (const Case& c : cases) {
        GlbWriter w;
        c.make(w);
        std::string error;
        EXPECT_FALSE(parse(w, &error, c.budget)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // Position 0 means that the message starts with the model's name.
        EXPECT_EQ(error.rfind("model 'test': ", 0), 0u) << error;
    }
    std::string error;
    // Twelve bytes are as long as a GLB header, so the wrong opening bytes are at fault here, not
    // the length.
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'g', 'l', 'T', 'F', 0, 0, 0, 0};
    EXPECT_FALSE(parse_glb(junk, "junk", {}, &error));
    EXPECT_NE(error.find("not a binary glTF"), std::string::npos) << error;
    std::vector<uint8_t> cut = GlbWriter().bytes();
    // The opening bytes stay intact, but the length stated in the header no longer matches, so
    // this fails later and with another reason than the junk above.
    cut.resize(cut.size() - 8);
    EXPECT_FALSE(parse_glb(cut, "cut", {}, &error));
    EXPECT_NE(error.find("does not parse"), std::string::npos) << error;
}

// A skin comes in with its joints parents first, its rest pose and inverse
// binds, the vertices' joints and weights, and the clips with the extras our
// model tools write; the mesh node's own placement is not applied to skinned
// vertices (glTF places them by their joints alone).
TEST(ModelLoaderTest, SkinsAndTheirClipsAreRead) {
    GlbWriter w = skinned_square();
    // Moves the mesh node only. If this were applied, the mirrored square would reach x = -6
    // instead of the -1 checked below.
    w.doc["nodes"][2]["translation"] = {5, 0, 0};
    std::string error;
    auto m = parse(w, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_TRUE(m->skinned());
    EXPECT_EQ(m->lightmap_texels, glm::ivec2(0)) << "what moves takes no lightmap";
    ASSERT_EQ(m->skin.joints.size(), 2u);
    EXPECT_EQ(m->skin.joints[1].name, "arm");
    EXPECT_EQ(m->skin.joints[1].parent, 0);
    EXPECT_EQ(m->skin.joints[0].parent, -1);
    // Parents come before their children, so one pass in this order can build each joint on a
    // finished parent.
    EXPECT_EQ(m->skin.order, (std::vector<int>{0, 1}));
    expect_vec(m->skin.joints[1].translation, vec3(0, 1, 0), 1e-6f);
    // Column 3 of a glm matrix is its translation. The arm rests at y = 1, and the inverse bind
    // takes that back with -1.
    EXPECT_FLOAT_EQ(m->skin.joints[1].inverse_bind[3].y, -1);
    ASSERT_EQ(m->parts.size(), 1u);
    const ModelPart& part = m->parts[0];
    ASSERT_EQ(part.skin.size(), part.vertices.size());
    EXPECT_EQ(part.skin[0].joints, vec4(1, 0, 0, 0));
    EXPECT_EQ(part.skin[0].weights, vec4(1, 0, 0, 0));
    expect_vec(m->lo, vec3(-1, -1, 0), 1e-6f);

    ASSERT_EQ(m->animations.size(), 4u);
    const ModelAnimation* walk = m->animation("Walk");
    ASSERT_TRUE(walk);
    EXPECT_TRUE(walk->loop);
    EXPECT_FLOAT_EQ(walk->length, 1);
    EXPECT_FLOAT_EQ(walk->ground_speed, 1);
    ASSERT_EQ(walk->events.size(), 1u);
    EXPECT_EQ(walk->events[0].method, "Footstep");
    EXPECT_FLOAT_EQ(walk->events[0].time, 0.5f);
    ASSERT_EQ(walk->channels.size(), 1u);
    // An index into skin.joints, so 1 is the arm.
    EXPECT_EQ(walk->channels[0].joint, 1);
    EXPECT_EQ(walk->channels[0].path, ModelChannelPath::Translation);
    EXPECT_FALSE(m->animation("Reach")->loop);
}

TEST(ModelLoaderTest, LibraryLoadsOnceByContentNameAndKeepsRefusals) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "models" / "props");
    GlbWriter w;
    w.node({{"mesh", w.mesh({w.square()})}});
    // The library is asked for props/square; the models folder and the .glb ending are added to
    // the name.
    w.write(dir.file("models/props/square.glb"));
    // Starts from an empty library, so that the first get has to read the file.
    model_library::clear();
    const std::string content = dir.path().string();
    auto first = model_library::get(content, "props/square");
    ASSERT_TRUE(first);
    // Compares pointers: the second call must return the same object, not an equal copy.
    EXPECT_EQ(model_library::get(content, "props/square"), first) << "a model is loaded once and shared";

    std::string error;
    EXPECT_FALSE(model_library::get(content, "../square", &error));
    EXPECT_NE(error.find("not a name inside the content folder"), std::string::npos) << error;
    EXPECT_FALSE(model_library::get(content, "props/missing", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    // Leaves no entry behind for a folder that belongs to this test alone; first still keeps its
    // own model alive.
    model_library::clear();
}

}  // namespace
