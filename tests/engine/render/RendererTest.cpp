#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/PostPass.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screenshot.h"
#include "support/PixelTest.h"

namespace {

class RendererTest : public PixelTest {
protected:
    MeshRenderer& add_mesh(const std::string& name, PrimitiveMesh mesh, vec3 position, vec3 scale = {1, 1, 1},
                           GameObject* parent = nullptr) {
        GameObject& o = scene_->create_object(name, parent);
        o.transform().set_position(position);
        o.transform().set_local_scale(scale);
        auto& m = o.add_component<MeshRenderer>();
        m.mesh = mesh;
        return m;
    }
    Light& add_light(const std::string& name, LightType type, vec3 position, vec3 euler = {0, 0, 0}) {
        GameObject& o = scene_->create_object(name);
        o.transform().set_position(position);
        o.transform().set_euler_angles(euler);
        auto& l = o.add_component<Light>();
        l.type = type;
        return l;
    }
    void add_settings(Color ambient, float fog_density = 0, Color fog = {0, 0, 0, 1}) {
        auto& s = scene_->create_object("Settings").add_component<RenderSettings>();
        s.ambient_color = ambient;
        s.fog_density = fog_density;
        s.fog_color = fog;
    }
    static void save(const Texture2D& image, const std::string& name) {
        // Kept for a look when a test fails.
        write_png(::testing::TempDir() + "errand-render-" + name + ".png", image);
    }
};

TEST_F(RendererTest, LitCubeIsBrighterThanTheBackgroundAndItsUnlitSelf) {
    add_camera();
    add_settings({0.05f, 0.05f, 0.05f, 1});
    add_mesh("Cube", PrimitiveMesh::Box, {0, 0, 0}, {1.5f, 1.5f, 1.5f}).color = {0.8f, 0.8f, 0.8f, 1};
    Light& light = add_light("Lamp", LightType::Point, {0, 1, -2.5f});
    light.range = 10;
    light.intensity = 3;

    Texture2D lit = render();
    save(lit, "lit-cube");
    const int c = kSize / 2;
    EXPECT_GT(brightness(lit, c, c), brightness(lit, 2, 2) + 60) << "the cube's face should be lit";
    EXPECT_EQ(renderer_->stats().lights, 1);

    light.game_object().set_active(false);
    Texture2D dark = render();
    EXPECT_LT(brightness(dark, c, c), 20) << "with its only light off the cube shows ambient light only";
    EXPECT_GT(brightness(dark, c, c), brightness(dark, 2, 2)) << "ambient still shows the cube faintly";
    EXPECT_EQ(renderer_->stats().lights, 0);
}

// A red wall right under a strong lamp, as the flashlight makes a near wall:
// the brightest spot must read as a red wall, not clip to flat white, and the
// light must still fall off across it; exposure scales what reaches the curve.
TEST_F(RendererTest, BrightLightRollsOffKeepingTheSurfacesColour) {
    add_camera();
    add_settings({0, 0, 0, 1});
    add_mesh("Wall", PrimitiveMesh::Quad, {0, 0, 0}, {6, 6, 1}).color = {0.8f, 0.2f, 0.2f, 1};
    Light& lamp = add_light("Lamp", LightType::Point, {0, 0, -0.6f});
    lamp.range = 8;
    lamp.intensity = 12;

    Texture2D image = render();
    save(image, "bright-wall");
    const int c = kSize / 2;
    vec3 centre = pixel(image, c, c);
    EXPECT_GT(centre.x, 200) << "the lit spot is bright";
    EXPECT_LT(centre.y, 0.6f * centre.x) << "and still red";
    EXPECT_GT(brightness(image, c, c), brightness(image, c, 4) + 10) << "the light falls off toward the edge";

    scene_->find_component<RenderSettings>()->exposure = 0.01f;
    EXPECT_LT(pixel(render(), c, c).x, centre.x - 40) << "a lower exposure darkens the spot";
}

// Eight equal lamps in a ring before a wall: more than are shaded exactly per
// object, so half of them reach it through its ambient cube. Together they
// must give the centre what eight such lamps give (Lambert times the falloff),
// and four of them half of that: no lamp is dropped or counted twice.
// The player's brightness is the frame's gamma: above 1 the dark tones sink,
// below 1 they rise, and the black background stays black either way.
TEST_F(RendererTest, GammaMovesTheDarkTonesAndLeavesBlackBlack) {
    add_camera();
    add_settings({0.15f, 0.15f, 0.15f, 1});
    add_mesh("Cube", PrimitiveMesh::Box, {0, 0, 0}, {1.5f, 1.5f, 1.5f}).color = {0.8f, 0.8f, 0.8f, 1};
    const int c = kSize / 2;
    const float plain = brightness(render(), c, c);
    renderer_->set_gamma(2);
    Texture2D darker = render();
    renderer_->set_gamma(0.5f);
    Texture2D lighter = render();
    EXPECT_GT(plain, 10);
    EXPECT_LT(brightness(darker, c, c), plain * 0.6f);
    EXPECT_GT(brightness(lighter, c, c), plain * 1.5f);
    EXPECT_LT(brightness(lighter, 2, 2), 1);
    renderer_->set_gamma(std::nanf(""));
    EXPECT_EQ(renderer_->gamma(), 1) << "a broken value leaves the picture as made";
}

TEST_F(RendererTest, LampsBeyondTheExactFewStillLightTheirShare) {
    add_camera();
    add_settings({0, 0, 0, 1});
    add_mesh("Wall", PrimitiveMesh::Quad, {0, 0, 0}, {6, 6, 1}).color = {0.8f, 0.8f, 0.8f, 1};
    constexpr int kLamps = 8;
    static_assert(kLamps > Renderer::kExactPointsPerObject);
    std::vector<Light*> lamps;
    for (int i = 0; i < kLamps; ++i) {
        const float a = glm::radians(45.0f * float(i));
        Light& l = add_light("Lamp" + std::to_string(i), LightType::Point, {2 * std::cos(a), 2 * std::sin(a), -1.5f});
        l.range = 10;
        l.intensity = 0.15f;
        lamps.push_back(&l);
    }
    // Each lamp 2.5 m from the centre, 1.5 m in front of the wall.
    const float x2 = (2.5f / 10) * (2.5f / 10);
    const float window = 1 - x2 * x2;
    const float one_lamp = 0.8f * 0.15f * (window * window / (1 + 25 * x2)) * (1.5f / 2.5f) * 255;

    const int c = kSize / 2;
    Texture2D all = render();
    save(all, "eight-lamps");
    EXPECT_NEAR(brightness(all, c, c), kLamps * one_lamp, 5) << "eight lamps light the centre as eight";

    for (int i = 0; i < kLamps; i += 2) {
        lamps[size_t(i)]->game_object().set_active(false);
    }
    EXPECT_NEAR(brightness(render(), c, c), float(kLamps) / 2 * one_lamp, 4) << "and four of them as four";
}

// A flat face takes light only from in front of it, within range and, for a
// spot, inside its cone: a light that can reach none of the faces the camera
// sees is not shaded at all for that draw, and one that can still lights it,
// on a turned and stretched box too.
TEST_F(RendererTest, OnlyLightsThatCanReachTheSeenFacesAreShaded) {
    struct Case {
        const char* name;
        LightType type;
        vec3 position;
        vec3 euler;  // the way a spot shines: +Z turned by these
        float range;
        vec3 box_scale;
        float box_yaw;
        int shaded;
    };
    const Case cases[] = {
        {"lamp before the seen face", LightType::Point, {0, 0, -2}, {0, 0, 0}, 10, {1.5f, 1.5f, 1.5f}, 0, 1},
        {"lamp behind the box", LightType::Point, {0, 0, 3}, {0, 0, 0}, 10, {1.5f, 1.5f, 1.5f}, 0, 0},
        {"lamp above, out of range of the bounds",
         LightType::Point,
         {0, 3.5f, -0.6f},
         {0, 0, 0},
         2.8f,
         {8, 1, 0.2f},
         0,
         0},
        {"spot before the face, shining at it", LightType::Spot, {0, 0, -2}, {0, 0, 0}, 10, {1.5f, 1.5f, 1.5f}, 0, 1},
        {"spot before the face, turned away", LightType::Spot, {0, 0, -2}, {0, 180, 0}, 10, {1.5f, 1.5f, 1.5f}, 0, 0},
        {"lamp before a turned, stretched box", LightType::Point, {0, 0, -2}, {0, 0, 0}, 10, {2, 1, 0.5f}, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene_ = &world_.create_scene(c.name);
        scene_->wake();
        add_camera();
        add_settings({0.05f, 0.05f, 0.05f, 1});
        MeshRenderer& box = add_mesh("Box", PrimitiveMesh::Box, {0, 0, 0}, c.box_scale);
        box.color = {0.8f, 0.8f, 0.8f, 1};
        box.game_object().transform().set_euler_angles({0, c.box_yaw, 0});
        Light& light = add_light("Light", c.type, c.position, c.euler);
        light.range = c.range;
        light.intensity = 3;
        light.spot_angle = 60;

        Texture2D image = render();
        EXPECT_EQ(renderer_->stats().lights, 1);
        EXPECT_EQ(renderer_->stats().shaded_lights, c.shaded);
        const int m = kSize / 2;
        if (c.shaded > 0) {
            EXPECT_GT(brightness(image, m, m), 60) << "the light reaches the face";
        } else {
            EXPECT_LT(brightness(image, m, m), 20) << "ambient light only";
        }
        world_.unload_scene(*scene_);
    }
}

// The renderer's lists follow the scene: a mesh added after the first frame
// is drawn, a destroyed one is gone, and a smaller render scale still fills
// the window.
TEST_F(RendererTest, MeshesComeAndGoAndARenderScaleStillFillsTheWindow) {
    add_camera();
    add_settings({0.05f, 0.05f, 0.05f, 1});
    const int c = kSize / 2;
    EXPECT_LT(brightness(render(), c, c), 5);

    MeshRenderer& cube = add_mesh("Cube", PrimitiveMesh::Box, {0, 0, 0}, {1.5f, 1.5f, 1.5f});
    cube.unlit = true;
    EXPECT_GT(brightness(render(), c, c), 200);

    renderer_->set_render_scale(0.5f);
    Texture2D half = render();
    EXPECT_EQ(half.width, kSize);
    EXPECT_GT(brightness(half, c, c), 200);
    EXPECT_LT(brightness(half, 2, 2), 5);
    renderer_->set_render_scale(1);

    cube.game_object().destroy();
    world_.step(1.0f / 60.0f);
    EXPECT_LT(brightness(render(), c, c), 5);
}

TEST_F(RendererTest, RowsOfSpotLightsGoDarkOneRowAtATime) {
    // A floor seen from above with two rows of ceiling spots, left and right.
    add_camera({0, 6, 0}, {90, 0, 0});
    add_settings({0, 0, 0, 1});
    add_mesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {12, 1, 12});
    std::vector<GameObject*> rows;
    for (int row = 0; row < 2; ++row) {
        GameObject& r = scene_->create_object(row == 0 ? "RowLeft" : "RowRight");
        rows.push_back(&r);
        for (int i = 0; i < 3; ++i) {
            GameObject& o = scene_->create_object("Spot", &r);
            o.transform().set_position({row == 0 ? -1.5f : 1.5f, 2, -1.5f + 1.5f * i});
            o.transform().set_euler_angles({90, 0, 0});
            auto& l = o.add_component<Light>();
            l.type = LightType::Spot;
            l.spot_angle = 50;
            l.range = 6;
            l.intensity = 2;
        }
    }
    // The camera looks down with +X to the right of the image.
    auto left = [&](const Texture2D& im) { return brightness(im, kSize / 4, kSize / 2); };
    auto right = [&](const Texture2D& im) { return brightness(im, 3 * kSize / 4, kSize / 2); };

    Texture2D both = render();
    save(both, "rows-on");
    EXPECT_GT(left(both), 60);
    EXPECT_GT(right(both), 60);
    EXPECT_EQ(renderer_->stats().lights, 6);

    rows[0]->set_active(false);
    Texture2D one = render();
    save(one, "rows-left-off");
    EXPECT_LT(left(one), 15) << "the switched-off row leaves its area dark";
    EXPECT_NEAR(right(one), right(both), 3) << "the other row shines on as before";

    rows[1]->set_active(false);
    Texture2D none = render();
    EXPECT_LT(right(none), 5);
    EXPECT_EQ(renderer_->stats().lights, 0);
}

// As many spots and point lamps as one draw shades exactly: each of them
// lights the floor, and together they light it as the sum of each alone (a
// light lost, read from the wrong place or taken for the other kind shows).
TEST_F(RendererTest, EveryExactLightOfADrawAddsItsOwnShare) {
    add_camera({0, 6, 0}, {90, 0, 0});
    add_settings({0, 0, 0, 1});
    add_mesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {12, 1, 12}).color = {0.5f, 0.5f, 0.5f, 1};
    struct Case {
        LightType type;
        vec3 position;
        vec3 euler;
    };
    const std::vector<Case> lights = {
        {LightType::Spot, {-1.5f, 2, -1.2f}, {90, 0, 0}}, {LightType::Spot, {0, 2, -1.2f}, {90, 0, 0}},
        {LightType::Spot, {1.5f, 2, -1.2f}, {90, 0, 0}},  {LightType::Spot, {-1.5f, 2, 1.2f}, {70, 0, 0}},
        {LightType::Spot, {1.5f, 2, 1.2f}, {90, 30, 0}},  {LightType::Point, {0, 1, 1.2f}, {0, 0, 0}},
        {LightType::Point, {-2.2f, 0.8f, 0}, {0, 0, 0}},  {LightType::Point, {2.2f, 0.8f, 0}, {0, 0, 0}},
    };
    static_assert(Renderer::kMaxLightsPerObject == 8, "the cases fill one draw's exact lights");
    std::vector<Light*> made;
    for (const Case& c : lights) {
        Light& l = add_light("Light", c.type, c.position, c.euler);
        l.spot_angle = 40;
        l.range = c.type == LightType::Spot ? 5.0f : 2.5f;
        l.intensity = c.type == LightType::Spot ? 2.5f : 1.2f;
        made.push_back(&l);
    }
    Texture2D all = render();
    save(all, "exact-lights");
    EXPECT_EQ(renderer_->stats().shaded_lights, int(lights.size()));
    std::vector<float> sum(size_t(kSize * kSize), 0.0f);
    for (size_t i = 0; i < made.size(); ++i) {
        for (size_t k = 0; k < made.size(); ++k) {
            made[k]->game_object().set_active(k == i);
        }
        Texture2D alone = render();
        float brightest = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                brightest = std::max(brightest, brightness(alone, x, y));
                sum[size_t(y * kSize + x)] += brightness(alone, x, y);
            }
        }
        EXPECT_GT(brightest, 25) << "light " << i << " lights the floor";
    }
    int off = 0;
    float most = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            most = std::max(most, brightness(all, x, y));
            off += std::abs(brightness(all, x, y) - sum[size_t(y * kSize + x)]) > 4 ? 1 : 0;
        }
    }
    // Below the tone curve's knee, where the light adds up plainly.
    ASSERT_LT(most, 150);
    EXPECT_EQ(off, 0) << "pixels where all the lights together are not the sum of each";
}

