#include "game/puzzles/ItemRandomize.h"

#include <array>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

ERRAND_REGISTER_COMPONENT(ItemRandomize)

namespace {

using Item = Ref<GameObject> ItemRandomize::*;
using Spot = Ref<Transform> ItemRandomize::*;

constexpr Item kCode = &ItemRandomize::Code;
constexpr Item kVaultKey = &ItemRandomize::VaultKey;
constexpr Item kPickAxe = &ItemRandomize::PickAxe;
constexpr Item kLever = &ItemRandomize::BrokenLever;
constexpr Item kValve = &ItemRandomize::Valve;
constexpr Item kStorageKey = &ItemRandomize::StorageKey;
constexpr Item kLabKey = &ItemRandomize::LabKey;

// The item on each place, by arrangement; the places in the order they are
// filled: library, lab, under the storage, bathroom, then the three fixed
// places upstairs (the locker, the storage floor, the desk).
constexpr std::array<std::array<Item, 7>, 6> kArrangements{{
    {kLabKey, kCode, kValve, kStorageKey, kPickAxe, kLever, kVaultKey},
    {kStorageKey, kVaultKey, kPickAxe, kLabKey, kLever, kCode, kValve},
    {kCode, kPickAxe, kStorageKey, kLever, kVaultKey, kValve, kLabKey},
    {kStorageKey, kCode, kVaultKey, kValve, kLabKey, kPickAxe, kLever},
    {kStorageKey, kVaultKey, kValve, kCode, kLever, kLabKey, kPickAxe},
    {kPickAxe, kStorageKey, kLever, kVaultKey, kValve, kCode, kLabKey},
}};

constexpr std::array<Spot, 4> kLibrary{&ItemRandomize::LibraryShelf, &ItemRandomize::LibraryTable,
                                       &ItemRandomize::LibraryFloor, &ItemRandomize::LibraryBookShelf};
constexpr std::array<Spot, 3> kLab{&ItemRandomize::LabDesk, &ItemRandomize::LabFallenDrawer, &ItemRandomize::LabFloor};
constexpr std::array<Spot, 2> kUnderStorage{&ItemRandomize::UnderStorageFloor, &ItemRandomize::underStorageShelf};
constexpr std::array<Spot, 2> kBathroom{&ItemRandomize::BathroomSink, &ItemRandomize::BathroomWC};

// The spot a draw names, or none for a value outside the room's range (the
// draws are whole numbers tested exactly).
template <size_t N>
Spot pick(const std::array<Spot, N>& spots, float draw) {
    for (size_t i = 0; i < N; ++i) {
        if (draw == float(i + 1)) {
            return spots[i];
        }
    }
    return nullptr;
}

}  // namespace

void ItemRandomize::on_start() {
    Random& random = world().random();
    RotationPool = float(random.range(1, 7));
    RandomLibrary = float(random.range(1, 5));
    RandomLab = float(random.range(1, 4));
    RandomUnderStorage = float(random.range(1, 3));
    RandomBathroom = float(random.range(1, 3));
    place_items(false);
}

void ItemRandomize::on_frame() {
    if (!SpawnedItems) {
        place_items(true);
        // One call waiting at a time: once it has run, later ones would change
        // nothing, and a call per frame would pile up while the game is paused.
        if (!is_call_pending("SpawnItems")) {
            call_later("SpawnItems", 1.0f);
        }
    }
}

void ItemRandomize::SpawnItems() {
    SpawnedItems = true;
}

void ItemRandomize::place_items(bool per_frame) {
    const std::array<Spot, 7> places{
        pick(kLibrary, RandomLibrary),   pick(kLab, RandomLab),           pick(kUnderStorage, RandomUnderStorage),
        pick(kBathroom, RandomBathroom), &ItemRandomize::UpStorageLocker, &ItemRandomize::UpStorageFloor,
        &ItemRandomize::UpDesk};
    size_t arrangement = 0;
    for (size_t a = 0; a < kArrangements.size(); ++a) {
        if (RotationPool == float(a + 1)) {
            arrangement = a + 1;
        }
    }
    if (arrangement == 0) {
        return;
    }
    const bool pickaxe_turns = per_frame && (arrangement == 2 || arrangement == 4);
    for (size_t p = 0; p < places.size(); ++p) {
        const Item item_field = kArrangements[arrangement - 1][p];
        GameObject* item = (this->*item_field).get();
        const Transform* spot = places[p] ? (this->*places[p]).get() : nullptr;
        if (!item || !spot) {
            continue;
        }
        item->transform().set_position(spot->position());
        if (item_field != kPickAxe || pickaxe_turns) {
            item->transform().set_rotation(spot->rotation());
        }
    }
}
