/*
 * Builds, bakes, reloads and swaps the navigation meshes of scenes, and moves the agents on them.
 * Geometry is gathered from live colliders into plain arrays on the calling thread; the build then
 * runs at once or on a worker, whose future waits in pending_ for the scene's wake or in rebuilds_
 * for a swap. Queries read meshes_, which owns the meshes. Obstacle changes queue their scene in
 * again_, and frame_end installs finished rebuilds, starts due ones and then moves the agents.
 * Agents are told through forget_mesh or mesh_replaced before the mesh in question is destroyed.
 */
#include "engine/nav/Navigation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/scene/Content.h"

namespace {

// The bake file: magic, key, a hash of the tile, its size, the tile.
constexpr char kBakeMagic[8] = {'E', 'R', 'R', 'N', 'A', 'V', '0', '1'};

// Running 64-bit hash: each byte is xored in, then the state is multiplied, so the order of the
// bytes matters. State carries over between add calls, which lets bake_key feed several arrays and
// settings into one value. Changing the constants makes existing bake files read as damaged, since
// their tile hash no longer matches.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            h = (h ^ p[i]) * 1099511628211ull;
        }
    }
    template <class T>
    void add_value(const T& v) {
        // Hashes the raw bytes of v, so T must have no padding and hold no pointers.
        add(&v, sizeof v);
    }
};

uint64_t hash_bytes(const std::vector<uint8_t>& bytes) {
    Fnv f;
    f.add(bytes.data(), bytes.size());
    return f.h;
}

}  // namespace

// The pointer belongs to meshes_ and holds only until that entry is dropped or its mesh replaced.
// It is null only when there is no mesh at all; a scene without its own can be given another
// scene's.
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
        // Only remembered, not returned: the scene's own mesh may still come later in the list.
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

