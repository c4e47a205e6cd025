#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/physics/Rigidbody.h"

// Marks an object the player can carry (its tag is "PickupAble"). Its identity
// is the object's name; ItemName is only what the look-at text shows.
class ItemPickup : public Component {
public:
    std::string ItemName;
    // The rigid body of the same object, made kinematic while carried.
    Ref<Rigidbody> rb;

    Rigidbody* Rb() const;

protected:
    void on_created() override;
};
BOOST_DESCRIBE_STRUCT(ItemPickup, (Component), (ItemName, rb))
ERRAND_FOUND_AT_START(ItemPickup, rb)
