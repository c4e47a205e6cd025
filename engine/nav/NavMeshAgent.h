#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/nav/NavMesh.h"

struct NavAgentState;

// Walks its object along paths of its scene's navigation mesh and turns it
// toward its motion at angular_speed (degrees per second). Paths are computed
// at once, so path_pending is only true while no mesh is there to plan on.
// Switched off it freezes; on again it resumes from where the object is.
// Setting the destination field (content, scripts) is a set_destination.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float angular_speed = 120.0f;
    float acceleration = 8.0f;
    float stopping_distance = 0.0f;
    bool auto_braking = true;
    // Height of the object's origin above the mesh.
    float base_offset = 0.0f;
    bool is_stopped = false;
    vec3 destination{0.0f};

    // Written by the agent.
    bool path_pending = false;
    bool has_path = false;
    float remaining_distance = 0.0f;
    NavPathStatus path_status = NavPathStatus::Invalid;

    NavMeshAgent();
    ~NavMeshAgent() override;

    // Plans to the target and follows it; false when no path starts here.
    bool set_destination(vec3 target);
    // A path from here to the target, without following it.
    NavPathStatus calculate_path(vec3 target, std::vector<vec3>* corners = nullptr);
    // Puts the agent on the mesh point nearest to position and drops its path.
    bool warp(vec3 position);
    void reset_path();
    vec3 velocity() const;
    // Whether the agent stands on a navigation mesh.
    bool is_on_nav_mesh() const;

    // Engine use: one frame of motion, and letting go of a mesh that goes away.
    void advance(float dt);
    void forget_mesh(const NavMesh& mesh);
    // The scene's mesh was built anew (round an obstacle): the agent stands on
    // the new one and its path is planned again from where it is.
    void mesh_replaced(const NavMesh& old, NavMesh& now);

protected:
    void on_activate() override;
    void on_deactivate() override;

private:
    bool bind();
    bool place(vec3 position);
    bool plan(vec3 target);
    void update_remaining();

    std::unique_ptr<NavAgentState> state_;
};
BOOST_DESCRIBE_STRUCT(NavMeshAgent, (Component),
                      (speed, angular_speed, acceleration, stopping_distance, auto_braking, base_offset, is_stopped,
                       destination, path_pending, has_path, remaining_distance, path_status, reset_path))
