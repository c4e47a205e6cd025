#pragma once
#include "engine/core/Component.h"
#include "engine/nav/NavMesh.h"

// The agent a scene's navigation mesh is built for; one per scene (the first
// found counts). A scene without one builds with these defaults.
class NavMeshSettings : public Component {
public:
    float agent_radius = 0.5f;
    float agent_height = 2.0f;
    float agent_climb = 0.4f;
    float agent_slope = 45.0f;
    float cell_size = 0.2f;
    float cell_height = 0.1f;

    NavBuildSettings build_settings() const;
};
BOOST_DESCRIBE_STRUCT(NavMeshSettings, (Component),
                      (agent_radius, agent_height, agent_climb, agent_slope, cell_size, cell_height))
