#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

class Collider;

// A view detector: every frame, whether any collider within viewRadius lies
// inside the cone and nearer than viewDistance. No obstacle test.
class Viewcone : public Component {
public:
    float viewRadius = 10;
    float viewDistance = 20;
    float viewAngle = 90;

    // The first collider's object in view, or none; logs when there is one.
    GameObject* CheckForTarget();
    bool IsTargetInFieldOfView(const GameObject& target) const;

protected:
    void on_frame() override;

private:
    // Said when something comes into view, not every frame it stays there.
    LogOnChange in_view_;
};
BOOST_DESCRIBE_STRUCT(Viewcone, (Component), (viewRadius, viewDistance, viewAngle))
