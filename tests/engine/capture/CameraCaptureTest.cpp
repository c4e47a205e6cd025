/*
 * Tests the conversion of packed YUYV camera frames to RGBA and the handling of paths that are no
 * capture device, so no camera is needed. The conversion tests call yuyv_to_rgba on small arrays
 * and look at the bytes it writes. The device test fills a scratch directory with ordinary files,
 * then expects listing to return nothing and opening to fail with a message.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "engine/capture/CameraCapture.h"

namespace {

TEST(CameraCaptureTest, YuyvBecomesRgbaWithTheVideoRange) {
    struct Case {
        uint8_t y, u, v;
        std::array<int, 3> rgb;
    };
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0}},         // video black
        {235, 128, 128, {255, 255, 255}},  // video white
        {0, 128, 128, {0, 0, 0}},          // below black clamps
        {81, 90, 240, {255, 0, 0}},        // red
        {145, 54, 34, {0, 255, 0}},        // green
        {41, 240, 110, {0, 0, 255}},       // blue
    };
    for (const auto& c : cases) {
        // Two pixels sharing the chroma, in a row padded to 8 bytes, two rows.
        const std::array<uint8_t, 16> yuyv = {c.y, c.u, c.y, c.v, 7, 7, 7, 7, c.y, c.u, c.y, c.v, 7, 7, 7, 7};
        std::array<uint8_t, 16> rgba{};
        // Width 2, height 2 and a source stride of 8: the pixels of a row take 4 bytes, so a
        // converter that read on into the padding 7s would spoil pixels 2 and 3.
        yuyv_to_rgba(yuyv, 2, 2, 8, rgba.data());
        for (int p = 0; p < 4; ++p) {
            for (int k = 0; k < 3; ++k) {
                // The integer YUV triples only approximate the pure colours, so a difference of up
                // to 3 is accepted.
                EXPECT_NEAR(rgba[size_t(p * 4 + k)], c.rgb[size_t(k)], 3)
                    << int(c.y) << " pixel " << p << " channel " << k;
            }
            EXPECT_EQ(rgba[size_t(p * 4 + 3)], 255);
        }
    }
}

TEST(CameraCaptureTest, ShortFrameConvertsOnlyTheRowsItHas) {
    const std::array<uint8_t, 4> one_row = {235, 128, 235, 128};
    std::array<uint8_t, 16> rgba{};
    // The call asks for two rows of 4 bytes, but the source holds just one.
    yuyv_to_rgba(one_row, 2, 2, 4, rgba.data());
    EXPECT_EQ(rgba[0], 255);
    // Byte 8 is the red of the second row's first pixel (2 pixels of 4 bytes precede it), still
    // zero from the initialisation.
    EXPECT_EQ(rgba[8], 0) << "the missing row stays as it was";
}

TEST(CameraCaptureTest, OnlyCaptureDevicesAreListed) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "errand-cameras";
    // Files left by an aborted run would break the check on an empty directory.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(CameraCapture::list(dir.string()).empty());
    // Files that look like device nodes but are not.
    for (const char* name : {"video0", "video1", "videoX", "video"}) {
        std::ofstream(dir / name) << "not a camera";
    }
    EXPECT_TRUE(CameraCapture::list(dir.string()).empty());
    EXPECT_TRUE(CameraCapture::list((dir / "missing").string()).empty());

    CameraCapture capture;
    std::string error;
    // The path exists but is a plain file, so open() has to fail and name the path in error.
    EXPECT_FALSE(capture.open({(dir / "video0").string(), "fake"}, 640, 480, 30, error));
    EXPECT_FALSE(capture.is_open());
    EXPECT_NE(error.find("video0"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
