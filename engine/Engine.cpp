#include "engine/Engine.h"

#include "engine/core/World.h"

void install_engine_systems(World& world, const EngineOptions& options) {
    world.random().seed(options.seed);
}
