/*
 * While CanMove is set, adds MoveSpeed times the frame time to x, so speed does not depend on
 * frame rate.
 */
#include "game/enemy/RoadForward.h"

ERRAND_REGISTER_COMPONENT(RoadForward)

void RoadForward::on_frame() {
    if (CanMove) {
        transform().set_position(transform().position() + vec3(MoveSpeed * time().delta, 0, 0));
    }
}
