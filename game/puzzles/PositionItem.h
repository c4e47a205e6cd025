#pragma once
#include "engine/core/Component.h"

// Puts its object at a fixed local position, when built and again when it first runs.
class PositionItem : public Component {
public:
    vec3 MoveToPosition{0.0f};

protected:
    void on_created() override;
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(PositionItem, (Component), (MoveToPosition))