TEST_F(RendererTest, SpotLightHasASoftEdge) {
    add_camera({0, 6, 0}, {90, 0, 0});
    add_settings({0, 0, 0, 1});
    add_mesh("Floor", PrimitiveMesh::Plane, {0, 0, 0}, {12, 1, 12});
    Light& spot = add_light("Flashlight", LightType::Spot, {0, 3, 0}, {90, 0, 0});
    spot.spot_angle = 60;
    spot.range = 8;
    spot.intensity = 3;
    spot.soft_edge = 0.6f;

    Texture2D image = render();
    save(image, "spot");
    // From the centre outward along a row the light falls off through a ramp of
    // in-between values rather than a step from lit to dark.
    int ramp = 0;
    float previous = brightness(image, kSize / 2, kSize / 2);
    EXPECT_GT(previous, 100);
    for (int x = kSize / 2 + 1; x < kSize; ++x) {
        float b = brightness(image, x, kSize / 2);
        EXPECT_LE(b, previous + 1) << "at x " << x;
        if (b > 10 && b < previous - 1) {
            ++ramp;
        }
        previous = b;
    }
    EXPECT_GE(ramp, 5) << "the edge should fade over several pixels";
}

TEST_F(RendererTest, FogFadesDistantObjectsToTheFogColour) {
    add_camera();
    add_settings({1, 1, 1, 1}, 0.15f, {0, 0, 1, 1});
    add_mesh("Near", PrimitiveMesh::Box, {-1, 0, 0}).color = {1, 0, 0, 1};
    add_mesh("Far", PrimitiveMesh::Box, {8, 0, 30}, {6, 6, 6}).color = {1, 0, 0, 1};

    Texture2D image = render();
    save(image, "fog");
    vec3 near = pixel(image, kSize / 2 - 10, kSize / 2);
    vec3 far = pixel(image, kSize / 2 + 10, kSize / 2);
    EXPECT_GT(near.x, 150);
    EXPECT_GT(far.z, far.x) << "the far box is mostly fog";
}

