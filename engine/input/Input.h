#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe.hpp>

#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/input/Touch.h"
#include "engine/input/VirtualPad.h"

union SDL_Event;

// The keys the bindings, the game and the script know.
enum class Key { W, A, S, D, Up, Down, Left, Right, E, Q, Escape, Space, Return, Tab, F3, J, Count };

// What the player last played with: the touch screen, or keyboard, mouse and
// gamepad. The UI shows the on-screen controls only for touch.
BOOST_DEFINE_ENUM_CLASS(InputDevice, Touch, Desktop)

// Names of keys and buttons are read in any case.
bool same_word(std::string_view a, std::string_view b);
// A key by its name as written here ("E", "Escape", "Space"), in any case.
std::optional<Key> key_from_name(std::string_view name);
const char* to_string(Key key);
// Every key's name, for messages: "W, A, S, ...".
std::string key_names();

// What keys, pad buttons and the captured mouse hold. The engine knows no
// action by name but the UI's own (UiSystem::kSubmit, ...) and the debug
// overlay's; the game's content names the rest (content/input/bindings.json,
// read by read_input_bindings).
struct InputBindings {
    struct Action {
        std::string name;
        std::vector<Key> keys;
        // Keys that hold it only with shift down (Shift+Tab). A key bound this
        // way answers with shift down with these actions alone.
        std::vector<Key> shift_keys;
        std::vector<PadButton> pad;
        // The left button while the mouse is captured for looking.
        bool mouse = false;
        // The UI clicks the active button of an object of this name on a press.
        std::string clicks;
        // A press that clicks nothing lets the captured mouse go.
        bool frees_mouse = false;
    };
    // In the order the UI clicks their buttons when several go down at once.
    std::vector<Action> actions;
    // The keys that push the walking axes, by direction.
    enum Direction { kUp, kDown, kLeft, kRight, kDirections };
    std::array<std::vector<Key>, kDirections> walk;
};

// Touches, keys and named buttons for one frame. Devices (SDL events), the
// desktop bindings and the script driver all feed the same queues, and the
// frame's touch list is built from them at the start of each frame, so a
// scripted finger is indistinguishable from a real one.
class Input : public System {
public:
    Input(int screen_width, int screen_height);
    ~Input() override;

