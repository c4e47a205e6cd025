/*
 * Passes on the loading permission; it must arrive before the AsLoader's on_start, which reads it
 * once.
 */
#include "game/flow/ActivateScene.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(ActivateScene)

void ActivateScene::on_frame() {
    if (LoadBasementSceneNow && asload) {
        asload->LoadSelectedScene = true;
    }
}
