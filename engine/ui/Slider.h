#pragma once
#include <functional>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/ui/UiWidget.h"

// A horizontal slider: a track, its filled part and a round handle, drawn in
// the element's rect. Dragging a finger that began on it sets the value from
// the finger's x. Values outside min..max are pulled back in.
class Slider : public UiWidget {
public:
    float min_value = 0;
    float max_value = 1;
    float value = 0;
    bool whole_numbers = false;
    bool interactable = true;
    std::vector<MethodBinding> on_value_changed;
    Color background_color{0.2f, 0.2f, 0.2f, 0.8f};
    Color fill_color{0.85f, 0.85f, 0.85f, 1};
    Color handle_color{1, 1, 1, 1};

    // Clamps, rounds when whole_numbers, and tells the listeners if it changed.
    void set_value(float v);
    void add_listener(std::function<void(float)> handler);
    void remove_all_listeners();
    // The value clamped to the range (what is drawn), and its fraction 0..1.
    float clamped_value() const;
    float normalized_value() const;

    void pointer_down(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) override;
    void pointer_move(int finger_id, vec2 position, vec2 rect_min, vec2 rect_max) override;
    void pointer_up(int finger_id, bool inside, bool cancelled) override;

private:
    void set_from_x(float x, vec2 rect_min, vec2 rect_max);

    std::vector<std::function<void(float)>> listeners_;
    int finger_ = -1;
};
BOOST_DESCRIBE_STRUCT(Slider, (UiWidget),
                      (min_value, max_value, value, whole_numbers, interactable, on_value_changed, background_color,
                       fill_color, handle_color))
