#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/bake/LightmapBaker.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/model/ModelLoader.h"
#include "engine/render/BakedLighting.h"
#include "engine/render/Light.h"
#include "engine/render/LightBakeInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Content.h"
#include "support/BakeRoom.h"
#include "support/GlbWriter.h"
#include "support/PixelTest.h"
#include "support/SkinnedGlb.h"
#include "support/TempDir.h"

namespace {

class ModelRendererTest : public PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        if (!renderer_) {
            return;
        }
        std::filesystem::create_directories(dir_.path() / "models");
        world_.add_system(std::make_unique<Content>(dir_.path().string()));
        model_library::clear();
        add_camera();
    }
    void TearDown() override { model_library::clear(); }

    // A square 2 m across facing the camera, with one material.
    ModelRenderer& add_square(const std::string& name, nlohmann::json material) {
        GlbWriter w;
        const int m = w.material(std::move(material));
        // Turned half round: glTF's square faces +z, the camera looks along +z.
        w.node({{"rotation", {0, 1, 0, 0}}, {"mesh", w.mesh({w.square(0, m)})}});
        w.write(dir_.file("models/" + name + ".glb"));
        GameObject& o = scene_->create_object(name);
        auto& r = o.add_component<ModelRenderer>();
        r.model = name;
        return r;
    }
    Light& add_lamp(vec3 position, float intensity) {
        GameObject& o = scene_->create_object("Lamp");
        o.transform().set_position(position);
        auto& l = o.add_component<Light>();
        l.type = LightType::Point;
        l.range = 20;
        l.intensity = intensity;
        return l;
    }

    TempDir dir_;
};

TEST_F(ModelRendererTest, ModelDrawsItsBaseColourLitAndAMaskCutsItOut) {
    add_lamp({0, 0, -3}, 2);
    ModelRenderer& r =
        add_square("red", {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}, {"metallicFactor", 0}}}});
    Texture2D image = render();
    const vec3 c = pixel(image, kSize / 2, kSize / 2);
    EXPECT_GT(c.x, 120) << "the lit red square";
    EXPECT_LT(c.y, c.x * 0.3f);
    EXPECT_EQ(brightness(image, 1, 1), 0) << "outside the square the background shows";
    EXPECT_EQ(renderer_->stats().meshes, 1);

    // A cover below the cut-off draws nothing, in front of the background.
    add_square("cut", {{"alphaMode", "MASK"},
                       {"alphaCutoff", 0.5},
                       {"pbrMetallicRoughness", {{"baseColorFactor", {0, 1, 0, 0.2}}, {"metallicFactor", 0}}}})
        .game_object()
        .transform()
        .set_position({0, 0, -1});
    image = render();
    EXPECT_GT(pixel(image, kSize / 2, kSize / 2).x, 120) << "the masked square in front is cut away";
    EXPECT_EQ(renderer_->stats().meshes, 2);

    r.game_object().set_active(false);
    image = render();
    EXPECT_EQ(brightness(image, kSize / 2, kSize / 2), 0);
}

// A lamp beside the camera: a smooth metal face mirrors it toward the eye
// (GGX's narrow, bright lobe), a rough one spreads it thin.
TEST_F(ModelRendererTest, SmoothMetalShowsTheLampsHighlightAndRoughMetalDoesNot) {
    add_lamp({0, 0, -3.5f}, 1);
    auto metal = [](double roughness) {
        return nlohmann::json{
            {"pbrMetallicRoughness",
             {{"baseColorFactor", {0.9, 0.9, 0.9, 1}}, {"metallicFactor", 1}, {"roughnessFactor", roughness}}}};
    };
    ModelRenderer& smooth = add_square("smooth", metal(0.2));
    const float shiny = brightness(render(), kSize / 2, kSize / 2);
    smooth.game_object().set_active(false);
    add_square("rough", metal(1.0));
    const float dull = brightness(render(), kSize / 2, kSize / 2);
    EXPECT_GT(shiny, dull * 2 + 20) << "shiny " << shiny << ", dull " << dull;
}

