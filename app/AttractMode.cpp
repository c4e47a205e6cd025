#include "app/AttractMode.h"

#include <array>
#include <string>

#include "app/Autoplay.h"
#include "app/ScriptDriver.h"
#include "app/ScriptHands.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SceneNames.h"
#include "game/menus/TrailerPlayer.h"

namespace {

// One shot of the cut: the scene the bot starts in, the moment it is there to
// show (a log line, or the creature near for the empty one), how long it runs
// on after that moment, and the longest it may take in all.
struct Cut {
    const char* scene;
    const char* moment;
    double after;
    double longest;
};
constexpr std::array<Cut, 3> kCuts{{
    {"BlankScene2", "Play Lights out Event", 6, 120},
    {"Basement", "CellDoor has broken open", 4, 60},
    {"BASETEST", "", 8, 60},
}};
// How near the creature comes for the last shot's moment.
constexpr float kCreatureNear = 10.0f;

}  // namespace

AttractMode::AttractMode(World& world) : world_(world) {
    auto& trailer = world.add_system(std::make_unique<TrailerPlayer>());
    trailer.play = [this] { requested_ = true; };
    log_sink_ = Log::add_sink([this](const LogEntry& line) {
        if (bot_ && since_moment_ < 0 && kCuts[cut_].moment[0] && line.text == kCuts[cut_].moment) {
            since_moment_ = 0;
        }
    });
}

AttractMode::~AttractMode() {
    Log::remove_sink(log_sink_);
    if (auto* trailer = world_.system<TrailerPlayer>()) {
        trailer->play = nullptr;
    }
    if (bot_) {
        end_cut();
        if (auto* prefs = world_.system<Preferences>()) {
            prefs->release();
        }
    }
}

bool AttractMode::before_frame(float dt) {
    Input* input = world_.system<Input>();
    if (requested_ && !bot_) {
        requested_ = false;
        if (auto* prefs = world_.system<Preferences>()) {
            prefs->hold();
            prefs->set_int(prefs_keys::Captions.name, 1);
            prefs->set_int(prefs_keys::SafeMode.name, 0);
        }
        presses_ = input ? input->player_presses() : 0;
        cut_ = 0;
        Log::info("attract mode: playing the trailer");
        begin_cut();
    }
    if (!bot_) {
        return true;
    }
    if (input && input->player_presses() != presses_) {
        // The press that ends the trailer must not act in the menu too.
        input->swallow_all_but({});
        finish();
        return true;
    }
    cut_seconds_ += dt;
    if (since_moment_ >= 0) {
        since_moment_ += dt;
    } else if (!kCuts[cut_].moment[0]) {
        GameObject* creature = world_.find_path("Creature");
        GameObject* player = world_.find_with_tag("Player");
        if (creature && player && creature->active_in_hierarchy() &&
            glm::distance(creature->transform().position(), player->transform().position()) < kCreatureNear) {
            since_moment_ = 0;
        }
    }
    const bool over = cut_seconds_ >= kCuts[cut_].longest || since_moment_ >= kCuts[cut_].after;
    if (over || !bot_->before_frame(dt)) {
        end_cut();
        if (++cut_ < kCuts.size()) {
            begin_cut();
        } else {
            finish();
        }
    }
    return true;
}

void AttractMode::begin_cut() {
    hands_ = std::make_unique<ScriptDriver>();
    add_input_commands(*hands_);
    bot_ = std::make_unique<Autoplay>(*hands_, true, "End", kCuts[cut_].scene);
    bot_->attach(world_);
    cut_seconds_ = 0;
    since_moment_ = -1;
}

void AttractMode::end_cut() {
    bot_.reset();
    hands_.reset();
    // Let go of what the bot held: the stick and its fingers.
    if (Input* input = world_.system<Input>()) {
        input->hold_joystick({0, 0});
        for (const Touch& t : input->touches()) {
            if (t.source == TouchSource::Script && t.phase != TouchPhase::Ended) {
                input->end_touch(t.finger_id);
            }
        }
    }
}

void AttractMode::finish() {
    end_cut();
    if (auto* prefs = world_.system<Preferences>()) {
        prefs->release();
    }
    world_.time().time_scale = 1;
    Log::info("attract mode: back to the menu");
    if (auto* scenes = world_.system<SceneManager>()) {
        scenes->load(scene_names::MainMenu);
    }
}
