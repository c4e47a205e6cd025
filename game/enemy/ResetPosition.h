#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/enemy/CatchManager.h"

// A further guard that pins the player to the start point while a catch lasts.
class ResetPosition : public Component {
public:
    Ref<CatchManager> catchmang;
    Ref<GameObject> PlayerObj;
    Ref<Transform> PlayerOriginalPos;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(ResetPosition, (Component), (catchmang, PlayerObj, PlayerOriginalPos))
