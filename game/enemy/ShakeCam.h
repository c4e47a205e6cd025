#pragma once
#include "game/player/CameraShake.h"

// The camera shake started by a request flag that scene data sets; its camera
// must be configured (no main-camera fallback).
class ShakeCam : public CameraShake {
public:
    bool ShakeCamer = false;

    ShakeCam() { find_main_camera_ = false; }

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(ShakeCam, (CameraShake), (ShakeCamer))
