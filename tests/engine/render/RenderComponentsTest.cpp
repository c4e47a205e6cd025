/*
 * Checks the parts of rendering that can be tested without drawing a frame: which camera is chosen
 * as the main one, which component fields reflection exposes, how the built-in meshes are wound,
 * and how pictures are loaded or refused. The camera tests build a small world and switch cameras
 * on and off between lookups, so each expectation depends on the steps before it. The texture
 * tests write their own files to the temporary directory and read them back through the loader.
 */
#include <gtest/gtest.h>

#include <iterator>

#include <cstdio>
#include <fstream>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextureLoader.h"

namespace {

TEST(CameraTest, MainCameraIsTheFirstActiveTaggedOneElseTheFirstActive) {
    World world;
    Scene& scene = world.create_scene("S");
    scene.wake();
    EXPECT_EQ(Camera::main(world), nullptr);

    auto& first = scene.create_object("First").add_component<Camera>();
    auto& tagged_off = scene.create_object("TaggedOff").add_component<Camera>();
    tagged_off.game_object().set_tag("MainCamera");
    // Made before the active tagged camera, so a search that looked at the tag alone would stop
    // here and fail the next check.
    tagged_off.game_object().set_active(false);
    auto& tagged = scene.create_object("Tagged").add_component<Camera>();
    tagged.game_object().set_tag("MainCamera");

    EXPECT_EQ(Camera::main(world), &tagged);
    // Switches off the component while its object stays active; the step after does the reverse to
    // the first camera. Either switch must rule a camera out.
    tagged.set_enabled(false);
    EXPECT_EQ(Camera::main(world), &first) << "a disabled camera is not a main camera";
    first.game_object().set_active(false);
    EXPECT_EQ(Camera::main(world), nullptr);
}

// A cut's camera switched on after the player's takes over by its depth, tag
// or not, and gives the view back when it goes off again.
TEST(CameraTest, TheHighestDepthWinsWhateverTheOrderAndTag) {
    World world;
    Scene& scene = world.create_scene("S");
    scene.wake();
    auto& player = scene.create_object("Player").add_component<Camera>();
    player.game_object().set_tag("MainCamera");
    auto& cut = scene.create_object("Cut").add_component<Camera>();
    // Off before its depth is raised, so the first lookup shows that depth counts for nothing
    // while the object is inactive.
    cut.game_object().set_active(false);
    cut.depth = 1;
    EXPECT_EQ(Camera::main(world), &player);
    cut.game_object().set_active(true);
    EXPECT_EQ(Camera::main(world), &cut) << "the untagged camera stands higher";
    // The same two cameras in both orders: a choice that leaned on list position would fail one of
    // these.
    EXPECT_EQ(Camera::choose_main({&player, &cut}), &cut);
    EXPECT_EQ(Camera::choose_main({&cut, &player}), &cut);
    cut.depth = -1;
    EXPECT_EQ(Camera::main(world), &player) << "a lower camera never takes over";
    // Raised again so that the last lookup can only be decided by the object going inactive, not
    // by depth.
    cut.depth = 1;
    cut.game_object().set_active(false);
    EXPECT_EQ(Camera::main(world), &player);
}

TEST(RenderComponentsTest, FieldsAreReflectedForScenes) {
    const ClassInfo* light = ClassRegistry::instance().find("Light");
    ASSERT_NE(light, nullptr);
    for (const char* f : {"type", "color", "intensity", "range", "spot_angle", "soft_edge"}) {
        EXPECT_NE(light->field(f), nullptr) << f;
    }
    const FieldInfo* type = light->field("type");
    // Compares the whole list in order, so adding, renaming or reordering a light type means
    // changing this line too.
    EXPECT_EQ(type->enum_names, (std::vector<std::string>{"Directional", "Point", "Spot"}));
    const ClassInfo* mesh = ClassRegistry::instance().find("MeshRenderer");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->field("mesh")->enum_names,
              (std::vector<std::string>{"Box", "Plane", "Cylinder", "Sphere", "Capsule", "Quad"}));
    for (const char* name : {"Camera", "RenderSettings", "PostPass", "Outline"}) {
        EXPECT_NE(ClassRegistry::instance().find(name), nullptr) << name;
    }
}

