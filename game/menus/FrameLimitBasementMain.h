#pragma once
#include "engine/core/Component.h"

// The main basement's cap: 15 frames per second, until another cap is set.
class FrameLimitBasementMain : public Component {
protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(FrameLimitBasementMain, (Component), ())
