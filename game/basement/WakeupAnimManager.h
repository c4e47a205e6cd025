#pragma once
#include "engine/core/Component.h"

// Hands control from the wake-up clip to the playable player: once the clip's
// last key sets AnimationHasEnded, the player and its controls come on and the
// clip's object goes off.
class WakeupAnimManager : public Component {
public:
    bool AnimationHasEnded = false;
    Ref<GameObject> PlayerComponent;
    Ref<GameObject> UIComponent;
    Ref<GameObject> AnimationComponent;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(WakeupAnimManager, (Component),
                      (AnimationHasEnded, PlayerComponent, UIComponent, AnimationComponent))
