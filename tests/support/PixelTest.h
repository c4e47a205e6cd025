#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

// A small offscreen window shared by the pixel tests of one suite, and a
// renderer per test. Where no GL context can be made the tests skip.
class PixelTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    static void SetUpTestSuite() { open_window(kSize, kSize); }
    // A suite that needs another size calls this from its own SetUpTestSuite.
    static void open_window(int width, int height) {
        // Pixel tests read back what they draw, which only the offscreen driver
        // guarantees (a hidden desktop window may own no pixels).
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window_ = std::make_unique<Window>();
        WindowOptions o;
        o.width = width;
        o.height = height;
        o.hidden = true;
        o.vsync = false;
        if (!window_->open(o, &skip_reason_)) {
            window_.reset();
        }
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        if (!window_) {
            GTEST_SKIP() << "no GL context can be made here: " << skip_reason_;
        }
        // A system of the world, as in the game: render components join its lists.
        // Without the warm-up: a picture of a few draws compiles only the programs it uses.
        renderer_ = &world_.add_system(std::make_unique<Renderer>(*window_, ERRAND_CONTENT_DIR, false));
        ASSERT_TRUE(renderer_->ready());
        scene_ = &world_.create_scene("Pixels");
        scene_->wake();
    }

    // A camera at z = -4 looking along +Z at the origin.
    Camera& add_camera(vec3 position = {0, 0, -4}, vec3 euler = {0, 0, 0}) {
        GameObject& o = scene_->create_object("Camera");
        o.set_tag("MainCamera");
        o.transform().set_position(position);
        o.transform().set_euler_angles(euler);
        auto& c = o.add_component<Camera>();
        c.background = {0, 0, 0, 1};
        return c;
    }

    Texture2D render() {
        renderer_->render(world_);
        return renderer_->read_pixels();
    }

    static vec3 pixel(const Texture2D& image, int x, int y) {
        const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
        return vec3(p[0], p[1], p[2]);
    }
    static float brightness(const Texture2D& image, int x, int y) {
        vec3 p = pixel(image, x, y);
        return (p.x + p.y + p.z) / 3.0f;
    }

    static inline std::unique_ptr<Window> window_;
    static inline std::string skip_reason_;
    World world_;
    Scene* scene_ = nullptr;
    Renderer* renderer_ = nullptr;
};
