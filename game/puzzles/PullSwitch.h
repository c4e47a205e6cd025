#pragma once
#include "engine/core/Component.h"
#include "game/store/DoorSwing.h"

// A lever that swings about its own x axis to its open angle when pulled.
class PullSwitch : public Component {
public:
    float rotationSpeed = 0;
    float targetRotation = 0;
    float currentRotation = 0;
    float OpenRotation = 0;
    float CloseRotation = 0;
    bool isRotating = false;

    // Always aims at the open angle: a pull while open leaves it open.
    void PullLever();

protected:
    void on_start() override;
    void on_frame() override;

private:
    DoorSwing swing() {
        return {rotationSpeed, targetRotation, currentRotation, OpenRotation, CloseRotation, isRotating, SwingAxis::X};
    }
};
BOOST_DESCRIBE_STRUCT(PullSwitch, (Component),
                      (rotationSpeed, targetRotation, currentRotation, OpenRotation, CloseRotation, isRotating,
                       PullLever))
