/*
 * Turns each stage button into a scene load through the shared load_stage. The buttons have a
 * method each, without arguments, and check no unlock state here.
 */
#include "game/menus/StageButtonManager.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/SceneNames.h"

ERRAND_REGISTER_COMPONENT(StageButtonManager)

void StageButtonManager::load_stage(int stage) {
    if (auto* scenes = world().system<SceneManager>()) {
        // Stages count from 1 and the array from 0, so stage 3 loads kStages[2]. The stage must
        // lie within the array; the callers below pass 1 to 5.
        scenes->load(scene_names::kStages[size_t(stage - 1)]);
    }
}

void StageButtonManager::LoadScene1() {
    load_stage(1);
}
void StageButtonManager::LoadScene2() {
    load_stage(2);
}
void StageButtonManager::LoadScene3() {
    load_stage(3);
}
void StageButtonManager::LoadScene4() {
    load_stage(4);
}
void StageButtonManager::LoadScene5() {
    load_stage(5);
}
