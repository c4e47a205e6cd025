#pragma once
#include "game/flow/ActivateScene.h"

// The same relay as ActivateScene, under the name the store's scenes use.
class LoadShopS : public ActivateScene {};
BOOST_DESCRIBE_STRUCT(LoadShopS, (ActivateScene), ())
