#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"

// A moment of play seen through a screen effect, set up in scene data: on a
// camera, it switches the nearest effect of the named class before it on that
// camera on exactly while its object is shown (the newspaper held up, the
// cabin light out, the catch camera itself) or while a component's flag is set,
// and never while the player has screen effects reduced ("ReduceEffects"). An
// effect the screen filter adds later comes after it and is never its.
class ScreenEffectCue : public Component {
public:
    std::string EffectClass;
    Ref<GameObject> WhileShown;
    Ref<AnyComponent> WhileFlagOf;
    // A bool field of WhileFlagOf.
    std::string Flag;

    // Empty when Flag names a bool field of WhileFlagOf (or either is unset).
    std::string flag_fault() const;

protected:
    void on_start() override;
    void on_frame() override;
};
BOOST_DESCRIBE_STRUCT(ScreenEffectCue, (Component), (EffectClass, WhileShown, WhileFlagOf, Flag))
ERRAND_OPTIONAL_REFERENCES(ScreenEffectCue, WhileShown, WhileFlagOf)
