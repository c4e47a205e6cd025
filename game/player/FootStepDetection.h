#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

class Joystick;

// Decides whether the player walks and, with a short ray toward the ground,
// on which surface; keeps exactly the matching footstep player active. The
// object's forward must point at the ground under the player.
class FootStepDetection : public Component {
public:
    Ref<Joystick> Jstick;
    float Distance = 0;
    bool IsGrass = false;
    bool IsConcrete = false;
    bool IsDirt = false;
    bool IsWalking = false;
    Ref<GameObject> GrassPlayer;
    Ref<GameObject> ConcretePlayer;
    Ref<GameObject> DirtPlayer;

protected:
    void on_frame() override;
    void on_after_frame() override;
};
BOOST_DESCRIBE_STRUCT(FootStepDetection, (Component),
                      (Jstick, Distance, IsGrass, IsConcrete, IsDirt, IsWalking, GrassPlayer, ConcretePlayer,
                       DirtPlayer))
