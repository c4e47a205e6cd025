#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/bake/LightmapBaker.h"
#include "engine/render/BakedLighting.h"
#include "engine/render/LightBakeInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Content.h"
#include "tests/support/PixelTest.h"
#include "tests/support/TempDir.h"

namespace {

// Three baked boxes side by side in front of the camera, lit by a lamp of a
// switched row: one material, so they merge into one batch.
class StaticBatchesTest : public PixelTest {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        world_.add_system(std::make_unique<Content>(dir.path().string()));
        baked = &world_.add_system(std::make_unique<BakedLighting>());
        add_camera();
        room = &world_.create_scene("Room");
        for (float x : {-1.2f, 0.0f, 1.2f}) {
            GameObject& o = room->create_object("Box");
            o.transform().set_position({x, 0, 0});
            o.transform().set_local_scale({1, 1, 0.2f});
            o.add_component<MeshRenderer>().color = {0.8f, 0.7f, 0.6f, 1};
            boxes.push_back(&o);
        }
        row = &room->create_object("Row");
        GameObject& lamp = room->create_object("Lamp");
        lamp.set_parent(row, false);
        lamp.transform().set_position({0, 0, -1.5f});
        Light& l = lamp.add_component<Light>();
        l.range = 6;
        l.intensity = 3;

        BakeQuality q;
        q.samples = 16;
        q.direct_samples = 8;
        q.probe_spacing = 2;
        q.threads = 4;
        LightmapData d;
        std::string error;
        ASSERT_TRUE(bake_lighting(gather_bake_input(*room), q, d, &error)) << error;
        ASSERT_TRUE(write_lightmap(BakedLighting::bake_dir(dir.path().string(), "Room"), d, &error)) << error;
        room->wake();
        ASSERT_NE(baked->bake_of(*room), nullptr);
    }

    static int largest_difference(const Texture2D& a, const Texture2D& b) {
        int most = 0;
        for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i) {
            most = std::max(most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        }
        return most;
    }

    TempDir dir;
    BakedLighting* baked = nullptr;
    Scene* room = nullptr;
    std::vector<GameObject*> boxes;
    GameObject* row = nullptr;
};

// The boxes' centres on screen, left to right.
constexpr int kBoxX[] = {15, 32, 49};

TEST_F(StaticBatchesTest, MergedSurfacesLookAsTheyDoAloneFollowTheirLightAndLeaveWhenMoved) {
    const Texture2D merged = render();
    const int merged_draws = renderer_->stats().draw_calls;
    for (int x : kBoxX) {
        EXPECT_GT(brightness(merged, x, 32), 40) << "box at " << x << " lit by its lightmap";
    }

    // Hidden, a box leaves a hole; the others stay in the one draw.
    boxes[2]->set_active(false);
    const Texture2D hidden = render();
    EXPECT_LT(brightness(hidden, kBoxX[2], 32), 5);
    EXPECT_EQ(brightness(hidden, kBoxX[0], 32), brightness(merged, kBoxX[0], 32));
    EXPECT_EQ(renderer_->stats().draw_calls, merged_draws);
    boxes[2]->set_active(true);

    // The row's layer goes out of the merged surfaces' lightmap.
    row->set_active(false);
    world_.step(1.0f / 60.0f);
    const Texture2D dark = render();
    EXPECT_LT(brightness(dark, kBoxX[1], 32), brightness(merged, kBoxX[1], 32) * 0.5f);
    row->set_active(true);
    world_.step(1.0f / 60.0f);

    // Moved, each box leaves its batch for good and is drawn where it now is.
    for (GameObject* b : boxes) {
        b->transform().set_position(b->transform().position() + vec3(0, 5, 0));
    }
    const Texture2D moved = render();
    for (int x : kBoxX) {
        EXPECT_LT(brightness(moved, x, 32), 5) << "nothing left behind at " << x;
    }
    for (GameObject* b : boxes) {
        b->transform().set_position(b->transform().position() - vec3(0, 5, 0));
    }
    const Texture2D alone = render();
    EXPECT_EQ(renderer_->stats().draw_calls, merged_draws + 4) << "a depth and a colour draw each, not one of each";
    EXPECT_LE(largest_difference(merged, alone), 1) << "merged, the boxes look as they do drawn one by one";
}

}  // namespace