TEST(PrimitiveMeshTest, EveryTriangleFacesAlongItsNormalsAndOutward) {
    for (PrimitiveMesh kind : {PrimitiveMesh::Box, PrimitiveMesh::Plane, PrimitiveMesh::Cylinder, PrimitiveMesh::Sphere,
                               PrimitiveMesh::Capsule, PrimitiveMesh::Quad}) {
        MeshData m = build_primitive_mesh(kind);
        ASSERT_FALSE(m.indices.empty());
        // The loop reads three indices at a time; a leftover one or two would send it past the
        // end.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        int wrong = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& c = m.vertices[m.indices[i + 2]];
            // The winding order sets the direction and twice the area sets the length: corners
            // (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
            vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(face) < 1e-9f) {
                continue;  // The poles of a sphere close in degenerate triangles.
            }
            // Used as the direction out from the origin, so the outward test holds only for solids
            // built around the origin.
            vec3 centre = (a.position + b.position + c.position) / 3.0f;
            // Corner normals on a curved shape differ from the face's own, so their sum stands in
            // for the average; only the sign matters.
            bool along_normal = glm::dot(face, a.normal + b.normal + c.normal) > 0;
            // Flat shapes have no inside; the rest must face away from their centre.
            bool outward = kind == PrimitiveMesh::Plane || kind == PrimitiveMesh::Quad || glm::dot(face, centre) > 0;
            wrong += (along_normal && outward) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0) << "mesh " << int(kind);
        // The radius is measured from the mesh's origin and must enclose every vertex; the small
        // allowance is for rounding.
        for (const auto& v : m.vertices) {
            EXPECT_LE(glm::length(v.position), m.bounding_radius + 1e-5f);
        }
    }
    EXPECT_EQ(build_primitive_mesh(PrimitiveMesh::Quad).vertices[0].normal, vec3(0, 0, -1));
    EXPECT_EQ(build_primitive_mesh(PrimitiveMesh::Plane).vertices[0].normal, vec3(0, 1, 0));
}

class TextureLoaderTest : public ::testing::Test {
protected:
    std::string temp(const std::string& name) { return ::testing::TempDir() + "errand-" + name; }
    static Texture2D solid(int w, int h) {
        Texture2D t;
        t.width = w;
        t.height = h;
        // Four bytes a pixel, alpha included, so 3 x 2 makes 24 bytes. Widening the first factor
        // keeps the product out of int.
        t.rgba.assign(size_t(w) * h * 4, 200);
        return t;
    }
};

TEST_F(TextureLoaderTest, PngRoundTripsThroughWriteAndLoad) {
    Texture2D t = solid(3, 2);
    // Marks the first pixel's red and, at byte 22, the last pixel's blue, so flipped rows or
    // swapped channels would show.
    t.rgba[0] = 10;
    t.rgba[4 * 5 + 2] = 77;
    std::string path = temp("round.png");
    ASSERT_TRUE(write_png(path, t));
    std::string error;
    auto back = load_image_file(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, t.rgba);
}

