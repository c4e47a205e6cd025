#include "game/player/FootStepDetection.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Joystick.h"

namespace {

// Deflections must pass this on an axis to count as walking; exactly 0.1 does not.
constexpr float kWalkThreshold = 0.1f;

bool beyond_threshold(float axis) {
    return axis > kWalkThreshold || axis < -kWalkThreshold;
}

// Logs only the switch, not every frame, so a walk's log shows the surfaces in turn.
void set_player_active(const Ref<GameObject>& player, bool active) {
    if (player && player->active_self() != active) {
        player->set_active(active);
        Log::debug(std::string(active ? "footstep player on: " : "footstep player off: ") + player->name());
    }
}

}  // namespace

void FootStepDetection::on_frame() {
    const Input* input = world().system<Input>();
    const bool w_held = input && input->get_key(Key::W);
    if (w_held) {
        IsWalking = true;
    } else if (!IsWalking) {
        // Stopped since the last frame: the players go quiet from this frame on.
        IsGrass = false;
        IsConcrete = false;
        IsDirt = false;
    }
    const float h = Jstick ? Jstick->horizontal : 0.0f;
    const float v = Jstick ? Jstick->vertical : 0.0f;
    if (beyond_threshold(h) || beyond_threshold(v)) {
        IsWalking = true;
    }
    // The rest test: no axis past the threshold and W not held, so a released
    // joystick clears walking in the same frame it lets go.
    if (!w_held && !beyond_threshold(h) && !beyond_threshold(v)) {
        IsWalking = false;
    }
    set_player_active(GrassPlayer, IsGrass);
    set_player_active(ConcretePlayer, IsConcrete);
    set_player_active(DirtPlayer, IsDirt);
}

void FootStepDetection::on_after_frame() {
    PhysicsWorld* physics = world().system<PhysicsWorld>();
    if (!physics) {
        return;
    }
    auto hit = physics->raycast(transform().position(), transform().forward(), Distance);
    if (!hit) {
        IsGrass = false;
        IsConcrete = false;
        IsDirt = false;
        return;
    }
    const GameObject& ground = hit->collider->game_object();
    // A surface only turns on while walking; the others go off regardless.
    // Any other tag leaves all three as they were.
    if (ground.compare_tag("Grass")) {
        IsGrass = IsWalking ? true : IsGrass;
        IsConcrete = false;
        IsDirt = false;
    } else if (ground.compare_tag("Concrete")) {
        IsGrass = false;
        IsConcrete = IsWalking ? true : IsConcrete;
        IsDirt = false;
    } else if (ground.compare_tag("Dirt")) {
        IsGrass = false;
        IsConcrete = false;
        IsDirt = IsWalking ? true : IsDirt;
    }
}

ERRAND_REGISTER_COMPONENT(FootStepDetection)
