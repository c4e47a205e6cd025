/*
 * Keeps one process-wide table of layer names and turns names into indices and bit masks. The
 * table is built on first use, so it needs no set-up call, and an empty string marks an unnamed
 * slot.
 */
#include "engine/core/Layers.h"

namespace {
std::array<std::string, Layers::kCount>& table() {
    static std::array<std::string, Layers::kCount> t = [] {
        std::array<std::string, Layers::kCount> d;
        d[0] = "Default";
        d[1] = "TransparentFX";
        d[2] = "Ignore Raycast";
        d[4] = "Water";
        d[5] = "UI";
        return d;
    }();
    return t;
}
}  // namespace

void Layers::reset_defaults() {
    auto& t = table();
    t.fill("");
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
}

void Layers::set(int index, std::string name) {
    if (index >= 0 && index < kCount) {
        table()[size_t(index)] = std::move(name);
    }
}

std::optional<int> Layers::index_of(std::string_view name) {
    const auto& t = table();
    for (int i = 0; i < kCount; ++i) {
        // Skipping empty slots makes an empty name find nothing instead of the first unnamed slot.
        // If a name occurs twice, the lowest index wins.
        if (!t[size_t(i)].empty() && t[size_t(i)] == name) {
            return i;
        }
    }
    return std::nullopt;
}

const std::string& Layers::name_of(int index) {
    // A static string, so the returned reference stays valid for an index out of range.
    static const std::string none;
    return index >= 0 && index < kCount ? table()[size_t(index)] : none;
}

LayerMask Layers::default_ray_mask() {
    LayerMask m = LayerMask::everything();
    // Looked up by name: with the defaults bit 2 is cleared, giving 0xfffffffb, and if no layer
    // has the name the mask stays full.
    if (auto ignore = index_of("Ignore Raycast")) {
        m.bits &= ~(1u << *ignore);
    }
    return m;
}

// Joins the bits of the names: "Water" and "UI" at their default slots 4 and 5 give 0x30.
// "Nothing" adds no bits but does not clear earlier ones. Unknown names are skipped, and the last
// of them is reported.
LayerMask Layers::mask_of(const std::vector<std::string>& names, std::string* unknown) {
    LayerMask m = LayerMask::nothing();
    for (const auto& n : names) {
        if (n == "Everything") {
            m = LayerMask::everything();
            continue;
        }
        if (n == "Nothing") {
            continue;
        }
        auto i = index_of(n);
        if (!i) {
            if (unknown) {
                *unknown = n;
            }
            continue;
        }
        m.bits |= 1u << *i;
    }
    return m;
}
