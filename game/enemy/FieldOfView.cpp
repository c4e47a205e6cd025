/*
 * Runs two independent jobs: a repeating scan started once in on_start, and a cone drawn each
 * frame when debug lines are available. The scan reads the public settings afresh on each pass, so
 * changes apply from the next one.
 */
#include "game/enemy/FieldOfView.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/enemy/ViewCheck.h"

ERRAND_REGISTER_COMPONENT(FieldOfView)

void FieldOfView::on_start() {
    start_sequence(FindTargets());
}

Sequence FieldOfView::FindTargets() {
    for (;;) {
        // Waiting first also covers the continue below: without physics the loop still yields
        // instead of spinning forever.
        co_await seconds(0.2f);
        auto* physics = world().system<PhysicsWorld>();
        if (!physics) {
            continue;
        }
        world().find_all_with_tag(targetTag, targets_);
        for (GameObject* target : targets_) {
            if (view_check::sees(*physics, transform(), target->transform().position(), viewAngle, obstacleMask)) {
                // Logged by pieces: a joined string would allocate on every sighting.
                char line[160];
                // Cuts long names to fit: 160 bytes less the 17-character prefix and the
                // terminator leave 142 for the name.
                std::snprintf(line, sizeof line, "Target detected: %s", target->name().c_str());
                Log::debug(line);
            }
        }
    }
}

vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    return view_check::dir_from_angle(transform(), angleInDegrees, angleIsGlobal);
}

void FieldOfView::on_frame() {
    if (DebugLines* lines = view_check::drawing(*this)) {
        view_check::draw_cone(*lines, transform(), viewRadius, viewRadius, viewAngle);
    }
}
