#pragma once
#include "engine/core/Component.h"

// Marks the opening as played, so the play button resumes from now on.
class SecondPlay : public Component {
protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(SecondPlay, (Component), ())
