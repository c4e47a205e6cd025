#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"

// A moment of play seen through a screen effect, set up in scene data: on a
// camera, it switches the last effect of the named class on that camera on
// exactly while its object is shown (the newspaper held up, the cabin light
// out) or while a component's flag is set (the creature sees the player). The
// scene adds that effect to the camera after the ones the player's screen
// filter switches, so the two never fight over one.
class ScreenEffectCue : public Component {
public:
    std::string EffectClass;
    Ref<GameObject> WhileShown;
    Ref<AnyComponent> WhileFlagOf;
    // A bool field of WhileFlagOf.
    std::string Flag;

protected:
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(ScreenEffectCue, (Component), (EffectClass, WhileShown, WhileFlagOf, Flag))
ERRAND_OPTIONAL_REFERENCES(ScreenEffectCue, WhileShown, WhileFlagOf)
