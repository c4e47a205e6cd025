#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/game/basement/BasetestWorld.h"

// Every arrangement of the items can be played through. The closed doors, the
// vault door, the inner gates, the rock and the bookshelf block the navigation
// mesh until what opens them is in hand and their controls can be walked to;
// an item counts as found when its spot's stand point can be walked to and the
// interaction ray from there meets it. The ladder must be reached at the end.
namespace {

constexpr float kEye = 1.6f;
constexpr float kReach = 2.7f;

struct Arrangement {
    int pool, library, lab, under, bath;
};
// Each arrangement once, and between them every spot of every room.
constexpr Arrangement kArrangements[] = {
    {1, 1, 1, 1, 1}, {2, 2, 2, 2, 2}, {3, 3, 3, 1, 2}, {4, 4, 1, 2, 1}, {5, 1, 2, 1, 2}, {6, 2, 3, 2, 1},
};

const char* const kLibrary[] = {"LibraryShelf", "LibraryTable", "LibraryFloor", "LibraryBookShelf"};
const char* const kLab[] = {"LabDesk", "LabFallenDrawer", "LabFloor"};
const char* const kUnder[] = {"UnderStorageFloor", "underStorageShelf"};
const char* const kBath[] = {"BathroomSink", "BathroomWC"};
const char* const kItems[] = {"Lab Key", "Storage Key", "Vault Key", "PickAxe", "Lever", "Valve", "CodeNote"};

class BasetestSolvableTest : public BasetestWorld, public ::testing::WithParamInterface<Arrangement> {
protected:
    void SetUp() override {
        BasetestWorld::SetUp();
        // The arrangement under test, placed by the level's own pinning.
        auto* items = world.find_component<ItemRandomize>();
        const Arrangement a = GetParam();
        items->RotationPool = float(a.pool);
        items->RandomLibrary = float(a.library);
        items->RandomLab = float(a.lab);
        items->RandomUnderStorage = float(a.under);
        items->RandomBathroom = float(a.bath);
        items->SpawnedItems = false;
        frame();
        // Which spot holds which item: the one it was moved onto.
        for (const char* item : kItems) {
            const vec3 at = find(std::string("Items/") + item).transform().position();
            for (GameObject* spot : find("ItemSpots").children()) {
                if (glm::distance(spot->transform().position(), at) < 1e-3f) {
                    spot_of[item] = spot->name();
                }
            }
            ASSERT_TRUE(spot_of.count(item)) << item << " is on no spot";
        }
        for (const char* barrier : {"LabDoor", "StorageDoor", "VaultDoor", "Vault/InnerGates", "Rock", "BookShelf"}) {
            find(barrier).add_component<NavMeshSurface>().walkable = false;
        }
        rebuild();
    }

    void rebuild() { ASSERT_TRUE(world.system<Navigation>()->build(*world.active_scene())); }
    // Opens a barrier: off the mesh, and its colliders out of the ray's way.
    void open(const std::string& barrier) {
        GameObject& o = find(barrier);
        o.get_component<NavMeshSurface>()->set_enabled(false);
        o.set_active(false);
        opened.insert(barrier);
        rebuild();
    }
    // The stand facing `what` (a spot, a door, a holder) is "Stands/" + what + "Stand".
    bool walkable(const std::string& what) {
        const vec3 start = find("Stands/Start").transform().position();
        const vec3 to = find("Stands/" + what + "Stand").transform().position();
        const NavPath path = world.system<Navigation>()->find_path(start, to);
        return path.status == NavPathStatus::Complete && !path.corners.empty() &&
               glm::distance(path.corners.back(), to) < 0.35f;
    }
    // The interaction ray from the stand's eye toward the target meets the object.
    bool in_reach(const std::string& what, const std::string& target) {
        const vec3 eye = find("Stands/" + what + "Stand").transform().position() + vec3(0, kEye, 0);
        const vec3 dir = glm::normalize(find(target).transform().position() - eye);
        const auto hit = world.system<PhysicsWorld>()->raycast(eye, dir, kReach);
        if (!hit || !hit->collider) {
            return false;
        }
        for (const GameObject* o = &hit->collider->game_object(); o; o = o->parent()) {
            if (o == &find(target)) {
                return true;
            }
        }
        return false;
    }
    bool usable(const std::string& stand, const std::string& target) {
        return walkable(stand) && in_reach(stand, target);
    }

    std::map<std::string, std::string> spot_of;
    std::set<std::string> opened;
};

TEST_P(BasetestSolvableTest, EveryItemCanBeFoundAndTheLadderReachedWithTheDoorsOpenedSoFar) {
    std::set<std::string> found;
    auto has = [&](const char* item) { return found.count(item) > 0; };
    bool progress = true;
    while (progress) {
        progress = false;
        // The locker is not locked: whoever reaches it opens it.
        if (!opened.count("StorageLocker") && walkable("UpStorageLocker")) {
            find("StorageLocker").set_active(false);
            opened.insert("StorageLocker");
        }
        for (const char* item : kItems) {
            if (!has(item) && usable(spot_of[item], std::string("Items/") + item)) {
                found.insert(item);
                progress = true;
            }
        }
        auto open_when = [&](const std::string& barrier, bool ready) {
            if (!opened.count(barrier) && ready) {
                open(barrier);
                progress = true;
            }
        };
        open_when("LabDoor", has("Lab Key") && walkable("LabDoor"));
        open_when("StorageDoor", has("Storage Key") && walkable("StorageDoor"));
        open_when("VaultDoor", has("CodeNote") && has("Vault Key") && usable("KeyHolder", "VaultRoom/KeyHolder") &&
                                   usable("CodeLock", "VaultRoom/CodeLock/CodeDial1"));
        open_when("Vault/InnerGates", has("Lever") && has("Valve") && usable("LeverHolder", "Vault/LeverHolder") &&
                                          usable("ValveHolder", "Vault/ValveHolder"));
        open_when("Rock", has("PickAxe") && usable("Rock", "Rock"));
        open_when("BookShelf", usable("BookShelf", "BookShelf"));
    }
    for (const char* item : kItems) {
        EXPECT_TRUE(has(item)) << item << " on " << spot_of[item];
    }
    for (const char* barrier : {"LabDoor", "StorageDoor", "VaultDoor", "Vault/InnerGates", "Rock", "BookShelf"}) {
        EXPECT_TRUE(opened.count(barrier)) << barrier;
    }
    EXPECT_TRUE(usable("Ladder", "Ladder"));
}

INSTANTIATE_TEST_SUITE_P(SixArrangements, BasetestSolvableTest, ::testing::ValuesIn(kArrangements),
                         [](const ::testing::TestParamInfo<Arrangement>& info) {
                             return "Arrangement" + std::to_string(info.param.pool);
                         });

}  // namespace
