/*
 * Walks an object along a navigation mesh toward its destination, keeping the way as a Detour
 * corridor of polygons. bind picks the scene's mesh and puts the agent on it through place, plan
 * fills the corridor, and advance moves one time step along it and writes the transform. The
 * corridor's polygons belong to one mesh, so a change of mesh clears placed and the agent must be
 * placed again before its corridor is used.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"

namespace {
constexpr int kCorridorPolys = 256;
// update_remaining covers whatever lies past this many corners with a straight line.
constexpr int kMaxCorners = 32;
// Closer than this to its stopping point, the agent has arrived.
constexpr float kArrived = 1e-3f;
}  // namespace

struct NavAgentState {
    // Not owned. forget_mesh and mesh_replaced keep it from outliving the mesh it points to.
    NavMesh* mesh = nullptr;
    dtPathCorridor corridor;
    bool placed = false;
    // Where the agent last put its object; anything else is a move from code.
    vec3 written{0.0f};
    vec3 target{0.0f};
    vec3 velocity{0.0f};
    // The destination field as last seen, to notice writes to it.
    vec3 seen_destination{0.0f};
    // Asks bind to place the agent anew even though placed is still true.
    bool replace = false;
    std::vector<NavMesh::PolyRef> polys;
    float corners[kMaxCorners * 3] = {};
    unsigned char corner_flags[kMaxCorners] = {};
    dtPolyRef corner_polys[kMaxCorners] = {};
};

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<NavAgentState>()) {
    // Allocates the corridor's polygon buffer, which place needs before its first reset.
    state_->corridor.init(kCorridorPolys);
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::on_activate() {
    if (auto* nav = world().system<Navigation>()) {
        nav->add_agent(*this);
    }
    // Resume from wherever the object is now.
    state_->replace = true;
}

void NavMeshAgent::on_deactivate() {
    if (auto* nav = world().system<Navigation>()) {
        nav->remove_agent(*this);
    }
    // The mesh, the corridor and has_path stay as they are, which lets bind take up the path after
    // the next activation.
    state_->velocity = vec3(0.0f);
}

void NavMeshAgent::forget_mesh(const NavMesh& mesh) {
    if (state_->mesh == &mesh) {
        state_->mesh = nullptr;
        state_->placed = false;
    }
}

void NavMeshAgent::mesh_replaced(const NavMesh& old, NavMesh& now) {
    NavAgentState& s = *state_;
    if (s.mesh != &old) {
        return;
    }
    s.mesh = &now;
    // The corridor's polygon references came from the old mesh and mean nothing on the new one.
    s.placed = false;
    if (!is_active() || !place(transform().position())) {
        return;
    }
    if (has_path) {
        // Plans for the destination and not s.target, which is only where the old mesh's path
        // ended; the new mesh may reach further.
        plan(destination);
    }
}

// Puts the corridor on the mesh near position; s.mesh must be set. The mesh lies base_offset below
// the object, so with an offset of 1 an object at height 3 is looked up at 2. The transform is not
// changed here.
bool NavMeshAgent::place(vec3 position) {
    NavAgentState& s = *state_;
    auto hit = s.mesh->nearest_poly(position - vec3(0, base_offset, 0), s.mesh->query_extents());
    if (!hit) {
        s.placed = false;
        return false;
    }
    s.corridor.reset(hit->first, &hit->second.x);
    s.placed = true;
    s.written = hit->second + vec3(0, base_offset, 0);
    s.replace = false;
    return true;
}

// Makes the agent ready for use: true means s.mesh is set and the corridor stands on it. It costs
// little when nothing has changed, so each entry point calls it first.
bool NavMeshAgent::bind() {
    NavAgentState& s = *state_;
    auto* nav = world().system<Navigation>();
    NavMesh* mesh = nav ? nav->mesh_for(&scene()) : nullptr;
    if (mesh != s.mesh) {
        s.mesh = mesh;
        s.placed = false;
    }
    if (!s.mesh) {
        return false;
    }
    if (!s.placed || s.replace) {
        // Switched on again on its way somewhere: the path goes on from here.
        const bool resume = s.placed && s.replace && has_path;
        // resume is worked out before this call, because place sets placed and clears replace.
        if (!place(transform().position())) {
            return false;
        }
        if (resume) {
            plan(s.target);
        }
    }
    return true;
}

bool NavMeshAgent::plan(vec3 target) {
    NavAgentState& s = *state_;
    vec3 end(0.0f);
    vec3 start(s.corridor.getPos()[0], s.corridor.getPos()[1], s.corridor.getPos()[2]);
    path_status = s.mesh->find_polys(s.corridor.getFirstPoly(), start, target, s.polys, end);
    if (path_status == NavPathStatus::Invalid) {
        has_path = false;
        remaining_distance = 0;
        return false;
    }
    s.corridor.setCorridor(&end.x, s.polys.data(), int(s.polys.size()));
    s.target = end;
    has_path = true;
    update_remaining();
    return true;
}

bool NavMeshAgent::set_destination(vec3 target) {
    destination = target;
    // Recorded so that advance does not take this write for a new one and plan again.
    state_->seen_destination = target;
    if (!bind()) {
        // Planned as soon as a mesh is there to plan on.
        path_pending = state_->mesh == nullptr;
        has_path = false;
        path_status = NavPathStatus::Invalid;
        return false;
    }
    path_pending = false;
    return plan(target);
}

NavPathStatus NavMeshAgent::calculate_path(vec3 target, std::vector<vec3>* corners) {
    std::vector<vec3> scratch;
    if (!bind()) {
        if (corners) {
            corners->clear();
        }
        return NavPathStatus::Invalid;
    }
    // The path starts from the corridor's position, and the agent's own planned path is not
    // replaced by the result.
    vec3 from(state_->corridor.getPos()[0], state_->corridor.getPos()[1], state_->corridor.getPos()[2]);
    return state_->mesh->find_path(from, target, corners ? *corners : scratch);
}

bool NavMeshAgent::warp(vec3 position) {
    NavAgentState& s = *state_;
    // Dropping the path first keeps bind from resuming it on the way. It stays dropped even when
    // the new position is off the mesh.
    reset_path();
    if (!bind() || !place(position)) {
        return false;
    }
    transform().set_position(s.written);
    s.velocity = vec3(0.0f);
    return true;
}

void NavMeshAgent::reset_path() {
    has_path = false;
    path_pending = false;
    remaining_distance = 0;
    state_->velocity = vec3(0.0f);
    if (state_->placed) {
        // Cuts the corridor down to the polygon under the agent, so it stays placed with nowhere
        // to go.
        state_->corridor.reset(state_->corridor.getFirstPoly(), state_->corridor.getPos());
    }
}

vec3 NavMeshAgent::velocity() const {
    return state_->velocity;
}

bool NavMeshAgent::is_on_nav_mesh() const {
    return state_->placed;
}

// Adds up the straight pieces from the agent through the corners: pieces of 3 and 4 give 7. Past
// kMaxCorners the rest counts as one straight line, so the sum may come out short.
void NavMeshAgent::update_remaining() {
    NavAgentState& s = *state_;
    if (!has_path) {
        remaining_distance = 0;
        return;
    }
    int n = s.corridor.findCorners(s.corners, s.corner_flags, s.corner_polys, kMaxCorners, &s.mesh->query(),
                                   &s.mesh->filter());
    vec3 at(s.corridor.getPos()[0], s.corridor.getPos()[1], s.corridor.getPos()[2]);
    float total = 0;
    for (int i = 0; i < n; ++i) {
        vec3 c(s.corners[i * 3], s.corners[i * 3 + 1], s.corners[i * 3 + 2]);
        total += glm::distance(at, c);
        at = c;
    }
    if (n == kMaxCorners) {
        total += glm::distance(at, s.target);
    }
    remaining_distance = total;
}

// Takes in changes from outside first (a new destination, mesh or position) and only then moves.
// Speed, step length and turn are each limited by dt.
void NavMeshAgent::advance(float dt) {
    NavAgentState& s = *state_;
    if (!is_active()) {
        return;
    }
    if (destination != s.seen_destination || (path_pending && s.mesh == nullptr)) {
        set_destination(destination);
    }
    // Read before bind, which may set s.mesh.
    bool had_mesh = s.mesh != nullptr;
    if (!bind()) {
        return;
    }
    if (!had_mesh && path_pending) {
        set_destination(destination);
    }
    // Moved from code (a teleport, a reset): carry on from there.
    if (glm::distance(transform().position(), s.written) > 1e-3f) {
        if (!place(transform().position())) {
            return;
        }
        if (has_path) {
            plan(s.target);
        }
    }
    // With no time passing, the changes above are still taken in but nothing moves.
    if (dt <= 0) {
        return;
    }
    if (!has_path || is_stopped) {
        s.velocity = vec3(0.0f);
        return;
    }
    int n = s.corridor.findCorners(s.corners, s.corner_flags, s.corner_polys, kMaxCorners, &s.mesh->query(),
                                   &s.mesh->filter());
    vec3 pos(s.corridor.getPos()[0], s.corridor.getPos()[1], s.corridor.getPos()[2]);
    // The distance left before the agent should stand still: 5 remaining with a stopping distance
    // of 2 leaves 3.
    float slack = remaining_distance - stopping_distance;
    if (n == 0 || slack <= kArrived) {
        s.velocity = vec3(0.0f);
        return;
    }
    vec3 next(s.corners[0], s.corners[1], s.corners[2]);
    vec3 to_next = next - pos;
    // Steers on the level; the height comes from the corridor after the move.
    to_next.y = 0;
    float to_next_length = glm::length(to_next);
    // Guards the division below when the corner is straight above or below.
    if (to_next_length < 1e-6f) {
        s.velocity = vec3(0.0f);
        return;
    }
    vec3 dir = to_next / to_next_length;
    float wanted = speed;
    // A speed of sqrt(2 * a * d) can be braked to zero over d: an acceleration of 8 with 1 left
    // allows 4. The floor of 0.01 keeps the limit above zero when acceleration is 0.
    if (auto_braking) {
        // Slow down so as to stop at the stopping distance.
        wanted = std::min(wanted, std::sqrt(2 * std::max(acceleration, 0.01f) * slack));
    }
    float current = math::move_towards(glm::length(s.velocity), wanted, std::max(acceleration, 0.0f) * dt);
    // The shortest of the three wins, so a step does not pass the next corner. At speed 4 and dt
    // 0.1 the step is 0.4, but a corner 0.25 away cuts it to 0.25.
    float travel = std::min({current * dt, slack, to_next_length});
    vec3 goal = pos + dir * travel;
    // The corridor keeps the move on the mesh and may stop short of goal, so the position is read
    // back from it.
    s.corridor.movePosition(&goal.x, &s.mesh->query(), &s.mesh->filter());
    vec3 moved(s.corridor.getPos()[0], s.corridor.getPos()[1], s.corridor.getPos()[2]);
    s.velocity = dir * current;
    // Must match what the transform receives, or the next call would take this move for one made
    // by other code.
    s.written = moved + vec3(0, base_offset, 0);
    transform().set_position(s.written);

    // Turn toward the motion at the turning speed; +Z is forward, yaw turns right.
    float target_yaw = glm::degrees(std::atan2(dir.x, dir.z));
    float yaw = transform().euler_angles().y;
    float delta = math::wrap_degrees(target_yaw - yaw + 180.0f) - 180.0f;
    float max_turn = std::max(angular_speed, 0.0f) * dt;
    // At an angular speed of 120 and dt 0.1, the turn is at most 12 degrees either way.
    yaw += std::clamp(delta, -max_turn, max_turn);
    // Pitch and roll are set to zero, so the agent stays upright.
    transform().set_rotation(math::from_euler(vec3(0, yaw, 0)));
    update_remaining();
}

ERRAND_REGISTER_COMPONENT(NavMeshAgent)
