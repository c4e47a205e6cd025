/*
 * Checks how ItemRandomize spreads seven items over fourteen spots. The level() helper builds a
 * complete level and wakes it, which makes the component draw its random numbers and place the
 * items. One test counts those draws over many levels, another overwrites them to walk through the
 * arrangements, and the last follows the time during which items are held on their spots. Items
 * and spots are reached through the two member pointer tables, and spot_of turns a position back
 * into an index.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>

#include <cmath>

#include "engine/core/Scene.h"
#include "game/puzzles/ItemRandomize.h"
#include "tests/game/GameFixture.h"

// The seven items and fourteen spots laid out apart, each spot turned its own
// way; a fresh ItemRandomize draws when it first runs.
namespace {

using Spot = Ref<Transform> ItemRandomize::*;
using Item = Ref<GameObject> ItemRandomize::*;

// The position in this table is the spot number that spot_of returns and that failure messages
// print.
const std::array<Spot, 14> kSpots{
    &ItemRandomize::LibraryShelf,     &ItemRandomize::LibraryTable,      &ItemRandomize::LibraryFloor,
    &ItemRandomize::LibraryBookShelf, &ItemRandomize::LabDesk,           &ItemRandomize::LabFallenDrawer,
    &ItemRandomize::LabFloor,         &ItemRandomize::UnderStorageFloor, &ItemRandomize::underStorageShelf,
    &ItemRandomize::BathroomSink,     &ItemRandomize::BathroomWC,        &ItemRandomize::UpDesk,
    &ItemRandomize::UpStorageFloor,   &ItemRandomize::UpStorageLocker};
const std::array<Item, 7> kItems{&ItemRandomize::Code,        &ItemRandomize::VaultKey, &ItemRandomize::PickAxe,
                                 &ItemRandomize::BrokenLever, &ItemRandomize::Valve,    &ItemRandomize::StorageKey,
                                 &ItemRandomize::LabKey};

class ItemRandomizeTest : public GameFixture {
protected:
    // Builds one level under its own root, so that destroying the root's object clears the level
    // away. The counter keeps root names distinct when a test builds many levels.
    ItemRandomize& level() {
        GameObject& o = object("Level" + std::to_string(levels_++));
        auto& r = o.add_component<ItemRandomize>();
        for (size_t i = 0; i < kSpots.size(); ++i) {
            // Spots stand 3 apart and are yawed from 10 to 270 degrees in steps of 20, so both
            // position and rotation tell them apart. The items start at z -5 with a roll of 45
            // degrees, so none begins on a spot or already turned like one.
            GameObject& spot = object("Spot" + std::to_string(i), &o, {float(i) * 3, 1, 0});
            spot.transform().set_euler_angles({0, 10.0f + float(i) * 20, 0});
            r.*kSpots[i] = &spot.transform();
        }
        for (size_t i = 0; i < kItems.size(); ++i) {
            GameObject& item = object("Item" + std::to_string(i), &o, {float(i), 0, -5});
            item.transform().set_euler_angles({0, 0, 45});
            r.*kItems[i] = &item;
        }
        // The references must be filled in before this, because waking is what makes the component
        // draw and place.
        wake();
        return r;
    }
    // Which spot (index in kSpots) an item stands on, or -1.
    static int spot_of(const ItemRandomize& r, Item item) {
        // With spots 3 apart and a tolerance of 1e-4, at most one spot can match.
        for (size_t i = 0; i < kSpots.size(); ++i) {
            if (glm::distance((r.*item)->transform().position(), (r.*kSpots[i])->position()) < 1e-4f) {
                return int(i);
            }
        }
        return -1;
    }
    int levels_ = 0;
};

TEST_F(ItemRandomizeTest, DrawsAreUniformAndIndependentOverManyLevelStarts) {
    constexpr int kStarts = 2400;
    std::map<float, int> arrangement, library, lab, under, bath;
    std::map<std::pair<float, float>, int> pairs;
    for (int i = 0; i < kStarts; ++i) {
        ItemRandomize& r = level();
        ++arrangement[r.RotationPool];
        ++library[r.RandomLibrary];
        ++lab[r.RandomLab];
        ++under[r.RandomUnderStorage];
        ++bath[r.RandomBathroom];
        // Counts the two draws together, since each could be even by itself and still depend on
        // the other.
        ++pairs[{r.RotationPool, r.RandomLibrary}];
        r.game_object().destroy();
    }
    // Within about four standard deviations of the expected count.
    auto uniform = [&](const std::map<float, int>& counts, int n, const char* what) {
        // An ASSERT leaves just this lambda, which is enough to keep counts.at below from throwing
        // on a value that was never drawn.
        ASSERT_EQ(counts.size(), size_t(n)) << what;
        for (int v = 1; v <= n; ++v) {
            const double expected = double(kStarts) / n;
            // The square root of the expected count serves as the deviation. For the six
            // arrangements that is 400 expected and a margin of 4 * 20 = 80, so 320 to 480 passes.
            EXPECT_NEAR(counts.at(float(v)), expected, 4 * std::sqrt(expected)) << what << " " << v;
        }
    };
    uniform(arrangement, 6, "arrangement");
    uniform(library, 4, "library");
    uniform(lab, 3, "lab");
    uniform(under, 2, "under the storage");
    uniform(bath, 2, "bathroom");
    // 6 arrangements times 4 library spots make 24 pairs, each expected 100 times with a margin of
    // 40. Draws tied to one another would leave some pairs out or crowd others.
    EXPECT_EQ(pairs.size(), 24u);
    for (const auto& [key, count] : pairs) {
        EXPECT_NEAR(count, kStarts / 24.0, 4 * std::sqrt(kStarts / 24.0));
    }
}

TEST_F(ItemRandomizeTest, EveryArrangementPutsEachItemOnItsOwnSpotAndTurnsThePickaxeOnlyInTwoAndFour) {
    ItemRandomize& r = level();
    const quat pickaxe_own = r.PickAxe->transform().rotation();
    for (int a = 1; a <= 6; ++a) {
        for (int library = 1; library <= 4; ++library) {
            SCOPED_TRACE("arrangement " + std::to_string(a) + ", library spot " + std::to_string(library));
            // Overwriting the draws works because the component places the items again on each
            // frame while they are pinned. The 24 frames of these loops therefore have to fit into
            // the first second of game time.
            r.RotationPool = float(a);
            r.RandomLibrary = float(library);
            // The smaller draws are derived from the library value so that each still takes its
            // whole range. For library 1 to 4 the lab gets 2, 3, 1, 2, the under storage 2, 1, 2,
            // 1 and the bathroom 1, 2, 1, 2.
            r.RandomLab = float(1 + library % 3);
            r.RandomUnderStorage = float(1 + library % 2);
            r.RandomBathroom = float(2 - library % 2);
            // Arrangements 2 and 4 turn the pickaxe, and without this reset the next arrangement
            // would start from that rotation and "kept" would fail.
            r.PickAxe->transform().set_rotation(pickaxe_own);
            frame();
            std::set<int> used;
            for (Item item : kItems) {
                const int spot = spot_of(r, item);
                ASSERT_GE(spot, 0);
                // insert reports false in second when the spot is already taken.
                EXPECT_TRUE(used.insert(spot).second) << "two items on spot " << spot;
                if (item != &ItemRandomize::PickAxe) {
                    // One rotation times the inverse of the other is the turn between them, so an
                    // angle near zero means the item faces as its spot does.
                    EXPECT_LT(
                        glm::angle((r.*item)->transform().rotation() * glm::inverse((r.*kSpots[spot])->rotation())),
                        1e-3f);
                }
            }
            const quat pickaxe = r.PickAxe->transform().rotation();
            const quat spot_rotation = (r.*kSpots[size_t(spot_of(r, &ItemRandomize::PickAxe))])->rotation();
            const bool turned = glm::angle(pickaxe * glm::inverse(spot_rotation)) < 1e-3f;
            const bool kept = glm::angle(pickaxe * glm::inverse(pickaxe_own)) < 1e-3f;
            EXPECT_EQ(turned, a == 2 || a == 4);
            EXPECT_EQ(kept, !(a == 2 || a == 4));
        }
    }
}

TEST_F(ItemRandomizeTest, ItemsArePinnedForTheFirstSecondOfGameTimeThenLeftWhereThePlayerPutsThem) {
    ItemRandomize& r = level();
    GameObject& key = *r.VaultKey;
    const vec3 spot = key.transform().position();
    run_for(0.5);
    // Half a second in, the item is moved 4 away and the next frame has to bring it back.
    key.transform().set_position(spot + vec3(0, 0, 4));
    frame();
    EXPECT_EQ(key.transform().position(), spot);

    // A paused game holds the pinning however long it lasts.
    world.time().time_scale = 0;
    // With a time scale of 0 these frames add no game time, so the second must not run out here.
    frames(200);
    EXPECT_FALSE(r.SpawnedItems);
    world.time().time_scale = 1;

    // 0.5 s and 0.6 s of running time add up to more than the one second of pinning; the paused
    // frames count for nothing.
    run_for(0.6);
    EXPECT_TRUE(r.SpawnedItems);
    key.transform().set_position(spot + vec3(0, 0, 4));
    frames(3);
    EXPECT_EQ(key.transform().position(), spot + vec3(0, 0, 4));
}

}  // namespace
