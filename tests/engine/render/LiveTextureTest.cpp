/*
 * Draws an unlit quad whose live_texture takes the place of its named texture, then edits the same
 * pixels in place and raises the revision, which must bring the new colour to the screen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/MeshRenderer.h"
#include "support/PixelTest.h"

namespace {

class LiveTextureTest : public PixelTest {};

TEST_F(LiveTextureTest, AMeshShowsItsLivePictureAndEachNewRevision) {
    add_camera();
    GameObject& screen = scene_->create_object("Screen");
    screen.transform().set_local_scale({6, 6, 1});
    auto& mesh = screen.add_component<MeshRenderer>();
    mesh.mesh = PrimitiveMesh::Quad;
    mesh.unlit = true;
    mesh.texture = "checker";

    auto picture = std::make_shared<Texture2D>();
    picture->width = 2;
    picture->height = 2;
    // Four opaque green pixels; the checker named above must not show through.
    picture->rgba = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    mesh.live_texture = picture;
    vec3 c = pixel(render(), kSize / 2, kSize / 2);
    EXPECT_NEAR(c.x, 0, 2);
    EXPECT_NEAR(c.y, 255, 2);

    // A new frame from the camera: same texture, new revision.
    for (size_t i = 0; i < picture->rgba.size(); i += 4) {
        picture->rgba[i] = 255;
        picture->rgba[i + 1] = 0;
    }
    ++picture->revision;
    c = pixel(render(), kSize / 2, kSize / 2);
    EXPECT_NEAR(c.x, 255, 2);
    EXPECT_NEAR(c.y, 0, 2);
    // Given back while both the renderer and the picture still exist.
    renderer_->release_texture(*picture);
}

}  // namespace
