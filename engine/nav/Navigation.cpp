#include "engine/nav/Navigation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGeometry.h"

NavMesh* Navigation::mesh_for(const Scene* scene) const {
    if (meshes_.empty()) {
        return nullptr;
    }
    const Scene* active = meshes_.front().world->active_scene();
    NavMesh* fallback = nullptr;
    for (const auto& m : meshes_) {
        if (scene && m.scene == scene) {
            return m.mesh.get();
        }
        if (m.scene == active && !fallback) {
            fallback = m.mesh.get();
        }
    }
    return fallback ? fallback : meshes_.front().mesh.get();
}

std::optional<vec3> Navigation::sample_position(vec3 point, float max_distance) const {
    NavMesh* m = mesh();
    return m ? m->sample_position(point, max_distance) : std::nullopt;
}

NavPath Navigation::find_path(vec3 from, vec3 to) const {
    NavMesh* m = mesh();
    return m ? m->find_path(from, to) : NavPath{};
}

std::vector<vec3> Navigation::debug_triangles() const {
    std::vector<vec3> out;
    for (const auto& m : meshes_) {
        std::vector<vec3> t = m.mesh->debug_triangles();
        out.insert(out.end(), t.begin(), t.end());
    }
    return out;
}

NavBuildInput Navigation::gather(const Scene& scene) {
    NavBuildInput in;
    auto add_colliders = [&](const GameObject& o, bool walkable) {
        for (Collider* c : o.get_components<Collider>()) {
            if (c->is_trigger || !c->enabled()) {
                continue;
            }
            if (!collider_geometry::append_triangles(c->shape(), c->transform().local_to_world(), in.vertices,
                                                     in.indices)) {
                Log::warning("navigation: " + o.path() + " has a collider whose mesh is unknown; left out");
            }
            in.walkable.resize(in.indices.size() / 3, walkable);
        }
    };
    scene.visit([&](GameObject& o) {
        if (!o.active_in_hierarchy()) {
            return;
        }
        NavMeshSurface* surface = o.get_component<NavMeshSurface>();
        if (!surface || !surface->enabled()) {
            return;
        }
        if (!surface->include_children) {
            add_colliders(o, surface->walkable);
            return;
        }
        // Children with a surface of their own are taken when the walk reaches them.
        std::vector<const GameObject*> stack{&o};
        while (!stack.empty()) {
            const GameObject* cur = stack.back();
            stack.pop_back();
            if (!cur->active_in_hierarchy() || (cur != &o && cur->get_component<NavMeshSurface>())) {
                continue;
            }
            add_colliders(*cur, surface->walkable);
            for (const GameObject* child : cur->children()) {
                stack.push_back(child);
            }
        }
    });
    return in;
}

bool Navigation::build(Scene& scene) {
    drop(scene);
    NavBuildInput input = gather(scene);
    if (input.indices.empty()) {
        return false;
    }
    NavBuildSettings settings;
    if (auto* s = scene.find_component<NavMeshSettings>()) {
        settings = s->build_settings();
    }
    auto start = std::chrono::steady_clock::now();
    std::string error;
    std::unique_ptr<NavMesh> mesh = NavMesh::build(input, settings, &error);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!mesh) {
        Log::error("navigation mesh of " + scene.name() + ": " + error);
        return false;
    }
    char line[160];
    std::snprintf(line, sizeof line, "navigation mesh of %s: %d polygons in %.1f ms", scene.name().c_str(),
                  mesh->polygon_count(), ms);
    Log::info(line);
    meshes_.push_back({&scene, &scene.world(), std::move(mesh)});
    return true;
}

void Navigation::drop(const Scene& scene) {
    for (auto it = meshes_.begin(); it != meshes_.end(); ++it) {
        if (it->scene == &scene) {
            for (NavMeshAgent* a : agents_) {
                a->forget_mesh(*it->mesh);
            }
            meshes_.erase(it);
            return;
        }
    }
}

void Navigation::add_agent(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) {
        agents_.push_back(&agent);
    }
}

void Navigation::remove_agent(NavMeshAgent& agent) {
    std::erase(agents_, &agent);
}

void Navigation::scene_awoken(World&, Scene& scene) {
    build(scene);
}

void Navigation::scene_unloading(World&, Scene& scene) {
    drop(scene);
}

void Navigation::frame_end(World& world) {
    float dt = world.time().delta;
    // Index loop: an agent's move may switch another off.
    for (size_t i = 0; i < agents_.size(); ++i) {
        agents_[i]->advance(dt);
    }
}
