#pragma once
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/nav/NavMesh.h"

class NavMeshAgent;
class NavMeshObstacle;

// Navigation meshes, one per awake scene that marks geometry with
// NavMeshSurface; and the agents, which move once per frame after the
// after-frame pass. A mesh is built on a worker thread from the moment the
// loader has built its scene, and is in place when the scene wakes (a scene
// made in code builds its mesh at the wake, on the main loop).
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

    // Builds (or rebuilds) the scene's mesh now, from its bake when that is
    // current; false when there is none.
    bool build(Scene& scene);
    static NavBuildInput gather(const Scene& scene);

    // A bake is the built mesh stored with the content
    // (content/navmesh/<scene>.navmesh) under a key of everything it was built
    // from; a scene whose geometry or settings changed since is built anew.
    static uint64_t bake_key(const NavBuildInput& input, const NavBuildSettings& settings);
    std::string bake_file(const Scene& scene) const;
    // Whether a bake file is one the game would take (its frame and its tile
    // sound, whatever scene it serves): empty, else the fault, naming the file.
    static std::string check_bake_file(const std::string& path);
    // Writes the scene's bake; false with the reason when there is nothing to bake.
    bool bake(Scene& scene, std::string* error = nullptr);

    void add_agent(NavMeshAgent& agent);
    void remove_agent(NavMeshAgent& agent);
    void add_obstacle(NavMeshObstacle& obstacle);
    void remove_obstacle(NavMeshObstacle& obstacle);

    // How long an obstacle stands still after a change before its scene's mesh
    // is built anew (seconds of scaled time).
    static constexpr float kObstacleSettle = 0.2f;
    // Builds the scene's mesh anew on a worker from what stands there now;
    // installed at a later frame's end. The main loop's share is the gather.
    void rebuild(Scene& scene);
    // Whether a rebuild is on its way for the scene.
    bool rebuild_pending(const Scene& scene) const;
    // Puts rebuilds that are done in place (all of them, waiting, when builds
    // are waited for); the agents on a replaced mesh re-plan from where they are.
    void install_rebuilds(bool wait);
    // Waits for the rebuilds on their way to be done, without putting them in place.
    void wait_for_rebuilds() const;
    // A run with a fixed frame time waits for a rebuild at the next frame's end,
    // so that a seed and a script give the same frames on any machine; a window
    // run takes it once it is done.
    void set_wait_for_builds(bool wait) { wait_for_builds_ = wait; }

    void scene_built(World& world, Scene& scene) override;
    bool scene_prepared(const Scene& scene) const override;
    void scene_awoken(World& world, Scene& scene) override;
    void scene_unloading(World& world, Scene& scene) override;
    void frame_end(World& world) override;

private:
    struct SceneMesh {
        const Scene* scene = nullptr;
        World* world = nullptr;
        std::unique_ptr<NavMesh> mesh;
    };
    struct Built {
        std::unique_ptr<NavMesh> mesh;
        std::string error;
        double ms = 0;
        bool baked = false;
    };
    struct PendingBuild {
        const Scene* scene = nullptr;
        std::future<Built> result;
    };
    static Built build_now(const NavBuildInput& input, const NavBuildSettings& settings);
    // The bake when it exists and matches key, else nothing.
    std::unique_ptr<NavMesh> load_bake(const Scene& scene, uint64_t key, const NavBuildSettings& settings) const;
    static NavBuildSettings settings_of(const Scene& scene);
    bool install(Scene& scene, Built built);
    void drop(const Scene& scene);

    void watch_obstacles(float dt);

    std::vector<SceneMesh> meshes_;
    std::vector<PendingBuild> pending_;
    std::vector<PendingBuild> rebuilds_;
    // Scenes whose obstacles changed while a rebuild was on its way.
    std::vector<const Scene*> again_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
    bool wait_for_builds_ = true;
};
