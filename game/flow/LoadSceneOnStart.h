#pragma once
#include <string>

#include "engine/core/Component.h"

// Loads SceneName when the scene data says so: once as it first runs
// (ActivateByAnimation), or in every frame while LoadSceneAnimationOnly is set.
class LoadSceneOnStart : public Component {
public:
    std::string SceneName;
    bool ActivateByAnimation = false;
    bool LoadSceneAnimationOnly = false;

protected:
    void on_start() override;
    void on_frame() override;

private:
    void load();
};
BOOST_DESCRIBE_STRUCT(LoadSceneOnStart, (Component), (SceneName, ActivateByAnimation, LoadSceneAnimationOnly))