TEST_F(RendererTest, PostPassesRunInOrderAndAnInactivePassCopies) {
    Camera& camera = add_camera();
    add_settings({1, 1, 1, 1});
    add_mesh("Cube", PrimitiveMesh::Box, {0, 0, 0}, {1.5f, 1.5f, 1.5f}).color = {0.9f, 0.3f, 0.1f, 1};
    const Texture2D plain = render();

    auto& invert = camera.game_object().add_component<PostPass>();
    invert.shader = "invert";
    const Texture2D inverted = render();
    save(inverted, "inverted");
    for (int y = 0; y < kSize; y += 7) {
        for (int x = 0; x < kSize; x += 7) {
            vec3 a = pixel(plain, x, y);
            vec3 b = pixel(inverted, x, y);
            ASSERT_NEAR(a.x + b.x, 255, 1) << x << "," << y;
            ASSERT_NEAR(a.y + b.y, 255, 1) << x << "," << y;
            ASSERT_NEAR(a.z + b.z, 255, 1) << x << "," << y;
        }
    }

    // A parameter reaches the shader: half strength leaves mid grey everywhere.
    invert.set_float("_Amount", 0.5f);
    const Texture2D half = render();
    EXPECT_NEAR(pixel(half, kSize / 2, kSize / 2).x, 127.5f, 2);
    invert.set_float("_Amount", 1);

    // Two inversions cancel out; one switched off copies.
    auto& second = camera.game_object().add_component<PostPass>();
    second.shader = "invert";
    EXPECT_EQ(render().rgba, plain.rgba);
    second.set_enabled(false);
    EXPECT_EQ(render().rgba, inverted.rgba);
    invert.set_enabled(false);
    EXPECT_EQ(render().rgba, plain.rgba);
}