TEST_F(TextureLoaderTest, OversizedOrBrokenPicturesAreRefusedWithAReason) {
    struct Case {
        std::string name;
        std::string expected;
    };
    ASSERT_TRUE(write_png(temp("wide.png"), solid(kMaxImageSide + 1, 1)));
    ASSERT_TRUE(write_png(temp("tall.png"), solid(1, kMaxImageSide + 1)));
    {
        // Over 16 MiB on disk: refused before it is read.
        std::ofstream big(temp("big.png"), std::ios::binary);
        // Seeking to the limit and writing one byte makes a file of 16777217 bytes, one too many,
        // without producing the rest.
        big.seekp(std::streamoff(kMaxImageBytes));
        big.put('x');
    }
    {
        std::ofstream junk(temp("junk.png"), std::ios::binary);
        junk << "this is not a picture";
    }
    {
        // A PNM header the stock decoder reads past its buffer on: only PNG and JPEG reach it.
        std::ofstream pnm(temp("pnm.png"), std::ios::binary);
        // The explicit length keeps the zero bytes, and the split literals stop the digit 7 from
        // joining the hex escape before it.
        pnm << std::string(
            "P55\t2552\t2552\x1a\x00"
            "7\x00"
            "7\x1a\x00\x00\x00\x00\x00\x00\x00\x00\x00",
            26);
    }
    {
        // A JPEG Huffman table of 512 codes: the stock decoder wrote past its
        // size list (the sanitizer run stops on it).
        std::ofstream jpeg(temp("huffman.jpg"), std::ios::binary);
        // The segment length 0x13 is 19: two bytes for itself, one for the table id and 16 counts.
        // Each count is 0x20, so 16 x 32 makes the 512 codes.
        jpeg << std::string("\xff\xd8\xff\xc4\x00\x13\x00", 7) << std::string(16, '\x20');
    }
    {
        // An IDAT chunk that claims 2 GiB: the stock decoder grew its buffer to that first.
        ASSERT_TRUE(write_png(temp("chunk.png"), solid(2, 2)));
        std::fstream png(temp("chunk.png"), std::ios::binary | std::ios::in | std::ios::out);
        std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
        size_t idat = bytes.find("IDAT");
        ASSERT_NE(idat, std::string::npos);
        // A PNG chunk's length is the four big-endian bytes before its type. 0x7fff0000 is the
        // 2147418112 expected below. The seek is also what lets the stream turn from reading to
        // writing.
        png.seekp(std::streamoff(idat - 4));
        png.write("\x7f\xff\x00\x00", 4);
    }
    // Each expected text is a fragment to be found in the error. The limits are spelled out as
    // numbers, so changing them means editing these rows.
    const Case cases[] = {
        {"huffman.jpg", "not a picture this game can read"},
        {"chunk.png", "a PNG chunk claims 2147418112 bytes, more than the file holds"},
        {"wide.png", "4097 x 1, over the limit of 4096 x 4096"},
        {"tall.png", "1 x 4097, over the limit"},
        {"big.png", "over the limit of 16777216"},
        {"junk.png", "not a picture"},
        {"pnm.png", "not a picture this game can read (a PNG or JPEG file)"},
        {"absent.png", "cannot open"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by the previous file cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(load_image_file(temp(c.name), &error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
    ASSERT_TRUE(write_png(temp("edge.png"), solid(kMaxImageSide, 1)));
    EXPECT_TRUE(load_image_file(temp("edge.png"))) << "exactly at the limit is fine";
}

TEST_F(TextureLoaderTest, ProceduralTexturesAreStableAndDistinct) {
    for (const char* name : {"checker", "noise", "stripes"}) {
        EXPECT_TRUE(is_procedural_texture(name));
        Texture2D a = make_procedural_texture(name);
        EXPECT_EQ(a.width, 256);
        // With the width known, 262144 bytes at four a pixel also fixes the height at 256.
        EXPECT_EQ(a.rgba.size(), 256u * 256u * 4u);
        // Built a second time and compared byte for byte, so even the noise must not vary between
        // calls.
        EXPECT_EQ(a.rgba, make_procedural_texture(name).rgba) << name;
    }
    EXPECT_NE(make_procedural_texture("checker").rgba, make_procedural_texture("stripes").rgba);
    EXPECT_NE(make_procedural_texture("noise").rgba, make_procedural_texture("checker").rgba);
    EXPECT_FALSE(is_procedural_texture("textures/wall.png"));
}

}  // namespace
