#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"

// The player's dread of the creature. The nearer it is while the player would
// know it is there (heard or seen, by creature_presence::known), the louder
// and faster the heartbeat and the darker and more drained the screen, through
// the camera's vignette and bleach effects; when it goes, all of it fades.
// Safe mode changes nothing here. The "ReduceEffects" setting leaves the
// screen as the scene has it and keeps the heartbeat.
class Dread : public Component {
public:
    // The creature; unset, the object of the scene's first AIController.
    Ref<GameObject> Creature;
    // A looping heartbeat, 2D; played while there is any dread.
    Ref<AudioSource> Heartbeat;
    // The player camera's VignetteEffect and BleachEffect (another
    // subsystem's components, reached by their fields "on", "amount" and "strength").
    Ref<AnyComponent> Vignette;
    Ref<AnyComponent> ColourShift;
    // Full dread at this distance and nearer, none from farDistance on.
    float nearDistance = 2;
    float farDistance = 16;
    // Seconds to close most of the way up to a nearer creature's dread.
    float riseTime = 0.5f;
    // Seconds for full dread to fade away once the creature is gone.
    float fadeTime = 3;
    float heartbeatVolume = 0.9f;
    // The heartbeat's pitch (and so its pace) at full dread; 1 at none.
    float heartbeatPitch = 1.7f;
    // Added to the vignette's own amount at full dread.
    float vignetteBoost = 1.5f;
    // The bleach strength at full dread.
    float colourShift = 0.6f;
    // 0..1, now.
    float dread = 0;

protected:
    void on_start() override;
    void on_frame() override;

private:
    void show_on_screen(float level);

    // The main camera, looked for again only when it goes (a scene walk).
    const GameObject* eye();

    float base_vignette_ = 0;
    bool heartbeat_on_ = false;
    Ref<GameObject> eye_;
    int eye_retry_ = 0;
};
BOOST_DESCRIBE_STRUCT(Dread, (Component),
                      (Creature, Heartbeat, Vignette, ColourShift, nearDistance, farDistance, riseTime, fadeTime,
                       heartbeatVolume, heartbeatPitch, vignetteBoost, colourShift, dread))
ERRAND_FOUND_AT_START(Dread, Creature)
ERRAND_OPTIONAL_REFERENCES(Dread, Vignette, ColourShift)
ERRAND_REFERENCE_CLASSES(Dread, (Vignette, VignetteEffect), (ColourShift, BleachEffect))
