#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

struct _SDL_Joystick;  // NOLINT(bugprone-reserved-identifier): SDL's own name

// The pad buttons the bindings and the script know, by their place on the pad
// (south is the bottom face button, whatever a maker prints on it).
enum class PadButton { South, East, West, North, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight, Count };
enum class PadStick { Left, Right };

// "south", "dpad_up", ... in any case.
std::optional<PadButton> pad_button_from_name(std::string_view name);
const char* to_string(PadButton button);
// Every button's name, for messages: "south, east, ...".
std::string pad_button_names();
// The button of SDL's controller button number, if it is one of these.
std::optional<PadButton> pad_button_from_sdl(int sdl_button);
// "left" or "right" in any case.
std::optional<PadStick> pad_stick_from_name(std::string_view name);

// A game controller made inside the process with SDL's virtual joystick. Its
// buttons and sticks come back as SDL controller events, connecting and
// disconnecting too, so whatever drives it (the script, tests) takes the same
// path through Input as a real pad.
class VirtualPad {
public:
    VirtualPad() = default;
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    ~VirtualPad();

    // Plugs the pad in (once); false, with the reason, where SDL has no
    // controller support.
    bool connect(std::string& error);
    // Unplugs it: SDL reports its buttons let go and the device removed.
    void disconnect();
    bool connected() const { return joystick_ != nullptr; }

    // Both plug the pad in first if it is not. A stick is (x, y) in -1..1 with
    // y up, held until changed.
    bool set_button(PadButton button, bool down, std::string& error);
    bool set_stick(PadStick stick, vec2 axes, std::string& error);

private:
    _SDL_Joystick* joystick_ = nullptr;
    int instance_ = -1;
};
