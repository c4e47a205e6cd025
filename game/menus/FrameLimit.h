#pragma once
#include "engine/core/Component.h"

// Caps the frame rate at 60 from the scene it sits in on, across scene changes.
class FrameLimit : public Component {
protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(FrameLimit, (Component), ())
