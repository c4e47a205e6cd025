/*
 * Checks that the webcam component leaves its mesh alone when it may not capture, and when it may
 * but finds no camera. Each test builds the monitor object, wakes the world, runs ten frames and
 * then looks at the log, the webcam texture and the mesh.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "game/effects/WebCamController.h"
#include "game/flow/PrefsKeys.h"
#include "tests/game/GameFixture.h"

namespace {

class WebCamControllerTest : public GameFixture {
protected:
    WebCamController& monitor() {
        GameObject& o = object("Monitor");
        auto& mesh = o.add_component<MeshRenderer>();
        mesh.texture = "noise";
        mesh_ = &mesh;
        auto& cam = o.add_component<WebCamController>();
        // An empty folder: no camera, whatever this machine has.
        folder_ = std::filesystem::path(::testing::TempDir()) / "errand-no-cameras";
        std::filesystem::create_directories(folder_);
        cam.device_folder = folder_.string();
        return cam;
    }
    MeshRenderer* mesh_ = nullptr;
    std::filesystem::path folder_;
};

TEST_F(WebCamControllerTest, NotAllowedByDefaultSoNothingIsCapturedAndOneLineSaysSo) {
    WebCamController& cam = monitor();
    EXPECT_EQ(cam.width, 1920);
    EXPECT_EQ(cam.height, 1080);
    EXPECT_EQ(cam.fps, 60);
    LogCapture log;
    wake();
    frames(10);
    // The two levels are summed, so the notice may come at either one, but ten frames must not
    // repeat it.
    EXPECT_EQ(log.count_level(LogLevel::Debug) + log.count_level(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.contains_substring("camera: not allowed"));
    EXPECT_FALSE(cam.webcamTexture);
    EXPECT_FALSE(mesh_->live_texture);
    EXPECT_EQ(mesh_->texture, "noise");
}

TEST_F(WebCamControllerTest, AllowedWithoutACameraKeepsTheMeshAndSaysSoOnce) {
    // The permission is stored before the component exists and wakes, so it is already in place at
    // its first look.
    world.system<Preferences>()->set_int(prefs_keys::AllowCamera.name, 1);
    WebCamController& cam = monitor();
    LogCapture log;
    wake();
    frames(10);
    EXPECT_TRUE(log.contains_substring("camera: no camera found"));
    // Counts lines of every level, so a second message of any kind fails too.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(cam.webcamTexture);
    EXPECT_FALSE(mesh_->live_texture);
}

}  // namespace
