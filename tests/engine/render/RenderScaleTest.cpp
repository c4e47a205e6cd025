#include <gtest/gtest.h>

#include <memory>

#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/PixelTest.h"

namespace {

// The 3D image drawn smaller than the window, with the HUD over it.
class RenderScaleTest : public PixelTest {
protected:
    static constexpr int kW = 480;
    static constexpr int kH = 270;

    static void SetUpTestSuite() { open_window(kW, kH); }

    void SetUp() override {
        PixelTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ui_ = &world_.add_system(std::make_unique<UiSystem>(ERRAND_CONTENT_DIR));
        renderer_->add_2d_client(ui_);
        add_camera();
    }
    void TearDown() override {
        if (renderer_) {
            renderer_->remove_2d_client(ui_);
        }
        PixelTest::TearDown();
    }

    // Pixels of a rectangle that differ between two pictures of the window.
    static int differing(const Texture2D& a, const Texture2D& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += pixel(a, x, y) != pixel(b, x, y);
            }
        }
        return n;
    }

    UiSystem* ui_ = nullptr;
};

TEST_F(RenderScaleTest, TheHudIsAsSharpAtHalfScaleAsAtFullWhileThe3DImageIsDrawnSmaller) {
    // A white cube turned to show slanted edges on the left; the HUD's text on the right.
    GameObject& cube = scene_->create_object("Cube");
    cube.transform().set_position({-1.2f, 0, 0});
    cube.transform().set_euler_angles({25, 35, 0});
    auto& mesh = cube.add_component<MeshRenderer>();
    mesh.mesh = PrimitiveMesh::Box;
    mesh.unlit = true;
    GameObject& canvas = scene_->create_object("Canvas");
    canvas.add_component<Canvas>();
    GameObject& hud = scene_->create_object("Hud", &canvas);
    auto& rect = hud.add_component<UiRect>();
    rect.anchor_min = rect.anchor_max = rect.pivot = {1, 0.5f};
    rect.size = {800, 300};
    rect.offset = {-40, 0};
    auto& text = hud.add_component<Text>();
    text.text = "Milk 2.49";
    text.font_size = 110;

    const Texture2D full = render();
    renderer_->set_render_scale(0.5f);
    const Texture2D half = render();
    write_png(::testing::TempDir() + "errand-render-scale-full.png", full);
    write_png(::testing::TempDir() + "errand-render-scale-half.png", half);
    ASSERT_EQ(half.width, kW);

    // The text's rectangle (200 x 75 pixels at the right edge): drawn, and the same pixel for pixel.
    const int x0 = kW - 10 - 200, y0 = kH / 2 - 37, x1 = kW - 10, y1 = kH / 2 + 37;
    int lit = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            lit += brightness(full, x, y) > 200;
        }
    }
    EXPECT_GT(lit, 300) << "the text is drawn";
    EXPECT_EQ(differing(full, half, x0, y0, x1, y1), 0);
    // The cube's edges are not: its image was drawn at half the size and stretched.
    EXPECT_GT(differing(full, half, 60, 40, 260, 230), 40);
}

TEST_F(RenderScaleTest, AFixedScaleHoldsTheAutomaticOneStartsWholeAndAPinnedOneIgnoresBoth) {
    GameObject& cube = scene_->create_object("Cube");
    cube.add_component<MeshRenderer>().unlit = true;
    renderer_->set_render_scale(0.75f);
    for (int i = 0; i < 30; ++i) {
        render();
    }
    EXPECT_FALSE(renderer_->auto_render_scale());
    EXPECT_EQ(renderer_->render_scale(), 0.75f);
    EXPECT_EQ(renderer_->stats().render_scale, 0.75f);

    // Automatic: it starts from the whole window and measures every frame.
    renderer_->set_auto_render_scale();
    EXPECT_TRUE(renderer_->auto_render_scale());
    EXPECT_EQ(renderer_->render_scale(), 1.0f);
    render();
    EXPECT_EQ(renderer_->stats().render_scale, 1.0f);
    EXPECT_GT(renderer_->stats().frame_cost_ms, 0.0f);
    const float scale = renderer_->render_scale();
    EXPECT_GE(scale, 0.5f);
    EXPECT_LE(scale, 1.0f);

    // Pinned (a screenshot's scale): the settings can no longer move it.
    renderer_->pin_render_scale(1);
    EXPECT_FALSE(renderer_->auto_render_scale());
    renderer_->set_auto_render_scale();
    renderer_->set_render_scale(0.5f);
    EXPECT_FALSE(renderer_->auto_render_scale());
    EXPECT_EQ(renderer_->render_scale(), 1.0f);
}

}  // namespace