TEST_F(RendererTest, PostPassWithABrokenShaderCopiesAndSaysSoOnce) {
    Camera& camera = add_camera();
    add_settings({1, 1, 1, 1});
    add_mesh("Cube", PrimitiveMesh::Box, {0, 0, 0});
    const Texture2D plain = render();

    LogCapture log;
    auto& missing = camera.game_object().add_component<PostPass>();
    missing.shader = "no_such_effect";
    auto& escape = camera.game_object().add_component<PostPass>();
    escape.shader = "../mesh.frag";
    EXPECT_EQ(render().rgba, plain.rgba);
    EXPECT_EQ(render().rgba, plain.rgba);
    EXPECT_EQ(log.count_level(LogLevel::Error), 2u);
    EXPECT_TRUE(log.contains_substring("no_such_effect.glsl"));
    EXPECT_TRUE(log.contains_substring("not a plain name"));
}

TEST_F(RendererTest, OutlineOfWidthZeroDrawsNothingAndAWiderOneRingsTheShape) {
    add_camera();
    add_settings({1, 1, 1, 1});
    GameObject& holder = scene_->create_object("Item");
    add_mesh("Body", PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1}, &holder).color = {0.2f, 0.2f, 0.2f, 1};
    const Texture2D plain = render();

    auto& outline = holder.add_component<Outline>();
    outline.color = {0, 1, 0, 1};
    outline.width = 0;
    EXPECT_EQ(render().rgba, plain.rgba);

    outline.width = 3;
    const Texture2D ringed = render();
    save(ringed, "outline");
    // Find the cube's right edge on the middle row, then look just past it.
    const int y = kSize / 2;
    int edge = kSize / 2;
    while (edge < kSize - 1 && pixel(plain, edge + 1, y).x > 10) {
        ++edge;
    }
    EXPECT_EQ(pixel(ringed, edge + 2, y), vec3(0, 255, 0)) << "a ring just outside the silhouette";
    EXPECT_EQ(pixel(ringed, edge - 2, y), pixel(plain, edge - 2, y)) << "the shape itself is untouched";
    EXPECT_EQ(pixel(ringed, edge + 6, y), pixel(plain, edge + 6, y)) << "nothing beyond the width";

    holder.set_active(false);
    EXPECT_LT(brightness(render(), kSize / 2, kSize / 2), 1) << "an inactive object shows no outline";
}

