#pragma once
#include "engine/core/Reflection.h"
#include "engine/ui/UiWidget.h"

// The on-screen walking stick. The element's rect is the background (an Image
// on the same object draws it); knob is a child element (with its own Image)
// moved inside it. A finger that begins on the background drives the axes
// until it lifts, wherever it moves; with no finger on it the axes follow the
// keys, the gamepad or the script (Input's joystick axes). Axes are -1..1,
// right and up positive; a deflection shorter than dead_zone reads as zero.
class Joystick : public UiWidget {
public:
    float horizontal = 0;
    float vertical = 0;
    Ref<GameObject> knob;
    float dead_zone = 0.05f;
    // How far the knob travels, as a fraction of the background's radius.
    float handle_range = 1.0f;

    vec2 direction() const { return {horizontal, vertical}; }
    bool held() const { return finger_ >= 0; }
    int finger_id() const { return finger_; }

    void pointer_down(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) override;
    void pointer_move(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) override;
    void pointer_up(int finger_id, bool inside, bool cancelled) override;
    // Engine use: the axes for this frame, from a finger or from Input.
    void update_axes(vec2 device_axes);

protected:
    void on_deactivate() override;

private:
    void set_axes(vec2 raw);

    int finger_ = -1;
    vec2 finger_axes_{0.0f};
};
BOOST_DESCRIBE_STRUCT(Joystick, (UiWidget), (horizontal, vertical, knob, dead_zone, handle_range))
ERRAND_OPTIONAL_REFERENCES(Joystick, knob)
