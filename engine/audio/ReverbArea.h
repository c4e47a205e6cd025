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

// A place's reverb: while the listener (the main camera) is inside the area,
// every sound takes the preset's reverb. The area is the box given here, in
// the object's frame; with no size given it is the object's box colliders,
// so an ambience area's trigger volume serves as its room's reverb area too.
// A box of its own is no physics object: it costs nothing but the test of the
// listener's position. Where areas overlap (a toilet inside the store's
// ambience area) the smallest one holding the listener wins, so a room inside
// a larger area needs no order of its own. Crossing into another area
// cross-fades the two reverbs over a second.
class ReverbArea : public Component {
public:
    ReverbPreset preset = ReverbPreset::GENERIC;
    // The box's centre and full size; a zero size leaves the area to the box colliders.
    vec3 center{0.0f};
    vec3 size{0.0f};

    // Whether the world point lies inside the area.
    bool contains(vec3 point) const;
    // The volume of the smallest of its boxes that holds the point, in cubic
    // metres; 0 when none does.
    float volume_at(vec3 point) const;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(ReverbArea, (Component), (preset, center, size))
