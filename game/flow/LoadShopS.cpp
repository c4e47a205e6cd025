/*
 * Only registers the component; the behaviour is inherited unchanged from ActivateScene.
 */
#include "game/flow/LoadShopS.h"

#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(LoadShopS)