// A static square model facing the camera under a baked lamp above and in
// front of it, and a board up by the lamp (out of the camera's view) that
// shades the square's -x half. The lamp is baked, so it is not drawn per
// pixel: the shadow shows only if the model reads its lightmap, and on the
// right half only if its lightmap coordinates land where the bake put them.
TEST_F(ModelRendererTest, AStaticModelShowsTheBakedShadowOnItsLightmap) {
    auto& baked = world_.add_system(std::make_unique<BakedLighting>());
    scene_->create_object("Settings").add_component<RenderSettings>().ambient_color = {0, 0, 0, 1};
    ModelRenderer& square =
        add_square("square", {{"pbrMetallicRoughness", {{"metallicFactor", 0}, {"roughnessFactor", 1}}}});
    GameObject& board = scene_->create_object("Board");
    board.transform().set_position({-0.6f, 2.0f, -1.5f});
    board.transform().set_local_scale({1.2f, 0.05f, 0.6f});
    board.add_component<MeshRenderer>();
    add_lamp({0, 2.5f, -2}, 4).range = 8;
    LightmapData d;
    std::string error;
    ASSERT_TRUE(bake_lighting(gather_bake_input(*scene_), quick_bake(), d, &error)) << error;
    ASSERT_TRUE(write_lightmap(BakedLighting::bake_dir(dir_.path().string(), "Pixels"), d, &error)) << error;
    world_.notify_scene_awoken(*scene_);
    ASSERT_NE(baked.surface(square), nullptr);

    const Texture2D image = render();
    const Camera& camera = *scene_->find("Camera")->get_component<Camera>();
    auto column = [&](float x) {
        const vec4 clip = camera.projection(1) * camera.view() * vec4(x, 0, 0, 1);
        return int((clip.x / clip.w * 0.5f + 0.5f) * float(kSize));
    };
    const float shaded = brightness(image, column(-0.5f), kSize / 2);
    const float lit = brightness(image, column(0.5f), kSize / 2);
    EXPECT_GT(lit, 40) << "the lamp's baked light on the open half";
    EXPECT_LT(shaded, lit * 0.3f) << "shaded " << shaded << ", lit " << lit;
}

// A pickup whose look is a model (its primitive kept, switched off) is
// outlined round the model's shape when the player looks at it.
TEST_F(ModelRendererTest, AnOutlineRingsTheModelThatDrawsItsObject) {
    scene_->create_object("Settings").add_component<RenderSettings>().ambient_color = {1, 1, 1, 1};
    GameObject& item = scene_->create_object("Item");
    auto& primitive = item.add_component<MeshRenderer>();
    primitive.set_enabled(false);
    ModelRenderer& look = add_square("look", {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}});
    look.game_object().set_parent(&item);
    const Texture2D plain = render();

    auto& outline = item.add_component<Outline>();
    outline.color = {0, 1, 0, 1};
    outline.width = 3;
    const Texture2D ringed = render();
    const int y = kSize / 2;
    int edge = kSize / 2;
    while (edge < kSize - 1 && pixel(plain, edge + 1, y).x > 10) {
        ++edge;
    }
    ASSERT_GT(edge, kSize / 2 + 8) << "the square is drawn";
    EXPECT_EQ(pixel(ringed, edge + 2, y), vec3(0, 255, 0)) << "a ring just outside the model's edge";
    EXPECT_EQ(pixel(ringed, edge - 2, y), pixel(plain, edge - 2, y)) << "the model itself is untouched";
    EXPECT_EQ(pixel(ringed, edge + 6, y), pixel(plain, edge + 6, y)) << "nothing beyond the width";

    look.set_enabled(false);
    EXPECT_LT(brightness(render(), edge + 2, y), 1) << "nothing left to outline, no ring";
}