class RecordingClient : public Draw2DClient {
public:
    void draw_2d(Draw2D& draw, vec2 screen) override {
        screen_seen = screen;
        draw.push_clip({0, 0}, {screen.x / 2, screen.y});
        draw.quad({0, 0}, {screen.x, 8}, Color{1, 1, 1, 1});
        draw.pop_clip();
        draw.quad({0, screen.y - 8}, {screen.x, screen.y}, Color{0, 0, 1, 1});
    }
    vec2 screen_seen{0};
};

TEST_F(RendererTest, TwoDimensionalLayerIsClippedAndDrawnAfterThePostPasses) {
    Camera& camera = add_camera();
    camera.game_object().add_component<PostPass>().shader = "invert";
    RecordingClient client;
    renderer_->add_2d_client(&client);
    Texture2D image = render();
    save(image, "draw2d");
    EXPECT_EQ(client.screen_seen, vec2(kSize, kSize));
    // The background is black inverted to white; the top band white, the bottom band blue.
    EXPECT_EQ(pixel(image, 4, 2), vec3(255, 255, 255));
    EXPECT_EQ(pixel(image, 4, kSize - 2), vec3(0, 0, 255)) << "not inverted: drawn after the passes";
    EXPECT_EQ(pixel(image, kSize - 4, 20), vec3(255, 255, 255));
    renderer_->remove_2d_client(&client);

    // A texture uploads on first draw, again after a change, and can be given back.
    Texture2D picture;
    picture.width = picture.height = 2;
    picture.rgba.assign(16, 255);
    picture.revision = 1;
    struct PictureClient : Draw2DClient {
        Texture2D* picture = nullptr;
        void draw_2d(Draw2D& draw, vec2) override { draw.quad({0, 0}, {8, 8}, Color{1, 1, 1, 1}, picture); }
    } picture_client;
    picture_client.picture = &picture;
    renderer_->add_2d_client(&picture_client);
    camera.game_object().get_component<PostPass>()->set_enabled(false);
    EXPECT_EQ(pixel(render(), 2, 2), vec3(255, 255, 255));
    EXPECT_NE(picture.gl_name, 0u);
    picture.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    ++picture.revision;
    EXPECT_EQ(pixel(render(), 2, 2), vec3(255, 0, 0));
    renderer_->remove_2d_client(&picture_client);
    renderer_->release_texture(picture);
    EXPECT_EQ(picture.gl_name, 0u);
    Texture2D clean = render();
    EXPECT_EQ(pixel(clean, kSize - 4, 2), vec3(0, 0, 0)) << "the top band was clipped to the left half";
    EXPECT_EQ(pixel(clean, 4, kSize - 2), vec3(0, 0, 0));
}