    // The frame's touch list, in the order the fingers went down.
    int touch_count() const { return int(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(size_t(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* find_touch(int finger_id) const;

    int screen_width() const { return screen_width_; }
    int screen_height() const { return screen_height_; }
    void set_screen_size(int width, int height);

    bool get_key(Key key) const { return keys_[size_t(key)].held; }
    bool get_key_down(Key key) const { return keys_[size_t(key)].down; }
    // A named button is held while any source holds it; "down" is true in the
    // one frame it was pressed, even when press and release fell between frames.
    bool get_button(std::string_view name) const;
    bool get_button_down(std::string_view name) const;
    bool get_button_up(std::string_view name) const;

    // Replaces what every key, pad button and the captured mouse hold.
    void set_bindings(InputBindings bindings);
    const InputBindings& bindings() const { return bindings_; }

    // The walking axes from keys, gamepad or script, each in -1..1 (the
    // on-screen joystick reads them when no finger is on it).
    vec2 joystick_axes() const { return axes_; }

    // Injection for the script driver and tests; applied at the next frame start.
    // Positions are pixels, origin bottom-left. Returns the new finger's id.
    int begin_touch(vec2 position, TouchSource source = TouchSource::Script);
    void move_touch(int finger_id, vec2 position);
    void end_touch(int finger_id, bool cancelled = false);
    // Held until changed; (0, 0) lets go.
    void hold_joystick(vec2 axes) { script_axes_ = axes; }
    // Down for the coming frame, released in the one after.
    void press_button(std::string_view name);
    void hold_button(std::string_view name, bool held);
    void hold_key(Key key, bool held);
    // The button reads as released until every source lets go of it: the UI
    // takes Space or E for a menu, and the game must not jump or act on it too.
    void swallow(std::string_view name);
    // Swallows every action held now but those named.
    void swallow_all_but(std::initializer_list<std::string_view> kept);

    // The UI marks the touches it took (a press on a button or a slider), so a
    // mouse click on a widget never captures the mouse.
    void claim_touch(int finger_id);
    bool touch_claimed(int finger_id) const;

    // Devices: feed every SDL event here (the window's event handler).
    void handle_event(const SDL_Event& event);
    // A key going down or up, as a keyboard event brings it (key repeats left
    // out): the key itself and the actions bound to it (with shift down, its
    // Shift+ bindings if it has any). The script's `press` uses it.
    void key_event(Key key, bool down, bool shift = false);
    // Presses by the player since start: keys, mouse buttons, touches on the
    // screen and pad buttons going down (a script's press and pad commands too,
    // as they take the devices' paths; its taps and drags do not count).
    size_t player_presses() const { return player_presses_; }
    // Opens game controllers; call once SDL's video is up.
    void enable_devices();
    // A game controller is open. The newest one connected is the one played with.
    bool pad_connected() const;
    // True in the one frame after the pad played with was disconnected.
    bool pad_disconnected() const { return pad_lost_; }
    // A stick deflected less than this (0..1 of its travel) reads as at rest;
    // beyond it the reading grows from 0, so there is no jump at the edge.
    void set_stick_dead_zone(float dead_zone);
    float stick_dead_zone() const { return dead_zone_; }
    // The pad made inside the process for the script and tests, plugged in on
    // first use.
    VirtualPad& virtual_pad() { return *virtual_pad_; }
    // On by default; off leaves only touches, the mouse touch and the script.
    void set_desktop_bindings(bool enabled) { desktop_bindings_ = enabled; }
    bool mouse_captured() const { return mouse_captured_; }
    // The mouse is captured for looking only while the scene has something to
    // walk with and no panel needs the pointer (the UI decides each frame). A
    // capture taken away that way comes back by itself once it is allowed again;
    // release_look() (Esc with nothing to close, the window losing focus) lets
    // go until the next click into the game.
    void set_look_capture_allowed(bool allowed);
    void set_mouse_captured(bool captured);
    void release_look();

    // The mouse pointer in pixels (origin bottom-left), while it is free and over
    // the window; moved() is true in frames it moved.
    bool pointer(vec2& position) const;
    bool pointer_moved() const { return pointer_moved_; }

    InputDevice device() const { return device_; }
    void set_device(InputDevice device) { device_ = device; }

    void frame_begin(World& world) override;

private:
    enum class EventKind { Down, Move, Up, Cancel };
    struct PendingEvent {
        EventKind kind = EventKind::Down;
        int finger_id = -1;
        vec2 position{0.0f};
        TouchSource source = TouchSource::Screen;
    };
    struct KeyState {
        bool held = false;
        bool pressed = false;  // since the last frame start
        bool down = false;     // this frame
    };
    // Held bits, one per source, so a key and a pad button can hold one name.
    enum HoldBit : uint8_t { kHoldKey = 1, kHoldMouse = 2, kHoldPad = 4, kHoldScript = 8 };
    struct ButtonState {
        uint8_t held = 0;         // sources holding it now
        bool pressed = false;     // since the last frame start (a script tap too)
        bool frame_held = false;  // this frame's answer
        bool down = false;
        bool up = false;
        bool swallowed = false;  // reads released until held drops to 0
    };
    struct Pad;

    int allocate_finger();
    void free_finger(int finger_id);
    void queue(EventKind kind, int finger_id, vec2 position, TouchSource source);
    void set_button_bit(std::string_view name, uint8_t bit, bool held);
    void release_all_held();
    void update_look_finger(float dt);
    // The parts of frame_begin, in its order.
    void apply_touch_events();
    void latch_keys_and_buttons();
    void update_axes();
    // The parts of handle_event, by the kind of event.
    void finger_event(const SDL_Event& e);
    void mouse_button_event(const SDL_Event& e);
    void mouse_motion_event(const SDL_Event& e);
    void pad_removed(const SDL_Event& e);
    void window_event(const SDL_Event& e);
    void pump_pad_events();
    void open_pad(int device_index);
    void close_pad();
    void set_pad_axis(int axis, int16_t value);
    void set_pad_button(int button, bool down);
    vec2 keyboard_axes() const;
    vec2 from_window(int x, int y) const;

    int screen_width_;
    int screen_height_;
    std::vector<Touch> touches_;
    std::vector<PendingEvent> pending_;
    std::vector<bool> finger_used_;
    std::vector<int> claimed_;
    std::map<int64_t, int> sdl_fingers_;  // SDL touch and finger ids to ours
    int mouse_finger_ = -1;
    int capture_finger_ = -1;  // the mouse touch whose release may capture

    InputBindings bindings_;
    // The bindings by source: what each key holds (with shift down too), what
    // each pad button holds, what the captured mouse's click holds.
    using Names = std::vector<std::string>;
    std::array<Names, size_t(Key::Count)> key_actions_;
    std::array<Names, size_t(Key::Count)> shift_key_actions_;
    std::array<Names, size_t(PadButton::Count)> pad_actions_;
    Names mouse_actions_;

    std::array<KeyState, size_t(Key::Count)> keys_{};
    std::map<std::string, ButtonState, std::less<>> buttons_;
    vec2 axes_{0.0f};
    vec2 script_axes_{0.0f};

    bool desktop_bindings_ = true;
    bool look_capture_allowed_ = false;
    bool mouse_captured_ = false;
    bool capture_wanted_ = false;
    bool has_pointer_ = false;
    bool pointer_moved_ = false;
    bool pointer_moved_pending_ = false;
    vec2 pointer_{0.0f};
    InputDevice device_ = InputDevice::Touch;
    int look_finger_ = -1;
    vec2 look_position_{0.0f};
    vec2 look_motion_{0.0f};
    std::unique_ptr<VirtualPad> virtual_pad_;
    std::unique_ptr<Pad> pad_;
    float dead_zone_ = 0.15f;
    bool pad_lost_ = false;
    size_t player_presses_ = 0;
    bool pad_lost_pending_ = false;
};
