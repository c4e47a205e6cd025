/*
 * Copies the component's agent and cell values into the plain settings struct that the mesh build
 * and bake key take.
 */
#include "engine/nav/NavMeshSettings.h"

#include "engine/core/Reflection.h"

NavBuildSettings NavMeshSettings::build_settings() const {
    NavBuildSettings s;
    s.agent_radius = agent_radius;
    s.agent_height = agent_height;
    s.agent_climb = agent_climb;
    s.agent_slope = agent_slope;
    s.cell_size = cell_size;
    s.cell_height = cell_height;
    return s;
}

ERRAND_REGISTER_COMPONENT(NavMeshSettings)
