#pragma once
#include <string>

#include "engine/core/Component.h"

// The code lock's reader: every frame a ray from each dial's probe reads which
// digit face of that dial is in front, and the four digits spell CurrentCode.
class CheckCurrentCode : public Component {
public:
    // One probe per dial; its position and forward direction give the reading ray.
    Ref<GameObject> RaycastSlot1;
    Ref<GameObject> RaycastSlot2;
    Ref<GameObject> RaycastSlot3;
    Ref<GameObject> RaycastSlot4;
    float Distance = 0;
    // The digit last read on each dial, 0 to 9.
    float NumberIDSlot1 = 0;
    float NumberIDSlot2 = 0;
    float NumberIDSlot3 = 0;
    float NumberIDSlot4 = 0;
    // Dial 1 first; built from the digits as they stood before this frame's reading.
    std::string CurrentCode;
    // Set by the code generator on a match, never cleared.
    bool CodePuzzleHasBeenCompleted = false;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(CheckCurrentCode, (Component),
                      (RaycastSlot1, RaycastSlot2, RaycastSlot3, RaycastSlot4, Distance, NumberIDSlot1, NumberIDSlot2,
                       NumberIDSlot3, NumberIDSlot4, CurrentCode, CodePuzzleHasBeenCompleted))