TEST_F(RendererTest, EveryPrimitiveAndTextureDraws) {
    add_camera({0, 0, -6});
    add_settings({1, 1, 1, 1});
    const PrimitiveMesh meshes[] = {PrimitiveMesh::Box,    PrimitiveMesh::Plane,   PrimitiveMesh::Cylinder,
                                    PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Quad};
    const char* textures[] = {"checker", "noise", "stripes", "", "checker", "stripes"};
    for (int i = 0; i < 6; ++i) {
        auto& m = add_mesh("M", meshes[i], {-2.5f + float(i % 3) * 2.5f, i < 3 ? 1.3f : -1.3f, 0});
        m.texture = textures[i];
        if (meshes[i] == PrimitiveMesh::Plane) {
            m.transform().set_euler_angles({-90, 0, 0});
        }
    }
    Texture2D image = render();
    save(image, "primitives");
    EXPECT_EQ(renderer_->stats().meshes, 6);
    for (int i = 0; i < 6; ++i) {
        // 2.5 m apart at 6 m with a 60 degree view: about 23 pixels.
        int x = kSize / 2 + (i % 3 - 1) * 23;
        int y = i < 3 ? kSize / 2 - 12 : kSize / 2 + 12;
        EXPECT_GT(brightness(image, x, y), 40) << "primitive " << i << " at " << x << "," << y;
    }
}

