#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "game/enemy/CatchManager.h"
#include "game/interaction/Wiring.h"
#include "game/puzzles/PuzzleChecker.h"
#include "tests/game/GameFixture.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Stand-ins registered under the names of the table's classes, each getting
// one wire's member wrong.
class FlushMisspelt : public Component {
public:
    void FlushToilett() {}
};
BOOST_DESCRIBE_STRUCT(FlushMisspelt, (Component), (FlushToilett))

class BreakerWithArgument : public Component {
public:
    void HandleSwitch(int) {}
};
BOOST_DESCRIBE_STRUCT(BreakerWithArgument, (Component), (HandleSwitch))

class PlateWithFlagTrigger : public Component {
public:
    bool DoorTrigger = false;
};
BOOST_DESCRIBE_STRUCT(PlateWithFlagTrigger, (Component), (DoorTrigger))

// Every class the game looks up by name and every member it reaches by name
// is one the registered classes have, of the kind the code uses it as: a typo
// in the table ("WCSfx", "FlushToilett") fails here and in --check-content.
TEST(WiringTest, EveryWireNamesARegisteredClassAndMember) {
    EXPECT_THAT(wiring_faults(ClassRegistry::instance()), IsEmpty());
}

TEST(WiringTest, AFaultNamesTheWireAndWhatTheClassLacks) {
    ClassRegistry registry;
    registry.add<FlushMisspelt>("WCsfx");
    registry.add<BreakerWithArgument>("SwitchBreaker");
    registry.add<PlateWithFlagTrigger>("CheckItemPlate");
    const std::vector<std::string> faults = wiring_faults(registry);
    EXPECT_THAT(faults, Contains("WCsfx.FlushToilet: WCsfx has no method FlushToilet"));
    EXPECT_THAT(faults, Contains("SwitchBreaker.HandleSwitch: the method takes an argument"));
    EXPECT_THAT(faults, Contains("CheckItemPlate.DoorTrigger: the field is not an object reference"));
    EXPECT_THAT(faults, Contains("PlayerRaycast: no component class is named PlayerRaycast"));
    // A class that is there is not also reported as missing.
    EXPECT_THAT(faults, ::testing::Not(Contains(HasSubstr("no component class is named WCsfx"))));
}

class WiringStartTest : public GameFixture {};

// A reference the content points at the wrong class is said at start, once for
// the reference and once for each member the component would have reached by
// name on it; a right one says nothing.
TEST_F(WiringStartTest, AWrongClassIsRefusedWhenTheComponentStarts) {
    auto& checker = object("Vault").add_component<PuzzleChecker>();
    AudioSource& sound = object("Alarm").add_component<AudioSource>();
    checker.basementray.reset(&sound);
    LogCapture log;
    wake();
    EXPECT_TRUE(
        log.contains("Vault#PuzzleChecker: wrong reference: basementray: Alarm#AudioSource is not a "
                     "PlayerRaycastBasementMain"));
    EXPECT_TRUE(
        log.contains("Vault#PuzzleChecker: PlayerRaycastBasementMain.PulledLever: Alarm#AudioSource is not a "
                     "PlayerRaycastBasementMain"));
}

TEST_F(WiringStartTest, ATypedReferenceAndANamedOneOfTheRightClassPass) {
    auto& catcher = object("Catch").add_component<CatchManager>();
    catcher.basecast.reset(ClassRegistry::instance().create_on(object("Ray"), "PlayerRaycastBasementMain"));
    LogCapture log;
    wake();
    for (const LogLine& line : log.lines()) {
        EXPECT_THAT(line.text, ::testing::Not(HasSubstr("wrong reference"))) << line.text;
        EXPECT_THAT(line.text, ::testing::Not(HasSubstr("is not a"))) << line.text;
    }
}

}  // namespace
