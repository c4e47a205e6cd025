#pragma once
#include "engine/core/Component.h"
#include "game/mechanisms/DoorSwing.h"

// A door or lever on a hinge, with the swing fields every such part declares
// under the same names: it aims at where it stands when it first runs and
// swings toward its target every frame. What starts a swing is the part's own.
class HingedPart : public Component {
public:
    // Degrees per second.
    float rotationSpeed = 0;
    float targetRotation = 0;
    // Its scene value is the starting angle and must equal one of the two
    // angles exactly, or a toggle never moves the part.
    float currentRotation = 0;
    float OpenRotation = 0;
    float CloseRotation = 0;
    bool isRotating = false;

    // Standing at its closed angle with nothing sending it elsewhere (a door
    // the player sent open this frame still stands at its closed angle).
    bool rests_closed() const { return currentRotation == CloseRotation && targetRotation == CloseRotation; }

protected:
    explicit HingedPart(SwingAxis axis, SwingEnd end = SwingEnd::Land) : axis_(axis), end_(end) {}

    void on_start() override { swing().begin(); }
    void on_frame() override { swing().frame(transform(), time().delta); }

    DoorSwing swing() {
        return {rotationSpeed, targetRotation, currentRotation, OpenRotation, CloseRotation, isRotating, axis_, end_};
    }

private:
    SwingAxis axis_;
    SwingEnd end_;
};
BOOST_DESCRIBE_STRUCT(HingedPart, (Component),
                      (rotationSpeed, targetRotation, currentRotation, OpenRotation, CloseRotation, isRotating))
