/*
 * Turns SDL events and scripted input into one state per frame: a touch list, held and edge flags
 * for keys and named buttons, walk axes and a look drag. Between frames, events set held bits and
 * pressed flags, add up mouse motion and queue touch events in pending_. frame_begin then drops
 * ended touches, reads the pad, moves the look finger, applies the queue, latches the buttons and
 * picks the axes, in that order. The mouse and the right stick become touches too, so readers of
 * the touch list need no case of their own for them. Positions are pixels with the origin at the
 * bottom left, so y is flipped as it comes in from SDL.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

// Pixels per second the right stick drags the view at full deflection.
constexpr float kPadLookSpeed = 900.0f;
// The look drag starts again from its first point once it has wandered this
// far, so float positions never grow coarse enough to round off small moves.
constexpr float kLookDragReach = 100000.0f;
// Events of joysticks and game controllers: SDL numbers them in one block.
constexpr Uint32 kFirstPadEvent = SDL_JOYAXISMOTION;
// SDL takes both ends of an event range as inclusive, so the range stops one short of the finger
// events.
constexpr Uint32 kLastPadEvent = SDL_FINGERDOWN - 1;

// Folds two ids into one map key, so finger 5 on touch device 2 (2000011) is not mixed up with
// finger 5 on device 1 (1000008).
int64_t sdl_finger_key(int64_t touch_id, int64_t finger_id) {
    return touch_id * 1000003 + finger_id;
}

// Shortens only vectors longer than 1, so a slight push keeps its size and zero is never divided
// by.
vec2 clamp_to_unit_circle(vec2 v) {
    float len = glm::length(v);
    return len > 1.0f ? v / len : v;
}

// Sticks rarely rest at 0: inside the dead zone a stick reads still, and from
// its edge the reading grows from 0 to 1 so a slight push moves slightly.
vec2 pad_stick(vec2 v, float dead_zone) {
    float len = glm::length(v);
    // The test for 0 matters when the dead zone is 0 or less: a resting stick would otherwise
    // divide 0 by 0 below.
    if (len <= dead_zone || len == 0.0f) {
        return vec2(0.0f);
    }
    // Keeps the direction and rescales the length. With a dead zone of 0.15, a deflection of 0.575
    // reads (0.575 - 0.15) / 0.85 = 0.5. The min cuts diagonal pushes, whose raw length can pass
    // 1.
    return v / len * std::min(1.0f, (len - dead_zone) / (1.0f - dead_zone));
}

}  // namespace

const char* to_string(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Cancelled:
            return "Cancelled";
    }
    return "?";
}

// The open controller and its raw stick readings, y up, before the dead zone is applied. An
// instance of -1 means no pad is open.
struct Input::Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
    vec2 left{0.0f};
    vec2 right{0.0f};
};

// The Pad made here lives as long as the input, so pad_ is used without a null check; whether a
// controller is open is told by pad_->controller.
Input::Input(int screen_width, int screen_height)
    : screen_width_(screen_width),
      screen_height_(screen_height),
      virtual_pad_(std::make_unique<VirtualPad>()),
      pad_(std::make_unique<Pad>()) {}

Input::~Input() {
    if (pad_->controller) {
        SDL_GameControllerClose(pad_->controller);
    }
    virtual_pad_->disconnect();
    // What the pad said last is for this input alone, not for the next one made.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        // The update lets SDL queue what the devices still have to report; the flush after it then
        // drops those events together with the older ones. The other way round, the late ones
        // would stay in the queue.
        SDL_JoystickUpdate();
        SDL_FlushEvents(kFirstPadEvent, kLastPadEvent);
    }
}

bool Input::pad_connected() const {
    return pad_->controller != nullptr;
}

// The upper limit of 0.9 also keeps the divisor 1 - dead_zone in pad_stick at 0.1 or more. NaN and
// infinity fall back to 0.15.
void Input::set_stick_dead_zone(float dead_zone) {
    // A full dead zone would leave no travel at all.
    dead_zone_ = std::isfinite(dead_zone) ? std::clamp(dead_zone, 0.0f, 0.9f) : 0.15f;
}

// Resetting Pad brings both sticks to rest, and dropping the pad's bit lets go of buttons whose
// release event will not come. A button that a key or the script also holds stays held.
void Input::close_pad() {
    if (!pad_->controller) {
        return;
    }
    SDL_GameControllerClose(pad_->controller);
    *pad_ = Pad{};
    // Releasing a name already in the map adds no entry, so the map keeps its shape while the loop
    // runs.
    for (auto& [name, b] : buttons_) {
        set_button_bit(name, kHoldPad, false);
    }
}

void Input::pump_pad_events() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        return;
    }
    // With a window the pad's events also come through its event loop; without
    // one (headless, the script's pad) nothing else would read the devices.
    SDL_JoystickUpdate();
    std::array<SDL_Event, 32> events{};
    int n = 0;
    // Takes the events out in batches of up to 32 until none are left: 70 waiting events come as
    // 32, 32 and 6. A negative result, SDL's error, ends the loop too.
    while ((n = SDL_PeepEvents(events.data(), int(events.size()), SDL_GETEVENT, kFirstPadEvent, kLastPadEvent)) > 0) {
        for (int i = 0; i < n; ++i) {
            handle_event(events[size_t(i)]);
        }
    }
}

// The pointer leads into the touch list, so it must not be kept past the next frame_begin, which
// erases from and adds to that list.
const Touch* Input::find_touch(int finger_id) const {
    for (const Touch& t : touches_) {
        if (t.finger_id == finger_id) {
            return &t;
        }
    }
    return nullptr;
}

// At least 1 by 1, so a window reported with no size never leaves a zero or negative screen.
void Input::set_screen_size(int width, int height) {
    screen_width_ = std::max(1, width);
    screen_height_ = std::max(1, height);
}

// Gives the answer latched at the frame's start, not the live held bits, so it changes within a
// frame only through swallow. An unknown name reads as released and is not added.
bool Input::get_button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.frame_held;
}

bool Input::get_button_down(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool Input::get_button_up(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

// With ids 0 and 2 taken this returns 1; with all taken the list grows by one. An id stays taken
// until frame_begin has removed its ended touch, so two touches in the list never share one.
int Input::allocate_finger() {
    // The lowest free id, as touch screens number their fingers.
    for (size_t i = 0; i < finger_used_.size(); ++i) {
        if (!finger_used_[i]) {
            finger_used_[i] = true;
            return int(i);
        }
    }
    finger_used_.push_back(true);
    return int(finger_used_.size() - 1);
}

// The claim goes with the id; otherwise the next finger given this number would start out as taken
// by the UI.
void Input::free_finger(int finger_id) {
    if (finger_id >= 0 && size_t(finger_id) < finger_used_.size()) {
        finger_used_[size_t(finger_id)] = false;
    }
    std::erase(claimed_, finger_id);
}

void Input::queue(EventKind kind, int finger_id, vec2 position, TouchSource source) {
    pending_.push_back({kind, finger_id, position, source});
}

// The id is reserved at once although the touch appears at the next frame start, so the caller can
// already queue moves and an end for it. Mouse and look touches leave the device as it is, since
// they do not come from a touch screen.
int Input::begin_touch(vec2 position, TouchSource source) {
    if (source == TouchSource::Screen || source == TouchSource::Script) {
        device_ = InputDevice::Touch;
    }
    int id = allocate_finger();
    queue(EventKind::Down, id, position, source);
    return id;
}

void Input::move_touch(int finger_id, vec2 position) {
    queue(EventKind::Move, finger_id, position, {});
}

// An end carries no position: the touch ends where its last move put it. Callers that know the
// release point queue a move first.
void Input::end_touch(int finger_id, bool cancelled) {
    queue(cancelled ? EventKind::Cancel : EventKind::Up, finger_id, {}, {});
}

// Sets the press without a held bit, so latch_keys_and_buttons reports the button down for one
// frame and up in the next.
void Input::press_button(std::string_view name) {
    buttons_[std::string(name)].pressed = true;
}

void Input::hold_button(std::string_view name, bool held) {
    set_button_bit(name, kHoldScript, held);
}

void Input::hold_key(Key key, bool held) {
    KeyState& k = keys_[size_t(key)];
    // Only the change from up to down counts as a press. The flag outlives a release before the
    // frame starts, so get_key_down still sees a very short press.
    if (held && !k.held) {
        k.pressed = true;
    }
    k.held = held;
}

// Does nothing for a button no source holds. Clearing frame_held also means that the real release
// later on gives no "up".
void Input::swallow(std::string_view name) {
    auto it = buttons_.find(name);
    if (it != buttons_.end() && it->second.held != 0) {
        it->second.swallowed = true;
        it->second.frame_held = false;
        it->second.down = false;
    }
}

void Input::claim_touch(int finger_id) {
    if (!touch_claimed(finger_id)) {
        claimed_.push_back(finger_id);
    }
}

bool Input::touch_claimed(int finger_id) const {
    return std::find(claimed_.begin(), claimed_.end(), finger_id) != claimed_.end();
}

// Each source owns one bit, and a press is the step from no bits to some. If a key holds the
// button (1) and the pad joins in (4), the value is 5 with no second press; letting go of the key
// leaves 4, still held. Releasing an unknown name adds no entry.
void Input::set_button_bit(std::string_view name, uint8_t bit, bool held) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) {
        if (!held) {
            return;
        }
        it = buttons_.emplace(std::string(name), ButtonState{}).first;
    }
    ButtonState& b = it->second;
    uint8_t before = b.held;
    b.held = held ? uint8_t(b.held | bit) : uint8_t(b.held & ~bit);
    if (!before && b.held) {
        b.pressed = true;
    }
}

// Clears what the keyboard and mouse hold; bits of the pad and the script stay. Pressed flags are
// left alone, so a press made just before still shows in the next frame.
void Input::release_all_held() {
    for (auto& k : keys_) {
        k.held = false;
    }
    for (auto& [name, b] : buttons_) {
        if (b.held & (kHoldKey | kHoldMouse)) {
            b.held &= uint8_t(~(kHoldKey | kHoldMouse));
        }
    }
}

// Taking the permission away leaves capture_wanted_ set, and that is what brings the capture back
// when it is allowed again.
void Input::set_look_capture_allowed(bool allowed) {
    look_capture_allowed_ = allowed;
    if (!allowed && mouse_captured_) {
        set_mouse_captured(false);
    } else if (allowed && capture_wanted_ && !mouse_captured_ && desktop_bindings_) {
        set_mouse_captured(true);
    }
}

// Clearing the wish as well keeps set_look_capture_allowed from capturing the mouse again by
// itself.
void Input::release_look() {
    capture_wanted_ = false;
    set_mouse_captured(false);
}

// On false the caller's position is left untouched.
bool Input::pointer(vec2& position) const {
    if (!has_pointer_ || mouse_captured_) {
        return false;
    }
    position = pointer_;
    return true;
}

void Input::set_mouse_captured(bool captured) {
    if (captured == mouse_captured_) {
        return;
    }
    mouse_captured_ = captured;
    if (captured && mouse_finger_ >= 0) {
        // A press that closed a panel ends as a touch, not as a held one.
        end_touch(mouse_finger_);
        mouse_finger_ = -1;
    }
    // Without SDL's video, as in a headless run, only the state kept here changes.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
    }
    // Once the mouse is free, a button release goes down the touch path and no longer reaches
    // these actions, so they would stay held if not let go here.
    if (!captured) {
        for (const std::string& action : mouse_actions_) {
            set_button_bit(action, kHoldMouse, false);
        }
    }
}

void Input::enable_devices() {
    // A failure is only logged: pump_pad_events checks the same subsystem and then does nothing,
    // while the other devices go on working.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::warning(std::string("input: no game controller support: ") + SDL_GetError());
    }
    // A desktop starts without the on-screen controls; a touch shows them.
    if (SDL_GetNumTouchDevices() == 0) {
        device_ = InputDevice::Desktop;
    }
}

// Window y grows downwards: in a window 720 high, y = 700 becomes 20.
vec2 Input::from_window(int x, int y) const {
    return {float(x), float(screen_height_ - y)};
}

namespace {

// Scancodes name positions on the keyboard, not letters, so W, A, S and D keep their places on
// other layouts. Keys not listed give -1, which handle_event drops.
int key_of_scancode(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_W:
            return int(Key::W);
        case SDL_SCANCODE_A:
            return int(Key::A);
        case SDL_SCANCODE_S:
            return int(Key::S);
        case SDL_SCANCODE_D:
            return int(Key::D);
        case SDL_SCANCODE_UP:
            return int(Key::Up);
        case SDL_SCANCODE_DOWN:
            return int(Key::Down);
        case SDL_SCANCODE_LEFT:
            return int(Key::Left);
        case SDL_SCANCODE_RIGHT:
            return int(Key::Right);
        case SDL_SCANCODE_E:
            return int(Key::E);
        case SDL_SCANCODE_Q:
            return int(Key::Q);
        case SDL_SCANCODE_ESCAPE:
            return int(Key::Escape);
        case SDL_SCANCODE_SPACE:
            return int(Key::Space);
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return int(Key::Return);
        case SDL_SCANCODE_TAB:
            return int(Key::Tab);
        case SDL_SCANCODE_F3:
            return int(Key::F3);
        case SDL_SCANCODE_J:
            return int(Key::J);
        default:
            return -1;
    }
}

// Indexed by the value of Key, so the order must match the enum. A key added there without a name
// here leaves a null pointer at the end, which the functions below would read as text.
constexpr std::array<const char*, size_t(Key::Count)> kKeyNames{
    "W", "A", "S", "D", "Up", "Down", "Left", "Right", "E", "Q", "Escape", "Space", "Return", "Tab", "F3", "J"};

}  // namespace

// Comparing the sizes first lets std::equal run with the end of one side alone. The casts are
// needed because tolower is undefined for negative char values.
bool same_word(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<Key> key_from_name(std::string_view name) {
    for (size_t i = 0; i < kKeyNames.size(); ++i) {
        if (same_word(kKeyNames[i], name)) {
            return Key(i);
        }
    }
    return std::nullopt;
}

std::string key_names() {
    std::string out;
    for (size_t i = 0; i < kKeyNames.size(); ++i) {
        out += std::string(i ? ", " : "") + kKeyNames[i];
    }
    return out;
}

// Key::Count and values beyond it give "?".
const char* to_string(Key key) {
    return size_t(key) < kKeyNames.size() ? kKeyNames[size_t(key)] : "?";
}

void Input::open_pad(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) {
        Log::warning(std::string("input: cannot open game controller: ") + SDL_GetError());
        return;
    }
    // A device index shifts as devices come and go, while the instance id stays with the device
    // until it is unplugged; the removal event names the pad by it.
    SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (instance == pad_->instance) {
        // Already the one played with (SDL counts the second open).
        SDL_GameControllerClose(controller);
        return;
    }
    // Must come before the new pad is stored: it closes the old controller and lets go of the
    // buttons that one held.
    close_pad();
    pad_->controller = controller;
    pad_->instance = instance;
    const char* name = SDL_GameControllerName(controller);
    Log::info(std::string("input: game controller connected: ") + (name ? name : "?"));
    // What the pad already holds as it connects sends no event of its own.
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
        set_pad_axis(axis, SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(axis)));
    }
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        if (SDL_GameControllerGetButton(controller, SDL_GameControllerButton(button))) {
            set_pad_button(button, true);
        }
    }
}

// Full deflection, 32767, becomes 1, and 16384 about 0.5. SDL's stick y grows downwards, so it is
// negated to make up positive. Small drift within the dead zone does not switch the device.
void Input::set_pad_axis(int axis, int16_t value) {
    float v = float(value) / 32767.0f;
    if (std::abs(v) > dead_zone_) {
        device_ = InputDevice::Desktop;
    }
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            pad_->left.x = v;
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            pad_->left.y = -v;
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            pad_->right.x = v;
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            pad_->right.y = -v;
            break;
        default:
            break;
    }
}

// A button that has no PadButton still counts as a press by the player and switches the device,
// but holds no action.
void Input::set_pad_button(int button, bool down) {
    player_presses_ += down ? 1 : 0;
    device_ = InputDevice::Desktop;
    if (std::optional<PadButton> b = pad_button_from_sdl(button)) {
        for (const std::string& action : pad_actions_[size_t(*b)]) {
            set_button_bit(action, kHoldPad, down);
        }
    }
}

// The key's own state is kept even with the desktop bindings off, so get_key works either way;
// only the actions depend on the bindings.
void Input::key_event(Key key, bool down, bool shift) {
    player_presses_ += down ? 1 : 0;
    hold_key(key, down);
    if (!desktop_bindings_) {
        return;
    }
    device_ = InputDevice::Desktop;
    const Names& plain = key_actions_[size_t(key)];
    const Names& shifted = shift_key_actions_[size_t(key)];
    if (!down) {
        // Shift may have been let go first: release what the key holds either way.
        for (const Names* names : {&plain, &shifted}) {
            for (const std::string& action : *names) {
                set_button_bit(action, kHoldKey, false);
            }
        }
        return;
    }
    // With shift down, a key that has shift bindings holds those alone; one without them acts as
    // if shift were up.
    for (const std::string& action : shift && !shifted.empty() ? shifted : plain) {
        set_button_bit(action, kHoldKey, true);
    }
}

// Turns the list by action into tables by source, so an event finds its actions by index. The
// tables are emptied first, or the old bindings would stay beside the new ones.
void Input::set_bindings(InputBindings bindings) {
    bindings_ = std::move(bindings);
    for (auto* table : {&key_actions_, &shift_key_actions_}) {
        for (Names& names : *table) {
            names.clear();
        }
    }
    for (Names& names : pad_actions_) {
        names.clear();
    }
    mouse_actions_.clear();
    for (const InputBindings::Action& a : bindings_.actions) {
        for (Key k : a.keys) {
            key_actions_[size_t(k)].push_back(a.name);
        }
        for (Key k : a.shift_keys) {
            shift_key_actions_[size_t(k)].push_back(a.name);
        }
        for (PadButton b : a.pad) {
            pad_actions_[size_t(b)].push_back(a.name);
        }
        if (a.mouse) {
            mouse_actions_.push_back(a.name);
        }
    }
}

// swallow changes flags but neither adds nor removes entries, so it can be called from inside this
// loop.
void Input::swallow_all_but(std::initializer_list<std::string_view> kept) {
    for (auto& [name, b] : buttons_) {
        if (std::find(kept.begin(), kept.end(), name) == kept.end()) {
            swallow(name);
        }
    }
}

void Input::finger_event(const SDL_Event& e) {
    // Touches SDL makes from the mouse: the mouse is its own touch already.
    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) {
        return;
    }
    int64_t key = sdl_finger_key(e.tfinger.touchId, e.tfinger.fingerId);
    // SDL gives finger positions as 0 to 1 from the top left. On a screen 720 high, y = 0.25
    // becomes 540 from the bottom.
    vec2 pos(e.tfinger.x * float(screen_width_), (1.0f - e.tfinger.y) * float(screen_height_));
    auto it = sdl_fingers_.find(key);
    if (e.type == SDL_FINGERDOWN) {
        ++player_presses_;
        // A second down for a finger already known starts no new touch, which would leave the
        // first one without an end.
        if (it == sdl_fingers_.end()) {
            sdl_fingers_[key] = begin_touch(pos, TouchSource::Screen);
        }
    } else if (it != sdl_fingers_.end()) {
        if (e.type == SDL_FINGERMOTION) {
            move_touch(it->second, pos);
        } else {
            // The end has no position of its own, so the lift point goes in as a move first.
            // Erasing the entry lets SDL use the same finger id for a new touch.
            move_touch(it->second, pos);
            end_touch(it->second);
            sdl_fingers_.erase(it);
        }
    }
}

void Input::mouse_button_event(const SDL_Event& e) {
    // Mouse events SDL makes from touches: the finger is already in the list.
    if (e.button.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    player_presses_ += down ? 1 : 0;
    // Other mouse buttons count as presses by the player but do nothing more.
    if (e.button.button != SDL_BUTTON_LEFT) {
        return;
    }
    device_ = InputDevice::Desktop;
    if (mouse_captured_) {
        for (const std::string& action : mouse_actions_) {
            set_button_bit(action, kHoldMouse, down);
        }
        return;
    }
    vec2 pos = from_window(e.button.x, e.button.y);
    // The checks on mouse_finger_ pair each down with one up: a release whose press went to a
    // captured mouse, or whose touch has already been ended by a capture, is ignored.
    if (down && mouse_finger_ < 0) {
        mouse_finger_ = begin_touch(pos, TouchSource::Mouse);
    } else if (!down && mouse_finger_ >= 0) {
        move_touch(mouse_finger_, pos);
        end_touch(mouse_finger_);
        // The capture is not decided yet: frame_begin does that when this touch leaves the list,
        // which gives the UI time to claim it.
        capture_finger_ = mouse_finger_;
        mouse_finger_ = -1;
    }
}

void Input::mouse_motion_event(const SDL_Event& e) {
    if (e.motion.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    device_ = InputDevice::Desktop;
    if (mouse_captured_) {
        // Several motions can arrive in one frame, so they add up here until update_look_finger
        // takes the sum.
        look_motion_ += vec2(float(e.motion.xrel), float(-e.motion.yrel));
        return;
    }
    pointer_ = from_window(e.motion.x, e.motion.y);
    has_pointer_ = true;
    pointer_moved_pending_ = true;
    if (mouse_finger_ >= 0) {
        move_touch(mouse_finger_, pointer_);
    }
}

// Removing a pad other than the one in use changes nothing. The loss is reported even when another
// pad takes over at once.
void Input::pad_removed(const SDL_Event& e) {
    if (pad_->controller && e.cdevice.which == pad_->instance) {
        close_pad();
        Log::info("input: game controller disconnected");
        pad_lost_pending_ = true;
        // Another pad still plugged in takes over.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // The index i is a device index, while the event carries an instance id, so the two
            // are compared through SDL. Skipping the removed pad avoids opening it again should it
            // still be listed.
            if (SDL_IsGameController(i) && SDL_JoystickGetDeviceInstanceID(i) != e.cdevice.which) {
                open_pad(i);
                break;
            }
        }
    }
}

void Input::window_event(const SDL_Event& e) {
    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        set_screen_size(e.window.data1, e.window.data2);
    } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys released while another window had focus never reach us.
        release_all_held();
        release_look();
    } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
        // The pointer counts as known again with the next free mouse motion.
        has_pointer_ = false;
    }
}

void Input::handle_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            finger_event(e);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouse_button_event(e);
            return;
        case SDL_MOUSEMOTION:
            mouse_motion_event(e);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A repeat is no new press: let through, it would raise player_presses_ again and
            // again while a key is held.
            if (e.key.repeat) {
                return;
            }
            int k = key_of_scancode(e.key.keysym.scancode);
            if (k < 0) {
                return;
            }
            key_event(Key(k), e.type == SDL_KEYDOWN, (e.key.keysym.mod & KMOD_SHIFT) != 0);
            return;
        }
        // Here SDL's which is a device index, as open_pad expects; on removal it is the instance
        // id.
        case SDL_CONTROLLERDEVICEADDED: {
            // The pad just plugged in is the one the player picked up.
            open_pad(e.cdevice.which);
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            pad_removed(e);
            return;
        case SDL_CONTROLLERAXISMOTION:
            set_pad_axis(e.caxis.axis, e.caxis.value);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            set_pad_button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        case SDL_WINDOWEVENT:
            window_event(e);
            return;
        default:
            return;
    }
}

// Opposite keys cancel out, and two keys for one direction count once. Up and right together give
// (1, 1), cut to about (0.71, 0.71), so walking diagonally is no faster.
vec2 Input::keyboard_axes() const {
    auto held = [&](InputBindings::Direction d) {
        const std::vector<Key>& keys = bindings_.walk[size_t(d)];
        return std::any_of(keys.begin(), keys.end(), [&](Key k) { return get_key(k); });
    };
    vec2 v(float(held(InputBindings::kRight)) - float(held(InputBindings::kLeft)),
           float(held(InputBindings::kUp)) - float(held(InputBindings::kDown)));
    return clamp_to_unit_circle(v);
}

// Turns mouse motion and the right stick into one drag by a finger of its own. Mouse motion is
// already a distance and is not scaled by time. A full push at 60 frames per second moves 900 / 60
// = 15 pixels a frame.
void Input::update_look_finger(float dt) {
    vec2 stick = pad_stick(pad_->right, dead_zone_);
    // The stick is a rate: pixels per second times this frame's time, so a held
    // stick turns as far in a second at any frame rate.
    vec2 motion = look_motion_ + stick * kPadLookSpeed * dt;
    look_motion_ = vec2(0.0f);
    bool wanted = desktop_bindings_ && (mouse_captured_ || stick != vec2(0.0f));
    const vec2 start(float(screen_width_) * 0.75f, float(screen_height_) * 0.5f);
    // The old finger's id is still taken, so the drag that starts again below gets another one.
    // The jump back to the start therefore never shows up as a move.
    if (wanted && look_finger_ >= 0 && glm::length(look_position_ - start) > kLookDragReach) {
        end_touch(look_finger_);
        look_finger_ = -1;
    }
    if (wanted && look_finger_ < 0) {
        // A look drag starts on the right half, where a finger would look. Its
        // first frame reports no move, so this frame's motion waits for the next.
        look_position_ = start;
        look_finger_ = begin_touch(look_position_, TouchSource::Look);
        look_motion_ = motion;
    } else if (wanted && motion != vec2(0.0f)) {
        look_position_ += motion;
        move_touch(look_finger_, look_position_);
    } else if (!wanted && look_finger_ >= 0) {
        end_touch(look_finger_);
        look_finger_ = -1;
    }
}

// The order matters: the pad is read before the look finger uses its stick, and the look finger
// queues its move before the queue is applied, so both count in this same frame.
void Input::frame_begin(World& world) {
    // Fingers that ended last frame leave the list now.
    std::erase_if(touches_, [&](const Touch& t) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled) {
            return false;
        }
        // A click into the game (not on a widget) captures the mouse for looking.
        if (t.finger_id == capture_finger_) {
            capture_finger_ = -1;
            // Asked before free_finger, which forgets the claim. Capturing from in here at most
            // queues an end for a mouse touch and leaves the list being erased from alone.
            if (desktop_bindings_ && look_capture_allowed_ && !touch_claimed(t.finger_id)) {
                capture_wanted_ = true;
                set_mouse_captured(true);
            }
        }
        free_finger(t.finger_id);
        return true;
    });
    pump_pad_events();
    // Copied after the pad events are read, so a loss found just now shows in this frame and is
    // gone in the next.
    pad_lost_ = pad_lost_pending_;
    pad_lost_pending_ = false;
    // Scaled time: a paused game does not turn under a held stick.
    update_look_finger(world.time().delta);
    pointer_moved_ = pointer_moved_pending_;
    pointer_moved_pending_ = false;

    apply_touch_events();
    latch_keys_and_buttons();
    update_axes();
}

// Last frame's queued touch events, applied in order: a finger that began
// this frame keeps its Began phase, and its end waits for the next frame.
void Input::apply_touch_events() {
    // previous and began_now run parallel to touches_: each touch added below must add one entry
    // to both, as the last loop uses one index for all three.
    std::vector<vec2> previous;
    previous.reserve(touches_.size());
    for (Touch& t : touches_) {
        previous.push_back(t.position);
        t.phase = TouchPhase::Stationary;
    }
    std::vector<PendingEvent> events;
    // Swapping leaves pending_ empty, so events put off below go in for the next frame without
    // being met again by this loop.
    events.swap(pending_);
    std::vector<int> deferred_fingers;
    std::vector<bool> began_now(touches_.size(), false);
    auto find = [&](int id) -> int {
        for (size_t i = 0; i < touches_.size(); ++i) {
            if (touches_[i].finger_id == id) {
                return int(i);
            }
        }
        return -1;
    };
    for (const PendingEvent& e : events) {
        bool deferred =
            std::find(deferred_fingers.begin(), deferred_fingers.end(), e.finger_id) != deferred_fingers.end();
        // Once a finger's end has been put off, its later events wait behind it, so their order is
        // kept.
        if (deferred) {
            pending_.push_back(e);
            continue;
        }
        int i = find(e.finger_id);
        switch (e.kind) {
            case EventKind::Down:
                if (i < 0) {
                    touches_.push_back({e.finger_id, TouchPhase::Began, e.position, vec2(0.0f), e.source});
                    previous.push_back(e.position);
                    began_now.push_back(true);
                }
                break;
            case EventKind::Move:
                if (i >= 0) {
                    touches_[size_t(i)].position = e.position;
                }
                break;
            case EventKind::Up:
            case EventKind::Cancel:
                if (i < 0) {
                    break;
                }
                if (began_now[size_t(i)]) {
                    // A tap shorter than a frame: it begins now and ends next frame,
                    // so every reader sees both phases.
                    deferred_fingers.push_back(e.finger_id);
                    pending_.push_back(e);
                } else {
                    touches_[size_t(i)].phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
                }
                break;
        }
    }
    for (size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        if (began_now[i]) {
            t.phase = TouchPhase::Began;
            t.delta = vec2(0.0f);
            continue;
        }
        // Measured from last frame's position, however many moves came in between: from 100 to 130
        // and back to 120 gives 20. An ended touch gets its last delta too but keeps its phase.
        t.delta = t.position - previous[i];
        if (t.phase == TouchPhase::Stationary && t.delta != vec2(0.0f)) {
            t.phase = TouchPhase::Moved;
        }
    }
}

void Input::latch_keys_and_buttons() {
    for (auto& k : keys_) {
        k.down = k.pressed;
        k.pressed = false;
    }
    for (auto& [name, b] : buttons_) {
        // A press released before the frame began (or a scripted tap) still holds
        // for that one frame, so a quick press is never lost.
        if (b.held == 0) {
            b.swallowed = false;
        }
        // A tap with no held bit gives down and held in this frame. In the next, pressed is gone,
        // held turns false and up is true for that one frame.
        b.down = b.pressed && !b.swallowed;
        bool held = (b.held != 0 && !b.swallowed) || b.down;
        // Must be worked out before frame_held is overwritten, as it compares last frame's answer
        // with the new one.
        b.up = b.frame_held && !held;
        b.frame_held = held;
        b.pressed = false;
    }
}

// The walk axes: a script's first, then the keys, then the pad's left stick.
void Input::update_axes() {
    vec2 pad = pad_stick(pad_->left, dead_zone_);
    vec2 keys = desktop_bindings_ ? keyboard_axes() : vec2(0.0f);
    // The first source that is not at rest wins; sources are not added up. A script's axes are
    // limited one by one, so (1, 1) stays as it is, unlike the keys' diagonal.
    if (script_axes_ != vec2(0.0f)) {
        axes_ = glm::clamp(script_axes_, vec2(-1.0f), vec2(1.0f));
    } else if (keys != vec2(0.0f)) {
        axes_ = keys;
    } else {
        axes_ = pad;
    }
}
