#include "engine/physics/PhysicsDebug.h"

// NOTE: a weak stand-in until the physics module defines the real dump; the
// strong definition wins at link time.
__attribute__((weak)) std::string physics_dump(World&) {
    return {};
}
