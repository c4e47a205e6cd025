#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/model/ModelLoader.h"
#include "engine/render/Light.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Content.h"
#include "support/GlbWriter.h"
#include "support/PixelTest.h"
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

}  // namespace
