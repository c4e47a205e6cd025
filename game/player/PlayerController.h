#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

class CharacterController;
class Joystick;

// Walks and jumps the player's capsule on the on-screen joystick. Walking goes
// along the object's own forward and right, so it follows where the touch look
// has turned the player.
class PlayerController : public Component {
public:
    Ref<Joystick> Jstick;
    float speed = 7.5f;
    float jumpSpeed = 8;
    float gravity = 20;
    Ref<CharacterController> characterController;
    vec3 moveDirection{0.0f};
    bool canMove = true;

protected:
    void on_start() override;
    void on_frame() override;
    void on_trigger_enter(Collider& other) override;
};
BOOST_DESCRIBE_STRUCT(PlayerController, (Component),
                      (Jstick, speed, jumpSpeed, gravity, characterController, moveDirection, canMove))
