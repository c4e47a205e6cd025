#pragma once
#include "game/mechanisms/HingedPart.h"

// A lever that swings about its own x axis to its open angle when pulled.
class PullSwitch : public HingedPart {
public:
    PullSwitch() : HingedPart(SwingAxis::X) {}

    // Always aims at the open angle: a pull while open leaves it open.
    void PullLever();
};
BOOST_DESCRIBE_STRUCT(PullSwitch, (HingedPart), (PullLever))