namespace {

// Active in the hierarchy, also for a scene that is built but not awake yet
// (whose objects are all inactive until the wake).
bool on_active_path(const GameObject& o) {
    // One switched-off or doomed object anywhere up to the root rules the object out.
    for (const GameObject* g = &o; g; g = g->parent()) {
        if (!g->active_self() || g->destroy_pending()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Reads live scene objects, so it runs before any work is handed to a worker. Callers take empty
// indices to mean that the scene has nothing to build from.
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
            // resize fills only the entries it adds, so earlier triangles keep their flag. If
            // indices grew from 30 to 42, walkable goes from 10 to 14 entries and the four new
            // ones take this value.
            in.walkable.resize(in.indices.size() / 3, walkable);
        }
    };
    scene.visit([&](GameObject& o) {
        if (!on_active_path(o)) {
            return;
        }
        // An open door leaf: it and its children only block.
        NavMeshObstacle* obstacle = o.get_component<NavMeshObstacle>();
        if (obstacle && obstacle->enabled() && obstacle->carving) {
            std::vector<const GameObject*> stack{&o};
            while (!stack.empty()) {
                const GameObject* cur = stack.back();
                stack.pop_back();
                // Skipping here also leaves out everything below a switched-off object, as its
                // children are never pushed.
                if (!cur->active_self()) {
                    continue;
                }
                add_colliders(*cur, false);
                for (const GameObject* child : cur->children()) {
                    stack.push_back(child);
                }
            }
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
            // The start object carries a surface itself, so without the cur != &o test nothing
            // would be gathered. A nested surface cuts off its whole subtree here, which keeps
            // those triangles from being added twice with flags that may differ.
            if (!cur->active_self() || (cur != &o && cur->get_component<NavMeshSurface>())) {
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

namespace {

// Uses the steady clock, so setting the system time during a build does not distort the figure.
double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Touches nothing but its arguments, which is what lets a worker run it. Failure shows as a null
// mesh with the reason in error; ms covers the build alone, not the gather.
Navigation::Built Navigation::build_now(const NavBuildInput& input, const NavBuildSettings& settings) {
    Built out;
    auto start = std::chrono::steady_clock::now();
    out.mesh = NavMesh::build(input, settings, &out.error);
    out.ms = ms_since(start);
    return out;
}

NavBuildSettings Navigation::settings_of(const Scene& scene) {
    // Also before the wake, when no component counts as active yet.
    for (NavMeshSettings* s : scene.find_components<NavMeshSettings>(true)) {
        if (s->enabled() && on_active_path(s->game_object())) {
            return s->build_settings();
        }
    }
    return {};
}

// Takes over the mesh and appends it without looking for an earlier entry. Callers drop the scene
// first, as mesh_for returns the first match and would go on finding the old mesh.
bool Navigation::install(Scene& scene, Built built) {
    if (!built.mesh) {
        Log::error("navigation mesh of " + scene.name() + ": " + built.error);
        return false;
    }
    // snprintf cuts the line at 199 characters, so a long scene name shortens the message instead
    // of overrunning the buffer.
    char line[200];
    std::snprintf(line, sizeof line, "navigation mesh of %s: %d polygons in %.1f ms%s", scene.name().c_str(),
                  built.mesh->polygon_count(), built.ms, built.baked ? " (baked)" : "");
    Log::info(line);
    meshes_.push_back({&scene, &scene.world(), std::move(built.mesh)});
    return true;
}

// Covers the arrays in the order gather filled them, so the same geometry visited in another order
// gives another key. A new build setting that affects the mesh has to be added here, or bakes made
// with its old value would still match.
uint64_t Navigation::bake_key(const NavBuildInput& input, const NavBuildSettings& settings) {
    Fnv f;
    f.add(input.vertices.data(), input.vertices.size() * sizeof(vec3));
    f.add(input.indices.data(), input.indices.size() * sizeof(int));
    f.add(input.walkable.data(), input.walkable.size());
    f.add_value(settings.agent_radius);
    f.add_value(settings.agent_height);
    f.add_value(settings.agent_climb);
    f.add_value(settings.agent_slope);
    f.add_value(settings.cell_size);
    f.add_value(settings.cell_height);
    return f.h;
}

// The name alone picks the file, so two scenes of the same name share one bake; the key then tells
// whether it fits the scene at hand.
std::string Navigation::bake_file(const Scene& scene) const {
    const Content* content = scene.world().system<Content>();
    std::string relative = "navmesh/" + scene.name() + ".navmesh";
    return content ? content->path(relative) : Content::default_directory() + "/" + relative;
}

namespace {

// A tile is tens of kilobytes; anything near this is a damaged file.
constexpr uint32_t kMaxTile = 64u << 20;

struct BakeFile {
    uint64_t key = 0;
    std::vector<uint8_t> tile;
};

// The frame before the tile: magic, key, tile hash, tile size.
constexpr size_t kFrameBytes = 8 + sizeof(uint64_t) + sizeof(uint64_t) + sizeof(uint32_t);

// Reads a bake's frame and its tile from the whole file; the tile's own
// structure is NavMesh::from_tile's to judge. Empty when it reads, else what
// is wrong.
std::string read_bake(const std::vector<uint8_t>& bytes, BakeFile& out) {
    uint64_t tile_hash = 0;
    uint32_t size = 0;
    // The length is tested first: the copies below read up to byte 28, and the subtraction in the
    // size test would wrap round for a shorter file.
    if (bytes.size() < kFrameBytes || std::memcmp(bytes.data(), kBakeMagic, 8) != 0) {
        return "not a baked navigation mesh";
    }
    // Fields are copied out byte for byte, in the machine's own byte order, just as bake writes
    // them.
    std::memcpy(&out.key, bytes.data() + 8, sizeof out.key);
    std::memcpy(&tile_hash, bytes.data() + 16, sizeof tile_hash);
    std::memcpy(&size, bytes.data() + 24, sizeof size);
    // The file must end exactly where the tile does: a tile of 1000 bytes needs a file of 1028,
    // and one byte more or less counts as damage.
    if (size > kMaxTile || bytes.size() - kFrameBytes != size) {
        return "damaged";
    }
    out.tile.assign(bytes.begin() + std::ptrdiff_t(kFrameBytes), bytes.end());
    if (hash_bytes(out.tile) != tile_hash) {
        return "damaged";
    }
    return {};
}

}  // namespace

// Goes through the same steps as load_bake except for the key, as there is no scene to compare
// with. The mesh is made with default settings and thrown away.
std::string Navigation::check_bake_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string err;
    if (!read_file_bytes(path, kFrameBytes + kMaxTile, bytes, err)) {
        return err;
    }
    BakeFile bake;
    if (std::string fault = read_bake(bytes, bake); !fault.empty()) {
        return path + " is " + fault;
    }
    std::string error;
    if (!NavMesh::from_tile(bake.tile, {}, &error)) {
        return path + ": " + error;
    }
    return {};
}

// Null always sends the caller on to a normal build, so no fault here stops a scene from loading.
// A missing file is passed over in silence, an outdated one is logged as information, and an
// unreadable or damaged one as a warning.
std::unique_ptr<NavMesh> Navigation::load_bake(const Scene& scene, uint64_t key,
                                               const NavBuildSettings& settings) const {
    const std::string path = bake_file(scene);
    std::error_code ec;
    // With an error_code the test does not throw; a path that cannot be examined counts as no
    // bake.
    if (!std::filesystem::exists(path, ec)) {
        // No bake: the mesh is built, as for a scene never baked.
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    std::string err;
    if (!read_file_bytes(path, kFrameBytes + kMaxTile, bytes, err)) {
        Log::warning("navigation: " + err + "; building instead");
        return nullptr;
    }
    BakeFile bake;
    std::string fault = read_bake(bytes, bake);
    // The key means something only when the frame was read without a fault; otherwise the damage
    // is reported below, not an outdated bake.
    if (fault.empty() && bake.key != key) {
        Log::info("navigation mesh of " + scene.name() + ": the bake is out of date; building instead");
        return nullptr;
    }
    if (!fault.empty()) {
        Log::warning("navigation: " + path + " is " + fault + "; building instead");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<NavMesh> mesh = NavMesh::from_tile(bake.tile, settings, &error);
    if (!mesh) {
        Log::warning("navigation: " + path + ": " + error + "; building instead");
    }
    return mesh;
}

// Builds from scratch and does not go through load_bake, so an earlier bake is never written back.
// meshes_ is left alone: a running scene keeps the mesh it has.
bool Navigation::bake(Scene& scene, std::string* error) {
    NavBuildInput input = gather(scene);
    if (input.indices.empty()) {
        if (error) {
            *error = "nothing in " + scene.name() + " is marked for a navigation mesh";
        }
        return false;
    }
    NavBuildSettings settings = settings_of(scene);
    Built built = build_now(input, settings);
    if (!built.mesh) {
        if (error) {
            *error = built.error;
        }
        return false;
    }
    const std::string path = bake_file(scene);
    std::error_code ec;
    // ec is not looked at: if the directory is missing, the stream fails to open and the check
    // after the writes reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::vector<uint8_t>& tile = built.mesh->tile();
    uint64_t key = bake_key(input, settings);
    uint64_t tile_hash = hash_bytes(tile);
    auto size = uint32_t(tile.size());
    // Order and widths must match what read_bake expects: magic at 0, key at 8, tile hash at 16,
    // size at 24, tile from 28.
    out.write(kBakeMagic, sizeof kBakeMagic);
    out.write(reinterpret_cast<const char*>(&key), sizeof key);
    out.write(reinterpret_cast<const char*>(&tile_hash), sizeof tile_hash);
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(tile.data()), std::streamsize(tile.size()));
    if (!out) {
        if (error) {
            *error = "cannot write " + path;
        }
        return false;
    }
    return true;
}

// The old mesh goes first, so a scene with nothing marked any more ends up without one. Gather and
// build both run on the calling thread.
bool Navigation::build(Scene& scene) {
    drop(scene);
    NavBuildInput input = gather(scene);
    if (input.indices.empty()) {
        return false;
    }
    NavBuildSettings settings = settings_of(scene);
    // For a bake the reported time takes in hashing the key as well as reading the file.
    auto start = std::chrono::steady_clock::now();
    if (std::unique_ptr<NavMesh> baked = load_bake(scene, bake_key(input, settings), settings)) {
        return install(scene, {std::move(baked), {}, ms_since(start), true});
    }
    return install(scene, build_now(input, settings));
}

void Navigation::drop(const Scene& scene) {
    for (auto it = meshes_.begin(); it != meshes_.end(); ++it) {
        if (it->scene == &scene) {
            // Every agent is told, not just this scene's, because mesh_for can hand this mesh out
            // for another scene. It has to come before the erase, which destroys the mesh.
            for (NavMeshAgent* a : agents_) {
                a->forget_mesh(*it->mesh);
            }
            meshes_.erase(it);
            return;
        }
    }
}

// The list does not own its agents, and frame_end calls through these pointers, so an agent must
// be removed before it is destroyed. A second add is ignored; otherwise the agent would move twice
// a frame.
void Navigation::add_agent(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) {
        agents_.push_back(&agent);
    }
}

void Navigation::remove_agent(NavMeshAgent& agent) {
    std::erase(agents_, &agent);
}

void Navigation::scene_built(World&, Scene& scene) {
    // A scene that was never woken may have left an entry at this address.
    std::erase_if(pending_, [&](const PendingBuild& p) { return p.scene == &scene; });
    NavBuildInput input = gather(scene);
    // Without an entry, scene_prepared reports the scene ready and scene_awoken goes through
    // build.
    if (input.indices.empty()) {
        return;
    }
    NavBuildSettings settings = settings_of(scene);
    auto start = std::chrono::steady_clock::now();
    if (std::unique_ptr<NavMesh> baked = load_bake(scene, bake_key(input, settings), settings)) {
        // A loaded bake is wrapped in a future that is already fulfilled, so the wake handles it
        // just like a worker's result.
        std::promise<Built> ready;
        ready.set_value({std::move(baked), {}, ms_since(start), true});
        pending_.push_back({&scene, ready.get_future()});
        return;
    }
    // The worker gets its own copy of everything it reads.
    auto work = [input = std::move(input), settings] { return build_now(input, settings); };
    // launch::async is needed: a deferred task would not start until get(), and scene_prepared
    // would never see it ready.
    pending_.push_back({&scene, std::async(std::launch::async, std::move(work))});
}

bool Navigation::scene_prepared(const Scene& scene) const {
    for (const auto& p : pending_) {
        if (p.scene == &scene) {
            // A wait of zero only asks for the state and does not block the caller.
            return p.result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }
    }
    return true;
}

void Navigation::scene_awoken(World&, Scene& scene) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const PendingBuild& p) { return p.scene == &scene; });
    if (it == pending_.end()) {
        build(scene);
        return;
    }
    // Ready by now in a window run (the loader waited); a fixed-frame run waits here.
    Built built = it->result.get();
    // get() can be called only once per future, so the entry is used up and goes.
    pending_.erase(it);
    drop(scene);
    install(scene, std::move(built));
}

void Navigation::scene_unloading(World&, Scene& scene) {
    // A worker still building for it finishes first (the future waits).
    std::erase_if(rebuilds_, [&](const PendingBuild& p) { return p.scene == &scene; });
    // again_ holds bare pointers, which must not outlast the scene.
    std::erase(again_, &scene);
    drop(scene);
}

void Navigation::add_obstacle(NavMeshObstacle& obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), &obstacle) == obstacles_.end()) {
        obstacles_.push_back(&obstacle);
        // The mesh it wakes with already has it as it stands.
        obstacle.seen_signature = obstacle.signature();
        obstacle.changed = false;
        obstacle.still_time = 0;
    }
}

