#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Reflection.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/Text.h"
#include "game/effects/ScreenEffectCue.h"
#include "game/effects/ScreenEffects.h"
#include "game/effects/ScreenFilter.h"
#include "game/flow/PrefsKeys.h"
#include "game/menus/ExtraSettings.h"
#include "tests/game/GameFixture.h"

namespace {

using prefs_keys::kScreenFilters;

// The settings row offers every effect the game has, each once.
TEST(ScreenFilterNames, TheFiltersAreEveryScreenEffectOnce) {
    std::set<std::string> listed;
    for (const auto& f : kScreenFilters) {
        const ClassInfo* info = ClassRegistry::instance().find(f.effect);
        ASSERT_NE(info, nullptr) << f.effect;
        EXPECT_NE(info->field("on"), nullptr) << f.effect;
        EXPECT_TRUE(listed.insert(std::string(f.effect)).second) << f.effect;
    }
    EXPECT_EQ(listed.size(), 23u);
}

// The player's camera as the prefab has it, with the filter, and a scene's
// own vignette after it (as the main basement adds one for its dread).
class ScreenFilterTest : public GameFixture {
protected:
    void SetUp() override {
        GameObject& cam = object("Camera");
        filter = &cam.add_component<ScreenFilter>();
        scenes_vignette = dynamic_cast<ScreenEffect*>(ClassRegistry::instance().create_on(cam, "VignetteEffect"));
        scenes_vignette->on = true;
        extras = &object("Rows").add_component<ExtraSettings>();
        extras->ScreenFilterText = &object("Label").add_component<Text>();
        wake();
    }
    // The filter's own effects that are on, by class.
    std::set<std::string> on() const {
        std::set<std::string> out;
        for (const auto& c : filter->game_object().components()) {
            auto* e = dynamic_cast<ScreenEffect*>(c.get());
            if (e && e != scenes_vignette && e->on) {
                out.insert(std::string(c->class_name()));
            }
        }
        return out;
    }
    ScreenFilter* filter = nullptr;
    ScreenEffect* scenes_vignette = nullptr;
    ExtraSettings* extras = nullptr;
};

TEST_F(ScreenFilterTest, TheRowStepsThroughEveryFilterAndTheCameraShowsTheStoredOne) {
    EXPECT_EQ(on(), std::set<std::string>{}) << "no filter on a fresh install";
    EXPECT_TRUE(scenes_vignette->on);
    extras->LoadSettings();
    EXPECT_EQ(extras->ScreenFilterText->text, "Screen filter: Off");

    for (int i = 0; i < 4; ++i) {
        extras->NextScreenFilter();
    }
    EXPECT_EQ(extras->ScreenFilterText->text, "Screen filter: Bloom");
    frame();
    EXPECT_EQ(on(), std::set<std::string>{}) << "nothing changes before the row is applied";
    extras->SaveSettings();
    frame();
    EXPECT_EQ(on(), std::set<std::string>{"BloomEffect"});

    // On to the last, the vignette, then round to none.
    for (int i = 4; i < 23; ++i) {
        extras->NextScreenFilter();
    }
    EXPECT_EQ(extras->ScreenFilterText->text, "Screen filter: Vignette");
    extras->SaveSettings();
    frame();
    EXPECT_EQ(on(), std::set<std::string>{"VignetteEffect"});
    extras->NextScreenFilter();
    EXPECT_EQ(extras->ScreenFilterText->text, "Screen filter: Off");
    extras->SaveSettings();
    frame();
    EXPECT_EQ(on(), std::set<std::string>{});
    EXPECT_TRUE(scenes_vignette->on) << "the scene's own effect is left alone";

    // A hand-edited value out of range reads as the nearest filter; a filter
    // picked again reuses the effect it added the first time.
    world.system<Preferences>()->set_int(prefs_keys::ScreenFilter.name, 99);
    frame();
    EXPECT_EQ(on(), std::set<std::string>{"VignetteEffect"});
    size_t vignettes = 0;
    for (const auto& c : filter->game_object().components()) {
        vignettes += c->class_name() == "VignetteEffect";
    }
    EXPECT_EQ(vignettes, 2u) << "the scene's and the filter's";
    EXPECT_EQ(filter->game_object().get_component<ScreenEffect>(), scenes_vignette)
        << "the scene's effect stays the first of its kind, the one its references name";
}

// A cue switches the scene's own effect with its moment and leaves the
// filter's one of the same kind alone.
TEST_F(ScreenFilterTest, ACueShowsTheScenesEffectForItsMomentOnly) {
    GameObject& cam = filter->game_object();
    // The cue follows the scene's effect, as the scenes place them.
    auto& by_object = cam.add_component<ScreenEffectCue>();
    by_object.EffectClass = "VignetteEffect";
    GameObject& paper = object("Paper");
    paper.set_active(false);
    by_object.WhileShown = &paper;
    world.system<Preferences>()->set_int(prefs_keys::ScreenFilter.name, 23);
    frame();
    frame();
    EXPECT_FALSE(scenes_vignette->on) << "no moment yet";
    EXPECT_EQ(on(), std::set<std::string>{"VignetteEffect"}) << "the filter's vignette stays on";
    paper.set_active(true);
    frame();
    EXPECT_TRUE(scenes_vignette->on);
    paper.set_active(false);
    frame();
    EXPECT_FALSE(scenes_vignette->on);

    // By a flag of another component: here the settings' own "Captions".
    by_object.WhileShown = nullptr;
    by_object.WhileFlagOf = extras;
    by_object.Flag = "Captions";
    extras->ToggleCaptions();
    frame();
    EXPECT_TRUE(scenes_vignette->on);
    // The player's "Reduce flashing and screen effects" keeps it off.
    world.system<Preferences>()->set_int(prefs_keys::ReduceEffects.name, 1);
    frame();
    EXPECT_FALSE(scenes_vignette->on);
    world.system<Preferences>()->set_int(prefs_keys::ReduceEffects.name, 0);
    extras->ToggleCaptions();
    frame();
    EXPECT_FALSE(scenes_vignette->on);
    EXPECT_EQ(on(), std::set<std::string>{"VignetteEffect"});
}

}  // namespace
