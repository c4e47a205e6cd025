#pragma once
#include <string>

#include "engine/core/Component.h"

// Something the player can read but not take (its tag is "StaticItem").
class StaticItem : public Component {
public:
    std::string StaticItemName;
};
BOOST_DESCRIBE_STRUCT(StaticItem, (Component), (StaticItemName))
