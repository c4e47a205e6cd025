#pragma once
#include "engine/core/Component.h"

// The main menu's play button: a new game until the opening has been played,
// afterwards the scene last recorded by a SceneSaver.
class SceneLoader : public Component {
public:
    // The last value read from "FirstScenePlayed".
    float SceneCheck = 0;

    void PlayClick();

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(SceneLoader, (Component), (SceneCheck, PlayClick))
