#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/capture/CameraCapture.h"
#include "engine/core/Component.h"

// Shows the first camera's live picture on its object's mesh. It captures only
// once the player has allowed it (the AllowCamera setting): no program should
// switch a camera on unasked. Not allowed, or no camera: one log line, and the
// mesh keeps its own texture.
class WebCamController : public Component {
public:
    int width = 1920;
    int height = 1080;
    int fps = 60;
    // Declared for scene data; not used.
    std::string texture;
    // The live picture, made when the component first runs with a camera.
    std::shared_ptr<Texture2D> webcamTexture;
    // Declared; not used.
    std::vector<uint32_t> colors;

    // Where the capture devices are listed (tests point it at an empty folder).
    std::string device_folder = "/dev";

protected:
    void on_start() override;
    void on_frame() override;
    void on_deactivate() override;

private:
    std::unique_ptr<CameraCapture> capture_;
};
BOOST_DESCRIBE_STRUCT(WebCamController, (Component), (width, height, fps, texture))
