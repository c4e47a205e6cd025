#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/nav/NavMesh.h"

class NavMeshAgent;

// Navigation meshes, one per awake scene that marks geometry with
// NavMeshSurface, built when the scene wakes (on the main loop); and the agents,
// which move once per frame after the after-frame pass.
class Navigation : public System {
public:
    // The scene's own mesh, else the active scene's, else the first there is.
    NavMesh* mesh_for(const Scene* scene) const;
    NavMesh* mesh() const { return mesh_for(nullptr); }

    // On mesh(); none when there is no mesh or no point within max_distance.
    std::optional<vec3> sample_position(vec3 point, float max_distance) const;
    // On mesh(); the path the script driver's walkto follows.
    NavPath find_path(vec3 from, vec3 to) const;
    std::vector<vec3> debug_triangles() const;

    // Builds (or rebuilds) the scene's mesh now; false when there is none.
    bool build(Scene& scene);
    static NavBuildInput gather(const Scene& scene);

    void add_agent(NavMeshAgent& agent);
    void remove_agent(NavMeshAgent& agent);

    void scene_awoken(World& world, Scene& scene) override;
    void scene_unloading(World& world, Scene& scene) override;
    void frame_end(World& world) override;

private:
    struct SceneMesh {
        const Scene* scene = nullptr;
        World* world = nullptr;
        std::unique_ptr<NavMesh> mesh;
    };
    void drop(const Scene& scene);

    std::vector<SceneMesh> meshes_;
    std::vector<NavMeshAgent*> agents_;
};