void Navigation::remove_obstacle(NavMeshObstacle& obstacle) {
    std::erase(obstacles_, &obstacle);
    // An open leaf switched off leaves its doorway free.
    if (obstacle.seen_signature != 0 && !obstacle.game_object().destroy_pending()) {
        // The obstacle was carving when last seen. The request skips the settle time but is only
        // queued; the geometry is gathered later, from watch_obstacles.
        Scene& scene = obstacle.scene();
        if (std::find(again_.begin(), again_.end(), &scene) == again_.end()) {
            again_.push_back(&scene);
        }
    }
}

// Counts from the moment a request is queued, before a worker runs. An obstacle that is still
// settling does not count yet.
bool Navigation::rebuild_pending(const Scene& scene) const {
    return std::any_of(rebuilds_.begin(), rebuilds_.end(), [&](const PendingBuild& p) { return p.scene == &scene; }) ||
           std::find(again_.begin(), again_.end(), &scene) != again_.end();
}

void Navigation::rebuild(Scene& scene) {
    if (std::any_of(rebuilds_.begin(), rebuilds_.end(), [&](const PendingBuild& p) { return p.scene == &scene; })) {
        // One at a time per scene: the next starts when this one is in.
        if (std::find(again_.begin(), again_.end(), &scene) == again_.end()) {
            again_.push_back(&scene);
        }
        return;
    }
    // Taken off before the gather, as this build answers the request; a later change queues the
    // scene again.
    std::erase(again_, &scene);
    NavBuildInput input = gather(scene);
    if (input.indices.empty()) {
        return;
    }
    NavBuildSettings settings = settings_of(scene);
    auto work = [input = std::move(input), settings] { return build_now(input, settings); };
    rebuilds_.push_back({&scene, std::async(std::launch::async, std::move(work))});
}

