#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A set of layers, one bit per layer.
struct LayerMask {
    uint32_t bits = 0xffffffffu;

    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
    static LayerMask everything() { return {0xffffffffu}; }
    static LayerMask nothing() { return {0}; }
};

// The named layers of the game (content/layers.json); 32 slots.
class Layers {
public:
    static constexpr int kCount = 32;

    // Unity-like defaults until content says otherwise.
    static void reset_defaults();
    static void set(int index, std::string name);
    static std::optional<int> index_of(std::string_view name);
    static const std::string& name_of(int index);
    // Every layer but "Ignore Raycast".
    static LayerMask default_ray_mask();
    // Names to a mask; an unknown name is returned in unknown.
    static LayerMask mask_of(const std::vector<std::string>& names, std::string* unknown = nullptr);
};
