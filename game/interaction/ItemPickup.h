#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

// Marks an object the player can carry (its tag is "PickupAble"). Its identity
// is the object's name; ItemName is only what the look-at text shows.
//
// It also keeps the item in play: an item that falls below the level, or comes
// to rest where no walkable place reaches it (behind a wall, outside the
// building), goes back to its last resting place that a player could reach,
// with one line "item returned: NAME". Drops, throws, the drop of a catch and
// pushes all end the same way.
class ItemPickup : public Component {
public:
    std::string ItemName;
    // The rigid body of the same object, made kinematic while carried.
    Ref<Rigidbody> rb;
    // The least size, in metres on each side, of what the interaction ray takes
    // the item by: a smaller body gets a ray-only box this large round it, so a
    // key is taken from the ray's whole length without sitting under the
    // crosshair to the centimetre. 0 (as by default) leaves it its body alone:
    // a volume would reach through a closed lid or a shelf's back.
    float ReachSize = 0;

    Rigidbody* Rb() const;

    // The hands took it: its reach volume goes with its body.
    void taken();
    // The hands let go of it: where it comes to rest is checked.
    void released();
    // Whether a player could reach an item lying at point: a walkable place from
    // whose eye height the interaction ray gets to it with nothing solid between.
    bool reachable(vec3 point) const;
    // The walkable places (floor points) from which a player could take it,
    // lying at point, by the same rule: the nearest walkable place first, then
    // rings round it; at most `most` of them.
    std::vector<vec3> reach_stands(vec3 point, size_t most) const;

protected:
    void on_created() override;
    void on_start() override;
    void on_frame() override;

private:
    void add_reach_volume();
    Ref<Collider> reach_;

    void return_to_rest();
    // The height below which an item has fallen out of the level.
    float floor_height() const;

    bool has_rest_ = false;
    vec3 rest_position_{0.0f};
    quat rest_rotation_{1, 0, 0, 0};
    // Moved by the simulation (a throw, a fall, a push) since its last good rest.
    bool disturbed_ = false;
    // How long it has been still, and whether this stillness was looked at.
    float still_ = 0;
    bool still_checked_ = false;
};
BOOST_DESCRIBE_STRUCT(ItemPickup, (Component), (ItemName, rb, ReachSize))
ERRAND_FOUND_AT_START(ItemPickup, rb)
