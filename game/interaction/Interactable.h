#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

// An object that answers the interaction ray itself: while it is in view the
// hub shows its prompt and look-at text, and the interaction button presses
// it. Every hub falls back to it for an object whose tag has no row in its
// table, so a new prop needs no hub edit.
class Interactable : public Component {
public:
    // The button's prompt while in view; empty shows the empty prompt.
    std::string Prompt;
    // The look-at text while in view, until the first press.
    std::string LookAtText;
    // The look-at text from the first press on; empty keeps LookAtText.
    std::string PressedText;
    // Played on each press.
    Ref<AudioSource> PressSound;
    // Called on each press (a method of no argument, as a button's handler).
    MethodBinding OnPress;
    // Presses so far.
    int Presses = 0;

    // What the interaction button does while the object is in view.
    void Press();
    // The look-at text for now.
    const std::string& look_text() const { return Presses > 0 && !PressedText.empty() ? PressedText : LookAtText; }
};
BOOST_DESCRIBE_STRUCT(Interactable, (Component), (Prompt, LookAtText, PressedText, PressSound, OnPress, Presses, Press))
ERRAND_OPTIONAL_REFERENCES(Interactable, PressSound)
ERRAND_ONE_SHOT_SOUNDS(Interactable, PressSound)
