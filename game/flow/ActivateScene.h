#pragma once
#include "engine/core/Component.h"
#include "game/flow/AsLoader.h"

// Gives an AsLoader its permission once the scene data (a cut scene's key)
// sets LoadBasementSceneNow. It never takes the permission back.
class ActivateScene : public Component {
public:
    Ref<AsLoader> asload;
    bool LoadBasementSceneNow = false;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(ActivateScene, (Component), (asload, LoadBasementSceneNow))
