#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "game/effects/ScreenEffects.h"
#include "game/enemy/Dread.h"
#include "game/flow/PrefsKeys.h"
#include "tests/game/GameFixture.h"
#include "tests/game/SoundProbe.h"

namespace {

// An eye at the origin looking along +Z, a creature to move about, and the
// dread with its heartbeat and the eye's two screen effects.
class DreadTest : public GameFixture {
protected:
    void SetUp() override {
        GameObject& eye = object("Eye", nullptr, {0, 1.6f, 0});
        eye.set_tag("MainCamera");
        eye.add_component<Camera>();
        vignette = &eye.add_component<VignetteEffect>();
        vignette->amount = 0;
        bleach = &eye.add_component<BleachEffect>();
        bleach->strength = 0;
        creature = &object("Creature", nullptr, {0, 0, 40});
        GameObject& d = object("Dread");
        dread = &d.add_component<Dread>();
        heartbeat = &probe.source(d, "Heartbeat", 0.9f);
        dread->Creature.reset(creature);
        dread->Heartbeat.reset(heartbeat);
        dread->Vignette.reset(vignette);
        dread->ColourShift.reset(bleach);
        wake();
    }

    SoundProbe probe;
    GameObject* creature = nullptr;
    Dread* dread = nullptr;
    AudioSource* heartbeat = nullptr;
    VignetteEffect* vignette = nullptr;
    BleachEffect* bleach = nullptr;
};

TEST_F(DreadTest, ANearCreatureQuickensTheHeartAndClosesInTheScreenAndItAllFadesWhenItGoes) {
    run_for(1);
    EXPECT_EQ(dread->dread, 0) << "out of sight and hearing";
    EXPECT_FALSE(heartbeat->is_playing());
    EXPECT_FALSE(vignette->on);

    // Heard round a corner, 3 m off: near full dread within a second and a half.
    object("Wall", nullptr, {0, 1.5f, 1.5f}).add_component<BoxCollider>().size = {6, 3, 0.2f};
    creature->transform().set_position({0, 0, 3});
    run_for(1.5);
    EXPECT_GT(dread->dread, 0.8f);
    EXPECT_TRUE(heartbeat->is_playing());
    EXPECT_GT(heartbeat->volume, 0.7f);
    EXPECT_GT(heartbeat->pitch, 1.5f);
    EXPECT_TRUE(vignette->on);
    EXPECT_GT(vignette->amount, 1.2f);
    EXPECT_TRUE(bleach->on);
    EXPECT_GT(bleach->strength, 0.45f);

    // Too far to hear behind the wall, not seen through it: it fades over three seconds.
    creature->transform().set_position({0, 0, 10});
    const float before = dread->dread;
    run_for(1.5);
    EXPECT_NEAR(dread->dread, before - 0.5f, 0.03f);
    run_for(1.6);
    EXPECT_EQ(dread->dread, 0);
    EXPECT_FALSE(heartbeat->is_playing());
    EXPECT_FALSE(vignette->on);
    EXPECT_FALSE(bleach->on);

    // As far but in plain sight: a lesser dread.
    scene->find("Wall")->set_active(false);
    run_for(2);
    EXPECT_NEAR(dread->dread, 1 - 8.0f / 14, 0.05f);
}

TEST_F(DreadTest, ReducedScreenEffectsKeepTheHeartbeatAndLeaveTheScreenAlone) {
    world.system<Preferences>()->set_int(prefs_keys::ReduceEffects.name, 1);
    creature->transform().set_position({0, 0, 2});
    run_for(1);
    EXPECT_GT(dread->dread, 0.8f);
    EXPECT_TRUE(heartbeat->is_playing());
    EXPECT_FALSE(vignette->on);
    EXPECT_EQ(vignette->amount, 0);
    EXPECT_FALSE(bleach->on);
}

}  // namespace
