/*
 * Queues a delayed call by method name, so the string in on_start must match the method that
 * activates the objects.
 */
#include "game/basement/LoadEnemy.h"

#include "engine/core/Reflection.h"
#include "game/interaction/Labels.h"

ERRAND_REGISTER_COMPONENT(LoadEnemy)

void LoadEnemy::on_start() {
    call_later("LoadEnemye", 5.0f);
}

void LoadEnemy::LoadEnemye() {
    interaction::set_active(enem.get(), true);
    interaction::set_active(enem2.get(), true);
    interaction::set_active(enem3.get(), true);
}