// A picture on a box reads upright and unmirrored from outside each of its
// side faces, as on a quad: its top-left quarter at the face's top left.
TEST_F(RendererTest, APictureReadsTheRightWayRoundOnEverySideOfABoxAndOnAQuad) {
    add_camera();
    // Red top left, green top right, blue bottom left, white bottom right (rows from the top).
    auto picture = std::make_shared<Texture2D>();
    picture->width = picture->height = 2;
    picture->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    picture->linear_filter = false;
    struct Case {
        PrimitiveMesh mesh;
        float yaw;
    };
    const Case cases[] = {{PrimitiveMesh::Box, 0},
                          {PrimitiveMesh::Box, 90},
                          {PrimitiveMesh::Box, 180},
                          {PrimitiveMesh::Box, 270},
                          {PrimitiveMesh::Quad, 0}};
    for (const Case& c : cases) {
        MeshRenderer& m = add_mesh("Sign", c.mesh, {0, 0, 0}, {3, 3, 3});
        m.transform().set_euler_angles({0, c.yaw, 0});
        m.unlit = true;
        m.live_texture = picture;
        const Texture2D image = render();
        const int lo = kSize / 2 - 10, hi = kSize / 2 + 10;
        const auto name =
            std::string(c.mesh == PrimitiveMesh::Box ? "box" : "quad") + " turned " + std::to_string(int(c.yaw));
        EXPECT_EQ(pixel(image, lo, lo), vec3(255, 0, 0)) << name << ": top left";
        EXPECT_EQ(pixel(image, hi, lo), vec3(0, 255, 0)) << name << ": top right";
        EXPECT_EQ(pixel(image, lo, hi), vec3(0, 0, 255)) << name << ": bottom left";
        m.game_object().set_active(false);
    }
    renderer_->release_texture(*picture);
}

// A loading scene's textures and post pass programs are made over the frames
// before it wakes, a few a frame, so its first frame makes none; what comes
// without a load is made at its first draw, as ever.
TEST_F(RendererTest, ALoadingScenesTexturesAndPassesAreMadeBeforeItsFirstFrame) {
    Camera& camera = add_camera();
    add_settings({1, 1, 1, 1});
    render();
    auto next = std::make_unique<Scene>(world_, "Next", -1);
    for (const char* texture : {"noise", "stripes", "textures/dials/digit3.png"}) {
        auto& m = next->create_object(texture).add_component<MeshRenderer>();
        m.mesh = PrimitiveMesh::Box;
        m.texture = texture;
    }
    next->create_object("Effect").add_component<PostPass>().shader = "grey";
    world_.notify_scene_built(*next);
    EXPECT_FALSE(world_.scene_prepared(*next));
    int frames = 0;
    while (!world_.scene_prepared(*next) && frames < 10) {
        render();
        EXPECT_EQ(renderer_->stats().made_while_drawing, 0);
        ++frames;
    }
    // At least one piece a frame.
    EXPECT_LE(frames, 4);
    world_.add_scene(std::move(next)).wake();
    render();
    EXPECT_EQ(renderer_->stats().meshes, 3);
    EXPECT_EQ(renderer_->stats().made_while_drawing, 0);

    add_mesh("Late", PrimitiveMesh::Box, {0, 0, 0}).texture = "textures/dials/digit5.png";
    camera.game_object().add_component<PostPass>().shader = "invert";
    render();
    EXPECT_EQ(renderer_->stats().made_while_drawing, 2);
}

