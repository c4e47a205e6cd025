#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"

// A view detector for setting up view cones: five times a second it looks for
// every object tagged targetTag inside the cone, at any distance, with nothing
// on obstacleMask between, and names each one it sees in the log.
class FieldOfView : public Component {
public:
    // Only the debug drawing uses it: the scan has no distance limit.
    float viewRadius = 0;
    // Degrees, 0 to 360: the full opening of the cone.
    float viewAngle = 0;
    std::string targetTag;
    LayerMask obstacleMask = LayerMask::nothing();

    // The scan, every 0.2 s of game time for as long as the component lives.
    Sequence FindTargets();
    // The horizontal direction angleInDegrees from forward (or from world +Z
    // when the angle is global).
    vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

protected:
    void on_start() override;
    void on_frame() override;

private:
    std::vector<GameObject*> targets_;
};
BOOST_DESCRIBE_STRUCT(FieldOfView, (Component), (viewRadius, viewAngle, targetTag, obstacleMask))
