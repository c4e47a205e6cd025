/*
 * Opens the first listed camera when the component starts and then copies its frames into a
 * texture shown by the object's mesh. Each check in on_start returns early and leaves capture_
 * empty, which makes on_frame do nothing.
 */
#include "game/effects/WebCamController.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/flow/PrefsKeys.h"

ERRAND_REGISTER_COMPONENT(WebCamController)

void WebCamController::on_start() {
    auto* prefs = world().system<Preferences>();
    // A missing Preferences system counts as a refusal, as does any stored value other than 1.
    if (!prefs || setting(*prefs, prefs_keys::AllowCamera) != 1) {
        Log::debug("camera: not allowed (turn on Camera in the settings); " + game_object().name() +
                   " keeps its picture");
        return;
    }
    std::vector<CameraCapture::Device> devices = CameraCapture::list(device_folder);
    if (devices.empty()) {
        Log::debug("camera: no camera found; " + game_object().name() + " keeps its picture");
        return;
    }
    auto capture = std::make_unique<CameraCapture>();
    std::string error;
    if (!capture->open(devices.front(), width, height, fps, error)) {
        Log::warning("camera: " + error + "; " + game_object().name() + " keeps its picture");
        return;
    }
    Log::debug("camera: showing " + devices.front().name + " (" + devices.front().path + ") at " +
               std::to_string(capture->width()) + " x " + std::to_string(capture->height()));
    // The texture and capture_ are set together, only after open has succeeded, because on_frame
    // dereferences the texture whenever capture_ is set.
    webcamTexture = std::make_shared<Texture2D>();
    capture_ = std::move(capture);
}

void WebCamController::on_frame() {
    // Without a new frame from poll, the mesh is left as it was.
    if (!capture_ || !capture_->poll(*webcamTexture)) {
        return;
    }
    // The mesh switches to the camera with its first frame, not before.
    if (auto* mesh = get_component<MeshRenderer>(); mesh && mesh->live_texture != webcamTexture) {
        mesh->live_texture = webcamTexture;
    }
}

void WebCamController::on_deactivate() {
    if (webcamTexture) {
        if (auto* renderer = world().system<Renderer>()) {
            renderer->release_texture(*webcamTexture);
        }
    }
}
