#pragma once
#include "engine/core/Component.h"

// Puts the main basement's seven key items on places that change from play to
// play: one of six arrangements decides which item goes to which room, and a
// draw per room picks the spot inside four of the rooms. For the first second
// the items are put back on their spots every frame, then left alone.
class ItemRandomize : public Component {
public:
    bool SpawnedItems = false;
    // The draws, whole numbers kept as floats: the arrangement (1 to 6) and the
    // spot in the library (1 to 4), the lab (1 to 3), under the storage (1, 2)
    // and in the bathroom (1, 2).
    float RotationPool = 0;
    float RandomLibrary = 0;
    float RandomLab = 0;
    float RandomUnderStorage = 0;
    float RandomBathroom = 0;
    Ref<GameObject> Code;
    Ref<GameObject> VaultKey;
    Ref<GameObject> PickAxe;
    Ref<GameObject> BrokenLever;
    Ref<GameObject> Valve;
    Ref<GameObject> StorageKey;
    Ref<GameObject> LabKey;
    Ref<Transform> LibraryShelf;
    Ref<Transform> LibraryTable;
    Ref<Transform> LibraryFloor;
    Ref<Transform> LibraryBookShelf;
    Ref<Transform> LabDesk;
    Ref<Transform> LabFallenDrawer;
    Ref<Transform> LabFloor;
    Ref<Transform> UnderStorageFloor;
    Ref<Transform> underStorageShelf;
    Ref<Transform> BathroomSink;
    Ref<Transform> BathroomWC;
    Ref<Transform> UpDesk;
    Ref<Transform> UpStorageFloor;
    Ref<Transform> UpStorageLocker;

    // Ends the pinning; run as a delayed call.
    void SpawnItems();

protected:
    void on_start() override;
    void on_frame() override;

private:
    // The pickaxe takes its spot's rotation only in the per-frame pass of
    // arrangements 2 and 4.
    void place_items(bool per_frame);
};
BOOST_DESCRIBE_STRUCT(ItemRandomize, (Component),
                      (SpawnedItems, RotationPool, RandomLibrary, RandomLab, RandomUnderStorage, RandomBathroom, Code,
                       VaultKey, PickAxe, BrokenLever, Valve, StorageKey, LabKey, LibraryShelf, LibraryTable,
                       LibraryFloor, LibraryBookShelf, LabDesk, LabFallenDrawer, LabFloor, UnderStorageFloor,
                       underStorageShelf, BathroomSink, BathroomWC, UpDesk, UpStorageFloor, UpStorageLocker,
                       SpawnItems))
