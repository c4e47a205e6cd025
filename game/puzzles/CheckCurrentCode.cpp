/*
 * Spells the code from the four stored digits, then casts one ray per dial to refresh them for the
 * next frame. A table of member pointers pairs each probe with its digit, so both loops treat the
 * dials alike. A dial whose ray finds no matching face keeps its old digit.
 */
#include "game/puzzles/CheckCurrentCode.h"

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

ERRAND_REGISTER_COMPONENT(CheckCurrentCode)

namespace {

struct Dial {
    Ref<GameObject> CheckCurrentCode::*probe;
    float CheckCurrentCode::*digit;
};
constexpr std::array<Dial, 4> kDials{{
    {&CheckCurrentCode::RaycastSlot1, &CheckCurrentCode::NumberIDSlot1},
    {&CheckCurrentCode::RaycastSlot2, &CheckCurrentCode::NumberIDSlot2},
    {&CheckCurrentCode::RaycastSlot3, &CheckCurrentCode::NumberIDSlot3},
    {&CheckCurrentCode::RaycastSlot4, &CheckCurrentCode::NumberIDSlot4},
}};

// The digit of a face of dial `dial` (1 to 4): faces are named "Number<dial>v<digit>".
// The name identifies the face, so a face of another dial reads as nothing.
std::optional<int> face_digit(std::string_view name, int dial) {
    constexpr std::string_view kPrefix = "Number";
    // The exact length keeps the three reads below in bounds. "Number2v7" has nine characters and
    // gives 7 for dial 2, but nothing for dial 1.
    if (name.size() != kPrefix.size() + 3 || !name.starts_with(kPrefix)) {
        return std::nullopt;
    }
    const char d = name[kPrefix.size()];
    const char v = name[kPrefix.size() + 1];
    const char digit = name[kPrefix.size() + 2];
    if (d != char('0' + dial) || v != 'v' || digit < '0' || digit > '9') {
        return std::nullopt;
    }
    return digit - '0';
}

}  // namespace

void CheckCurrentCode::on_frame() {
    // Written in place: four characters, no allocation once the string exists.
    CurrentCode.resize(kDials.size());
    for (size_t i = 0; i < kDials.size(); ++i) {
        // One character per dial works only while the digit stays within 0 to 9; 7.0 becomes '7'.
        CurrentCode[i] = char('0' + int(this->*kDials[i].digit));
    }
    auto* physics = world().system<PhysicsWorld>();
    if (!physics) {
        return;
    }
    for (size_t i = 0; i < kDials.size(); ++i) {
        const GameObject* probe = (this->*kDials[i].probe).get();
        if (!probe) {
            continue;
        }
        const Transform& t = probe->transform();
        const auto hit = physics->raycast(t.position(), t.forward(), Distance);
        if (!hit || !hit->collider) {
            continue;
        }
        // The table counts from 0 but face names count from 1, hence the added one.
        if (const auto digit = face_digit(hit->collider->game_object().name(), int(i) + 1)) {
            this->*kDials[i].digit = float(*digit);
        }
    }
}
