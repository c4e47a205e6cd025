#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

// The rooms the game's areas sound like: OpenAL Soft's EFX reverb presets
// (AL/efx-presets.h), by their names there without the EFX_REVERB_PRESET_
// prefix. One list makes the enum, its description and the presets' table.
#define ERRAND_REVERB_PRESETS(X) \
    X(GENERIC)                   \
    X(ROOM)                      \
    X(BATHROOM)                  \
    X(LIVINGROOM)                \
    X(STONEROOM)                 \
    X(HALLWAY)                   \
    X(STONECORRIDOR)             \
    X(SEWERPIPE)                 \
    X(CAVE)                      \
    X(CITY_STREETS)              \
    X(CITY_LIBRARY)              \
    X(CITY_ABANDONED)            \
    X(OUTDOORS_BACKYARD)         \
    X(PARKINGLOT)                \
    X(FACTORY_SMALLROOM)         \
    X(FACTORY_MEDIUMROOM)        \
    X(FACTORY_LONGPASSAGE)       \
    X(FACTORY_CUPBOARD)          \
    X(SPACESTATION_SMALLROOM)    \
    X(SPACESTATION_CUPBOARD)     \
    X(CASTLE_LONGPASSAGE)        \
    X(DUSTYROOM)                 \
    X(PIPE_LARGE)                \
    X(DRUGGED)                   \
    X(DIZZY)                     \
    X(PSYCHOTIC)                 \
    X(MOOD_HELL)

#define ERRAND_REVERB_ENUMERATOR(name) name,
enum class ReverbPreset { ERRAND_REVERB_PRESETS(ERRAND_REVERB_ENUMERATOR) };
#undef ERRAND_REVERB_ENUMERATOR
#define ERRAND_REVERB_DESCRIBED(name) BOOST_DESCRIBE_ENUM_ENTRY(ReverbPreset, name)
BOOST_DESCRIBE_ENUM_BEGIN(ReverbPreset)
ERRAND_REVERB_PRESETS(ERRAND_REVERB_DESCRIBED)
BOOST_DESCRIBE_ENUM_END(ReverbPreset)
#undef ERRAND_REVERB_DESCRIBED

// How long a preset's reverb takes to die away, in seconds.
float reverb_decay_time(ReverbPreset preset);

// A place's reverb: while the listener (the main camera) is inside one of
// this object's box colliders, which are trigger volumes, every sound takes
// the preset's reverb. Where areas overlap (a toilet inside the store's
// ambience area) the smallest one holding the listener wins, so a room inside
// a larger area needs no order of its own. Crossing into another area
// cross-fades the two reverbs over a second.
class ReverbArea : public Component {
public:
    ReverbPreset preset = ReverbPreset::GENERIC;

    // Whether the world point lies inside one of the object's box colliders.
    bool contains(vec3 point) const;
    // The volume of the smallest of those boxes that holds the point, in
    // cubic metres; 0 when none does.
    float volume_at(vec3 point) const;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(ReverbArea, (Component), (preset))
