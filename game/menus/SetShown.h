#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// Shows or hides a screen or panel the scene data may have left unset.
inline void set_shown(const Ref<GameObject>& object, bool shown) {
    if (object) {
        object->set_active(shown);
    }
}
