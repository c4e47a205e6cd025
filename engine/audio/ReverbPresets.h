#pragma once
// The EFX properties behind each ReverbPreset. Included by engine/audio sources only.
#include <AL/efx-presets.h>

#include "engine/audio/ReverbArea.h"

const EFXEAXREVERBPROPERTIES& reverb_properties(ReverbPreset preset);
