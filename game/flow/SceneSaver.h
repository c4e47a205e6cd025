#pragma once
#include "engine/core/Component.h"

// Records the scene it sits in as the one the play button resumes.
class SceneSaver : public Component {
protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(SceneSaver, (Component), ())