void Navigation::install_rebuilds(bool wait) {
    for (size_t i = 0; i < rebuilds_.size();) {
        PendingBuild& p = rebuilds_[i];
        if (!wait && p.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++i;
            continue;
        }
        // Result and scene are taken out before the erase, after which p no longer refers to this
        // entry. i stays put, since the next entry moves into its place.
        Built built = p.result.get();
        const Scene* scene = p.scene;
        rebuilds_.erase(rebuilds_.begin() + std::ptrdiff_t(i));
        auto it = std::find_if(meshes_.begin(), meshes_.end(), [&](const SceneMesh& m) { return m.scene == scene; });
        // After a failed build the old mesh stays in use. A result for a scene that has no mesh is
        // discarded.
        if (!built.mesh || it == meshes_.end()) {
            if (!built.mesh) {
                Log::error("navigation mesh of " + scene->name() + ": " + built.error);
            }
            continue;
        }
        // The old mesh is kept alive while the agents change over, since mesh_replaced is given
        // both, and is destroyed at the end of this pass. The entry keeps its place in meshes_, so
        // mesh_for's order of choice does not change.
        std::unique_ptr<NavMesh> old = std::move(it->mesh);
        it->mesh = std::move(built.mesh);
        for (NavMeshAgent* a : agents_) {
            a->mesh_replaced(*old, *it->mesh);
        }
        char line[160];
        std::snprintf(line, sizeof line, "navigation mesh of %s rebuilt round its obstacles: %d polygons in %.1f ms",
                      scene->name().c_str(), it->mesh->polygon_count(), built.ms);
        Log::debug(line);
    }
}

