#include "game/enemy/MovementDetector.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/interaction/Labels.h"

ERRAND_REGISTER_COMPONENT(MovementDetector)

namespace {

// Below this squared step the creature counts as standing.
constexpr float kMinSquaredStep = 9.99999944e-11f;

}  // namespace

void MovementDetector::on_start() {
    lastPosition = transform().position();
}

void MovementDetector::on_frame() {
    const vec3 position = transform().position();
    const vec3 step = position - lastPosition;
    isMoving = glm::dot(step, step) >= kMinSquaredStep;
    lastPosition = position;

    // Last frame's value: the gargle starts on the second frame and stops one
    // frame into a catch.
    interaction::set_active(EnemyGargleSFX.get(), CanGargle);

    const bool caught = AIcontroll && AIcontroll->PlayerHasbeenCaught;
    if (!caught) {
        Log::debug(isMoving ? "Enemy is moving" : "Enemy is not moving");
        if (EnemyCharacteranimator) {
            EnemyCharacteranimator->set_bool("IsMoving", isMoving);
        }
        interaction::set_active(EnemyFootstepPlayer.get(), isMoving);
    }
    if (EnemyCharacteranimator) {
        EnemyCharacteranimator->set_bool("IsCaught", caught);
    }
    CanGargle = !caught;
    if (caught && catchmanag) {
        catchmanag->ExtraReset();
    }
}
