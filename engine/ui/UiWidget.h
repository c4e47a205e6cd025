#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A UI element that takes touches (button, slider, joystick). The UI system
// hands it the touches that began on it, in screen pixels (origin bottom-left),
// along with its rect at that moment. A widget keeps a finger through its own
// deactivation: the game may switch it off and on within one frame, and a
// widget still gone at the next frame has the finger cancelled by the system.
class UiWidget : public Component {
public:
    // Engine use, from the UI system.
    virtual void pointer_down(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max);
    virtual void pointer_move(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max);
    // inside: whether the finger was still over the widget when it lifted.
    virtual void pointer_up(int finger_id, bool inside, bool cancelled);
    virtual bool takes_touches() const { return true; }
};
BOOST_DESCRIBE_STRUCT(UiWidget, (Component), ())
