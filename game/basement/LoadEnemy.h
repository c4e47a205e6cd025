#pragma once
#include "engine/core/Component.h"

// Switches the creature's three objects on five seconds into the level.
class LoadEnemy : public Component {
public:
    // Expected to start inactive.
    Ref<GameObject> enem;
    Ref<GameObject> enem2;
    Ref<GameObject> enem3;

    void LoadEnemye();

protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(LoadEnemy, (Component), (enem, enem2, enem3, LoadEnemye))
