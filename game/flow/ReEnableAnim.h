#pragma once
#include "engine/core/Component.h"

// Puts game time back to normal speed as its scene begins.
class ReEnableAnim : public Component {
protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(ReEnableAnim, (Component), ())
