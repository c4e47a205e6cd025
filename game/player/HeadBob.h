#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class PlayerController;

// Bobs the view up and down while the player walks, and lets it settle back
// to its rest height when they stop. Only the object's local height changes.
class HeadBob : public Component {
public:
    float walkingBobbingSpeed = 14;
    float bobbingAmount = 0.05f;
    Ref<PlayerController> controller;
    float defaultPosY = 0;
    float timer = 0;

protected:
    void on_start() override;
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(HeadBob, (Component), (walkingBobbingSpeed, bobbingAmount, controller, defaultPosY, timer))