// After this, install_rebuilds(false) finds each of them ready.
void Navigation::wait_for_rebuilds() const {
    for (const PendingBuild& p : rebuilds_) {
        p.result.wait();
    }
}

void Navigation::watch_obstacles(float dt) {
    for (NavMeshObstacle* o : obstacles_) {
        const uint64_t now = o->signature();
        // Each new change starts the wait over, so an obstacle in constant motion does not trigger
        // a rebuild until it rests.
        if (now != o->seen_signature) {
            o->seen_signature = now;
            o->still_time = 0;
            o->changed = true;
            continue;
        }
        if (!o->changed) {
            continue;
        }
        // With a dt of 0.0625 the sum runs 0.0625, 0.125, 0.1875, 0.25, so the fourth still frame
        // after the last change passes 0.2 and queues the scene. While dt is 0 the wait stands
        // still.
        o->still_time += dt;
        if (o->still_time >= kObstacleSettle) {
            o->changed = false;
            Scene& scene = o->scene();
            if (std::find(again_.begin(), again_.end(), &scene) == again_.end()) {
                again_.push_back(&scene);
            }
        }
    }
    // Only scenes that still have a mesh: one being unloaded may have
    // switched its doors off on the way out.
    std::erase_if(again_, [&](const Scene* scene) {
        return std::none_of(meshes_.begin(), meshes_.end(), [&](const SceneMesh& m) { return m.scene == scene; });
    });
    // A copy: rebuild() edits the list.
    const std::vector<const Scene*> due = again_;
    for (const Scene* scene : due) {
        // A scene whose worker is still busy stays in again_ and gets its turn once
        // install_rebuilds has taken that result.
        if (!std::any_of(rebuilds_.begin(), rebuilds_.end(), [&](const PendingBuild& p) { return p.scene == scene; })) {
            // The cast is allowed because the pointers in again_ were all taken from non-const
            // scenes.
            rebuild(const_cast<Scene&>(*scene));
        }
    }
}

void Navigation::frame_end(World& world) {
    float dt = world.time().delta;
    // Built last frame (or waited for now in a fixed-frame run), then this
    // frame's changes sent off: a rebuild lands on the frame after its request.
    install_rebuilds(wait_for_builds_);
    watch_obstacles(dt);
    // Index loop: an agent's move may switch another off.
    for (size_t i = 0; i < agents_.size(); ++i) {
        // Agents come last, so they already move on any mesh swapped in above.
        agents_[i]->advance(dt);
    }
}