TEST_F(ModelRendererTest, MissingModelIsReportedOnceAndDrawsNothing) {
    LogCapture log;
    GameObject& o = scene_->create_object("Ghost");
    o.add_component<ModelRenderer>().model = "props/not-there";
    Texture2D image = render();
    render();
    EXPECT_EQ(log.count_level(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains_substring("Ghost#ModelRenderer: model 'props/not-there': cannot open"));
    EXPECT_EQ(renderer_->stats().meshes, 0);
}

// The skinned square drawn through its animator's pose: in the bind pose
// where it was modelled, and carried 2 m aside by its joint (glTF's +x, the
// engine's -x) once the clip has played, all of it moved in the vertex shader.
TEST_F(ModelRendererTest, ASkinnedModelIsDrawnInThePoseItsAnimatorGivesIt) {
    skinned_square().write(dir_.file("models/skin.glb"));
    std::filesystem::create_directories(dir_.path() / "animations");
    std::ofstream(dir_.file("animations/Skin.controller.json"))
        << R"({"states": [{"name": "Rest", "motion": "Hold", "loop": true},
                          {"name": "Reach", "motion": "Reach", "fade": 0}]})";
    add_lamp({0, 0, -3}, 2);
    GameObject& o = scene_->create_object("Skinned");
    o.set_active(false);
    auto& r = o.add_component<ModelRenderer>();
    r.model = "skin";
    auto& animator = o.add_component<Animator>();
    animator.controller = "Skin";
    animator.model.reset(&r);
    o.set_active(true);
    world_.step(0.1f);
    Texture2D image = render();
    EXPECT_GT(brightness(image, kSize / 2, kSize / 2), 20) << "the bind pose covers the centre";

    animator.play("Reach");
    for (int i = 0; i < 12; ++i) {
        world_.step(0.1f);
    }
    image = render();
    EXPECT_EQ(brightness(image, kSize / 2, kSize / 2), 0) << "the posed square has left the centre";
    int left = 0, right = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            (x < kSize / 2 ? left : right) += brightness(image, x, y) > 20 ? 1 : 0;
        }
    }
    EXPECT_TRUE((left > 20) != (right > 20)) << "left " << left << ", right " << right;
}

// The shipped creature, posed at rest by its animator, stands where it is
// put: lit by a lamp it covers the middle of the view from its feet to its head.
TEST_F(ModelRendererTest, TheCreatureStandsInItsIdlePose) {
    std::filesystem::copy_file(std::string(ERRAND_CONTENT_DIR) + "/models/creature.glb",
                               dir_.file("models/creature.glb"));
    std::filesystem::create_directories(dir_.path() / "animations");
    std::ofstream(dir_.file("animations/Body.controller.json"))
        << R"({"states": [{"name": "Idle", "motion": "Idle", "loop": true}]})";
    add_lamp({0, 1.5f, -3}, 3);
    add_lamp({1, 1.5f, -3}, 3);
    add_lamp({-1, 1.5f, -3}, 3);
    add_lamp({-1, 0.5f, -3}, 3);
    GameObject& o = scene_->create_object("Creature");
    o.set_active(false);
    o.transform().set_position({0, -0.6f, 0});
    GameObject& body = scene_->create_object("Model", &o);
    body.transform().set_local_position({0, -0.5f, 0});
    auto& r = body.add_component<ModelRenderer>();
    r.model = "creature";
    auto& animator = o.add_component<Animator>();
    animator.controller = "Body";
    animator.model.reset(&r);
    o.set_active(true);
    world_.step(0.1f);
    const Texture2D image = render();
    // The rows it covers, and how far it spreads across the middle ones.
    int top = kSize, bottom = -1, widest = 0;
    for (int y = 0; y < kSize; ++y) {
        int lit = 0;
        for (int x = 0; x < kSize; ++x) {
            lit += brightness(image, x, y) > 10 ? 1 : 0;
        }
        if (lit > 0) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        widest = std::max(widest, lit);
    }
    // 2.25 m tall at 4 m in a 60 degree view: about half the picture's height.
    EXPECT_NEAR(bottom - top, kSize / 2, kSize / 8) << "rows " << top << " to " << bottom;
    EXPECT_LT(widest, kSize / 4) << "a gaunt figure, not a box";
}

}  // namespace
