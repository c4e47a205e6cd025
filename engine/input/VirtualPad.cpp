/*
 * Translates pad buttons between PadButton, their names and SDL's numbers, and drives a virtual
 * SDL joystick. The lookups all go through kButtons, where a row's index is the PadButton value.
 * Setting a button or stick connects the pad first, so no separate call is needed, and the
 * destructor unplugs it. A non-null joystick_ marks the pad as plugged in, and instance_ is how
 * disconnect finds the device again.
 */
#include "engine/input/VirtualPad.h"

#include <algorithm>
#include <array>

#include <SDL.h>

#include "engine/input/Input.h"

namespace {

struct ButtonName {
    const char* name;
    SDL_GameControllerButton sdl;
};

// Rows must follow the order of PadButton, since indexes are cast to it and back: row 3 is
// "north", PadButton::North. A new enumerator without a row would still compile and get a null
// name.
constexpr std::array<ButtonName, size_t(PadButton::Count)> kButtons{{
    {"south", SDL_CONTROLLER_BUTTON_A},
    {"east", SDL_CONTROLLER_BUTTON_B},
    {"west", SDL_CONTROLLER_BUTTON_X},
    {"north", SDL_CONTROLLER_BUTTON_Y},
    {"back", SDL_CONTROLLER_BUTTON_BACK},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"dpad_up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"dpad_down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"dpad_left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"dpad_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
}};

// Scales to SDL's axis range, the same on both sides of zero: -1 gives -32767, 0.5 gives 16383 and
// 3 is clamped to 32767.
Sint16 axis_value(float v) {
    return Sint16(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
}

}  // namespace

std::optional<PadButton> pad_button_from_name(std::string_view name) {
    for (size_t i = 0; i < kButtons.size(); ++i) {
        if (same_word(kButtons[i].name, name)) {
            return PadButton(i);
        }
    }
    return std::nullopt;
}

// SDL knows more buttons than the table, the shoulder buttons for example; those give nullopt.
std::optional<PadButton> pad_button_from_sdl(int sdl_button) {
    for (size_t i = 0; i < kButtons.size(); ++i) {
        if (int(kButtons[i].sdl) == sdl_button) {
            return PadButton(i);
        }
    }
    return std::nullopt;
}

std::string pad_button_names() {
    std::string out;
    for (size_t i = 0; i < kButtons.size(); ++i) {
        out += std::string(i ? ", " : "") + kButtons[i].name;
    }
    return out;
}

const char* to_string(PadButton button) {
    // The bound also catches PadButton::Count, which has no row.
    return size_t(button) < kButtons.size() ? kButtons[size_t(button)].name : "?";
}

std::optional<PadStick> pad_stick_from_name(std::string_view name) {
    if (same_word(name, "left")) {
        return PadStick::Left;
    }
    if (same_word(name, "right")) {
        return PadStick::Right;
    }
    return std::nullopt;
}

VirtualPad::~VirtualPad() {
    disconnect();
}

bool VirtualPad::connect(std::string& error) {
    // An open pad is success, which lets set_button and set_stick call this every time.
    if (joystick_) {
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("no game controller support: ") + SDL_GetError();
        return false;
    }
    // Nobody holds this pad: its events count whether or not a window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc;
    // Fields not set below, SDL's optional callbacks among them, must be null.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // A game controller type with every standard button and axis gets SDL's
    // standard mapping: button n is controller button n.
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Errand virtual pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        error = std::string("cannot attach a virtual pad: ") + SDL_GetError();
        return false;
    }
    joystick_ = SDL_JoystickOpen(index);
    if (!joystick_) {
        error = std::string("cannot open the virtual pad: ") + SDL_GetError();
        // Without this a failed open would leave a device attached that nothing here refers to.
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    // The device index can shift as other pads come and go; the instance id stays with this
    // device.
    instance_ = SDL_JoystickInstanceID(joystick_);
    return true;
}

void VirtualPad::disconnect() {
    if (!joystick_) {
        return;
    }
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // Detaching takes a device index, so the current one is looked up by instance id. The loop
    // ends right after, because detaching changes the list it walks.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    instance_ = -1;
}

bool VirtualPad::set_button(PadButton button, bool down, std::string& error) {
    // The range test comes first, so a value outside the table does not plug the pad in.
    if (size_t(button) >= kButtons.size() || !connect(error)) {
        return false;
    }
    if (SDL_JoystickSetVirtualButton(joystick_, kButtons[size_t(button)].sdl, down ? 1 : 0) != 0) {
        error = std::string("cannot set a virtual pad button: ") + SDL_GetError();
        return false;
    }
    return true;
}

// Pushing a stick fully up, (0, 1), sends 0 for x and -32767 for y. The axes go out one after the
// other, and if x fails y is not sent.
bool VirtualPad::set_stick(PadStick stick, vec2 axes, std::string& error) {
    if (!connect(error)) {
        return false;
    }
    const bool left = stick == PadStick::Left;
    // SDL's stick y grows downward.
    if (SDL_JoystickSetVirtualAxis(joystick_, left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX,
                                   axis_value(axes.x)) != 0 ||
        SDL_JoystickSetVirtualAxis(joystick_, left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY,
                                   axis_value(-axes.y)) != 0) {
        error = std::string("cannot set a virtual pad stick: ") + SDL_GetError();
        return false;
    }
    return true;
}
