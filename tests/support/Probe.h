#pragma once
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

// Test-only component with one field of every reflected kind.
enum class ProbeMode { Idle, Busy };
BOOST_DESCRIBE_ENUM(ProbeMode, Idle, Busy)

struct ProbeClip {};
template <>
struct AssetTypeName<ProbeClip> {
    static constexpr const char* value = "ProbeClip";
};

class Probe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    vec2 size{0.0f};
    vec3 offset{0.0f};
    vec4 rect{0.0f};
    Color tint;
    LayerMask mask;
    ProbeMode mode = ProbeMode::Idle;
    Ref<GameObject> target;
    Ref<Transform> pivot;
    Ref<Probe> other;
    Ref<Component> any;
    Asset<ProbeClip> clip;
    MethodBinding on_click;
    std::vector<Ref<GameObject>> items;
    std::vector<float> numbers;

    void Ping() { ++count; }
    // Counts up once a second for as long as it runs.
    Sequence Tick();
    // Starts Tick and a delayed Ping when the object first runs, if flag is set.
    static int ticks;

protected:
    void on_start() override;
};
BOOST_DESCRIBE_STRUCT(Probe, (Component),
                      (flag, count, speed, label, size, offset, rect, tint, mask, mode, target, pivot, other, any, clip,
                       on_click, items, numbers, Ping, Tick))
