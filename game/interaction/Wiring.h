#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class Component;
class ClassRegistry;

// What game code does with a member it reaches by name, and so what the member
// must be: a class looked up in the scene, a method of no argument, or a field.
enum class WireUse { Find, Call, Flag, Number, Text, Object };

// Every class game code looks up by name and every member of another
// subsystem's component it reaches by name. The by-name calls take a Wire,
// never a string, so this table is the whole list: --check-content holds it
// against the registered classes without running a scene, and a component
// holds its target's class to the wires it uses when it starts.
enum class Wire {
    // Looked up in the scene.
    FindCheckItemPlate,
    FindSwitchBreaker,
    FindWCsfx,
    FindCheckCurrentCode,
    FindPlayerRaycast,
    // The store.
    ItemPlateDoorTrigger,
    BreakerHandleSwitch,
    FlushToilet,
    StorePlacedTomatoCan,
    StorePlacedBread,
    StorePlacedPizza,
    StorePlacedNoodles,
    StoreFlashlightShelfBeam,
    // The basement's code lock, code and vault.
    CodePuzzleHasBeenCompleted,
    CodeSlot1,
    CodeSlot2,
    CodeSlot3,
    CodeSlot4,
    GeneratedCode,
    VaultReadyToOpen,
    BasementFinishedVaultKeyPuzzle,
    BasementOpeningVault,
    BasementPulledLever,
    BasementPulledValve,
    BasementEquipedAnyItem,
    BasementDrop,
    // The screen effects the dread drives.
    VignetteOn,
    VignetteAmount,
    BleachOn,
    BleachStrength,
    Count
};

struct WireInfo {
    Wire wire;
    std::string_view class_name;
    // Empty for a lookup.
    std::string_view member;
    WireUse use;
};

inline constexpr WireInfo kWires[] = {
    {Wire::FindCheckItemPlate, "CheckItemPlate", "", WireUse::Find},
    {Wire::FindSwitchBreaker, "SwitchBreaker", "", WireUse::Find},
    {Wire::FindWCsfx, "WCsfx", "", WireUse::Find},
    {Wire::FindCheckCurrentCode, "CheckCurrentCode", "", WireUse::Find},
    {Wire::FindPlayerRaycast, "PlayerRaycast", "", WireUse::Find},
    {Wire::ItemPlateDoorTrigger, "CheckItemPlate", "DoorTrigger", WireUse::Object},
    {Wire::BreakerHandleSwitch, "SwitchBreaker", "HandleSwitch", WireUse::Call},
    {Wire::FlushToilet, "WCsfx", "FlushToilet", WireUse::Call},
    {Wire::StorePlacedTomatoCan, "PlayerRaycast", "PlacedTomatoCan", WireUse::Flag},
    {Wire::StorePlacedBread, "PlayerRaycast", "PlacedBread", WireUse::Flag},
    {Wire::StorePlacedPizza, "PlayerRaycast", "PlacedPizza", WireUse::Flag},
    {Wire::StorePlacedNoodles, "PlayerRaycast", "PlacedNoodles", WireUse::Flag},
    {Wire::StoreFlashlightShelfBeam, "PlayerRaycast", "FlashlightShelfBeam", WireUse::Object},
    {Wire::CodePuzzleHasBeenCompleted, "CheckCurrentCode", "CodePuzzleHasBeenCompleted", WireUse::Flag},
    {Wire::CodeSlot1, "CheckCurrentCode", "NumberIDSlot1", WireUse::Number},
    {Wire::CodeSlot2, "CheckCurrentCode", "NumberIDSlot2", WireUse::Number},
    {Wire::CodeSlot3, "CheckCurrentCode", "NumberIDSlot3", WireUse::Number},
    {Wire::CodeSlot4, "CheckCurrentCode", "NumberIDSlot4", WireUse::Number},
    {Wire::GeneratedCode, "RandomCodeGenerator", "generatedCode", WireUse::Text},
    {Wire::VaultReadyToOpen, "PuzzleChecker", "VaultReadyToOpen", WireUse::Flag},
    {Wire::BasementFinishedVaultKeyPuzzle, "PlayerRaycastBasementMain", "FinishedVaultKeyPuzzle", WireUse::Flag},
    {Wire::BasementOpeningVault, "PlayerRaycastBasementMain", "OpeningVault", WireUse::Flag},
    {Wire::BasementPulledLever, "PlayerRaycastBasementMain", "PulledLever", WireUse::Flag},
    {Wire::BasementPulledValve, "PlayerRaycastBasementMain", "PulledValve", WireUse::Flag},
    {Wire::BasementEquipedAnyItem, "PlayerRaycastBasementMain", "EquipedAnyItem", WireUse::Flag},
    {Wire::BasementDrop, "PlayerRaycastBasementMain", "Drop", WireUse::Call},
    {Wire::VignetteOn, "VignetteEffect", "on", WireUse::Flag},
    {Wire::VignetteAmount, "VignetteEffect", "amount", WireUse::Number},
    {Wire::BleachOn, "BleachEffect", "on", WireUse::Flag},
    {Wire::BleachStrength, "BleachEffect", "strength", WireUse::Number},
};

namespace wiring_detail {
constexpr bool in_order() {
    for (size_t i = 0; i < std::size(kWires); ++i) {
        if (size_t(kWires[i].wire) != i) {
            return false;
        }
    }
    return std::size(kWires) == size_t(Wire::Count);
}
}  // namespace wiring_detail
static_assert(wiring_detail::in_order(), "kWires has one row per Wire, in the enum's order");

constexpr const WireInfo& wire_info(Wire w) {
    return kWires[size_t(w)];
}

// "WCsfx.FlushToilet", or "WCsfx" for a lookup.
std::string wire_name(Wire w);

// What the registry lacks of the table: a class no component is named, or a
// member that is missing or of the wrong kind. One line each; empty when all hold.
std::vector<std::string> wiring_faults(const ClassRegistry& registry);

// Empty when the target's class has a bool field of that name (a flag the
// content names rather than the code), else what is wrong.
std::string named_flag_fault(const Component& target, std::string_view field);

// Holds the target's class to the wires the user reaches it by; one error line
// for each that does not hold, naming the user. A missing target passes (the
// reference check reports it). True when all hold.
bool expect_wires(const Component& user, const Component* target, std::initializer_list<Wire> wires);
