#pragma once
#include "engine/core/Component.h"

// Unlocks stage Level (1 to 11) for the stage select while its scene runs.
class StageEnable : public Component {
public:
    int Level = 0;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(StageEnable, (Component), (Level))
