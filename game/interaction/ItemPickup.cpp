/*
 * Fills rb from the item's own object at creation, unless already set.
 */
#include "game/interaction/ItemPickup.h"

#include "engine/core/Reflection.h"

Rigidbody* ItemPickup::Rb() const {
    return rb.get();
}

void ItemPickup::on_created() {
    if (!rb) {
        rb = get_component<Rigidbody>();
    }
}

ERRAND_REGISTER_COMPONENT(ItemPickup)
