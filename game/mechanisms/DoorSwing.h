#pragma once

class Transform;

// The axis a door or lever turns about. Its world rotation is set from the
// angle alone, so it stands true whatever its parent does.
enum class SwingAxis { X, Y, Z };

// How a swing ends. Most doors land exactly on the target and stop; a few heavy
// ones stop within one step of it and keep their rotating flag set.
enum class SwingEnd { Land, StopShort };

// The door swing every hinge door and lever shares: an angle stepped toward an
// open or closed target at a speed in degrees per second. It works on its
// owner's own fields (each owner names them its own way, and a component may
// own several swings), so it is made on the spot from references to them.
struct DoorSwing {
    float& speed;
    float& target;
    float& current;
    const float& open;
    const float& closed;
    bool& rotating;
    SwingAxis axis = SwingAxis::Y;
    SwingEnd end = SwingEnd::Land;

    // When the owner first runs: aim at where it stands, so nothing moves.
    void begin() const { target = current; }
    // One frame of the swing; does nothing unless a swing is under way.
    void frame(Transform& transform, float dt) const;
    // Sets the owner's world rotation from the current angle.
    void apply(Transform& transform) const;

    enum class Toward { None, Open, Closed };
    // Reverses the aim: a call during a swing sends it straight back. The tests
    // are exact, so a target that is neither angle leaves the door where it is.
    Toward toggle() const;
    // Starts an opening swing only when aimed closed; false otherwise.
    bool open_if_closed() const;
    // Starts a swing toward open whatever the aim was.
    void aim_open() const;
};
