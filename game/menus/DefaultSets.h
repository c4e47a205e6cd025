#pragma once
#include "engine/core/Component.h"

// Writes the settings' defaults on the first launch: every frame of the
// scene's first second, after which "DefaultSettings" leaves them to the player.
class DefaultSets : public Component {
public:
    // The last value read from "DefaultSettings".
    float LoadDefaultSettings = 0;

    void SetSettings();

protected:
    void on_start() override;
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(DefaultSets, (Component), (LoadDefaultSettings, SetSettings))
