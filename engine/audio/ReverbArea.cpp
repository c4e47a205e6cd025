#include "engine/audio/ReverbArea.h"

#include <algorithm>
#include <iterator>

#include "engine/audio/Audio.h"
#include "engine/audio/ReverbPresets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"

ERRAND_REGISTER_COMPONENT(ReverbArea)

namespace {
#define ERRAND_REVERB_PROPERTIES(name) EFX_REVERB_PRESET_##name,
const EFXEAXREVERBPROPERTIES kPresets[] = {ERRAND_REVERB_PRESETS(ERRAND_REVERB_PROPERTIES)};
#undef ERRAND_REVERB_PROPERTIES
}  // namespace

const EFXEAXREVERBPROPERTIES& reverb_properties(ReverbPreset preset) {
    const auto i = size_t(preset);
    return i < std::size(kPresets) ? kPresets[i] : kPresets[0];
}

float reverb_decay_time(ReverbPreset preset) {
    return reverb_properties(preset).flDecayTime;
}

namespace {
// The volume of a box (centre and full size in the object's frame) when it
// holds the point, else 0. In the box's own frame the test is a plain
// comparison, whatever the object's turn.
float box_volume_at(const Transform& t, vec3 center, vec3 size, vec3 point) {
    const vec3 scale = glm::abs(t.lossy_scale());
    const vec3 half = glm::abs(size) * scale * 0.5f;
    const vec3 local = t.inverse_transform_point(point) * scale - center * scale;
    if (glm::all(glm::lessThanEqual(glm::abs(local), half))) {
        return 8.0f * half.x * half.y * half.z;
    }
    return 0;
}
}  // namespace

float ReverbArea::volume_at(vec3 point) const {
    if (size != vec3(0.0f)) {
        return box_volume_at(transform(), center, size, point);
    }
    float best = 0;
    // Looked at every frame: the components are walked, not collected.
    for (const auto& c : game_object().components()) {
        const auto* box = dynamic_cast<const BoxCollider*>(c.get());
        if (!box || !box->enabled()) {
            continue;
        }
        const float v = box_volume_at(transform(), box->center, box->size, point);
        if (v > 0) {
            best = best == 0 ? v : std::min(best, v);
        }
    }
    return best;
}

bool ReverbArea::contains(vec3 point) const {
    return volume_at(point) > 0;
}

void ReverbArea::on_activate() {
    if (Audio* audio = world().system<Audio>()) {
        audio->add_area(*this);
    }
}

void ReverbArea::on_deactivate() {
    if (Audio* audio = world().system<Audio>()) {
        audio->remove_area(*this);
    }
}