TEST_F(RendererTest, MissingTextureIsReportedAndTheMeshStillDraws) {
    add_camera();
    add_settings({1, 1, 1, 1});
    add_mesh("Cube", PrimitiveMesh::Box, {0, 0, 0}).texture = "textures/not-there.png";
    LogCapture log;
    Texture2D image = render();
    render();
    EXPECT_EQ(log.count_level(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains_substring("texture refused"));
    EXPECT_GT(brightness(image, kSize / 2, kSize / 2), 200);
}

// The player's flashlight off to the left, aimed across at a wall, with a box
// halfway: the box's shadow falls on the wall to the right of the box as the
// camera sees it, where only the flashlight's light comes from.
class FlashlightShadowTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        add_camera();
        add_settings({0.02f, 0.02f, 0.02f, 1});
        add_mesh("Wall", PrimitiveMesh::Quad, {0, 0, 3}, {10, 10, 1});
        const vec3 from(-2, 0, -1);
        const vec3 aim(1.5f, 0, 3);
        const vec3 d = aim - from;
        flashlight_ = &add_light("Flashlight", LightType::Spot, from, {0, glm::degrees(std::atan2(d.x, d.z)), 0});
        flashlight_->spot_angle = 44;
        flashlight_->range = 12;
        flashlight_->intensity = 3;
        flashlight_->dynamic = true;
        box_ = &add_mesh("Box", PrimitiveMesh::Box, from + d * 0.5f, {0.5f, 0.5f, 0.5f});
    }
    // Where the box's shadow falls on the wall, and a lit spot of the pool above it.
    static constexpr int kShadowX = 44, kShadowY = kSize / 2, kLitY = kSize / 2 - 9;

    Light* flashlight_ = nullptr;
    MeshRenderer* box_ = nullptr;
};

TEST_F(FlashlightShadowTest, AnObjectBetweenTheFlashlightAndAWallDarkensTheWallBehindIt) {
    Texture2D shadowed = render();
    save(shadowed, "shadow-on");
    EXPECT_EQ(renderer_->stats().shadow_maps, 1);
    const float in_shadow = brightness(shadowed, kShadowX, kShadowY);
    const float lit = brightness(shadowed, kShadowX, kLitY);
    EXPECT_GT(lit, 60) << "the pool around the shadow is lit";
    EXPECT_LT(in_shadow, lit * 0.4f) << "the box's shadow darkens the wall";

    // Off, the light goes through the box: the middle of the pool is its brightest.
    renderer_->set_shadows(false);
    Texture2D plain = render();
    save(plain, "shadow-off");
    EXPECT_EQ(renderer_->stats().shadow_maps, 0);
    EXPECT_GT(brightness(plain, kShadowX, kShadowY), lit * 0.9f);

    // A light not marked dynamic casts none either.
    renderer_->set_shadows(true);
    flashlight_->dynamic = false;
    Texture2D steady = render();
    EXPECT_EQ(renderer_->stats().shadow_maps, 0);
    EXPECT_NEAR(brightness(steady, kShadowX, kShadowY), brightness(plain, kShadowX, kShadowY), 2);

    // With the box gone the wall is lit again where the shadow was.
    flashlight_->dynamic = true;
    box_->game_object().set_active(false);
    Texture2D cleared = render();
    EXPECT_EQ(renderer_->stats().shadow_maps, 1);
    EXPECT_NEAR(brightness(cleared, kShadowX, kShadowY), brightness(plain, kShadowX, kShadowY), 4)
        << "a lit surface does not shadow itself";
}

TEST_F(FlashlightShadowTest, AtMostTwoDynamicLightsCastTheNearestFirst) {
    // Two more dynamic spots, far behind the camera and aimed away from the
    // wall: they take shadow maps only when fewer than two are nearer.
    for (float z : {-20.0f, -30.0f}) {
        Light& far = add_light("Far", LightType::Spot, {0, 0, z}, {0, 180, 0});
        far.dynamic = true;
        far.range = 5;
    }
    Texture2D image = render();
    EXPECT_EQ(renderer_->stats().shadow_maps, 2);
    EXPECT_LT(brightness(image, kShadowX, kShadowY), brightness(image, kShadowX, kLitY) * 0.4f)
        << "the nearest, the flashlight, keeps its shadow";
}

}  // namespace
