#pragma once
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"

class TransitionASFX;

// On the player: entering the store's or the car park's ambience area starts
// the matching cross-fade. Staying in or leaving an area does nothing.
class SFXareaDetect : public Component {
public:
    Ref<TransitionASFX> transitionasfx;

protected:
    void on_start() override;
    void on_trigger_enter(Collider& other) override;
};
BOOST_DESCRIBE_STRUCT(SFXareaDetect, (Component), (transitionasfx))
ERRAND_FOUND_AT_START(SFXareaDetect, transitionasfx)
