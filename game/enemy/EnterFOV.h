#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// A view detector of six sight rays, each along its own object's forward:
// every ray that meets an object tagged "Employee" is logged.
class EnterFOV : public Component {
public:
    Ref<GameObject> A1;
    Ref<GameObject> A2;
    Ref<GameObject> A3;
    Ref<GameObject> A4;
    Ref<GameObject> A5;
    Ref<GameObject> A6;
    float Distance = 0;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(EnterFOV, (Component), (A1, A2, A3, A4, A5, A6, Distance))
