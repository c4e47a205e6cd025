#pragma once
#include "engine/core/Math.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

const char* to_string(TouchPhase phase);

// Where a touch comes from. The UI ignores look drags: they stand for a camera
// drag, not a finger that could press a button.
enum class TouchSource { Screen, Mouse, Look, Script };

// One finger as the game sees it this frame. Positions are pixels with the
// origin at the bottom-left corner and y up, so a drag upward has a positive
// delta.y.
struct Touch {
    int finger_id = -1;
    TouchPhase phase = TouchPhase::Began;
    vec2 position{0.0f};
    // The change since the previous frame; zero in the Began phase.
    vec2 delta{0.0f};
    TouchSource source = TouchSource::Screen;
};
