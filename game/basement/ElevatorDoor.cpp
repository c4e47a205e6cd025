#include "game/basement/ElevatorDoor.h"

#include <array>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneManager.h"
#include "game/flow/SceneNames.h"
#include "game/interaction/Labels.h"

namespace {

using Source = Ref<AudioSource> ElevatorDoor::*;
using E = ElevatorDoor;

enum class Lights { Keep, On, Off };
enum class Action { None, Shake, Crash, LoadMainBasement };

// One step of the ride: at t seconds after the entry its sounds start (from
// the beginning, also when already playing), the cabin lights switch and its
// other action runs, all in one frame.
struct RideStep {
    float t;
    std::array<Source, 4> plays;
    Lights lights;
    Action action;
};

// The ride's timeline. The dark phases at 8.6, 10.3 and 12.0 switch off what is
// already off, so they last 0.9 s.
constexpr std::array<RideStep, 19> kRide{{
    {0.0f, {&E::ElevatorAscendSFX}, Lights::Keep, Action::None},
    {3.0f, {&E::ElevatorCinematicBoom1SFX}, Lights::Keep, Action::None},
    {3.2f,
     {&E::ElevatorCinematicBoom2SFX, &E::ElevatorScreech1SFXFast, &E::ElevatorDragSFX},
     Lights::Off,
     Action::Shake},
    {4.2f, {&E::ElevatorScreech1SFX}, Lights::On, Action::None},
    {5.7f, {&E::ElevatorScreech2SFX}, Lights::Off, Action::None},
    {6.3f, {}, Lights::On, Action::None},
    {6.9f, {}, Lights::Off, Action::None},
    {7.2f, {}, Lights::On, Action::None},
    {8.0f, {}, Lights::Off, Action::None},
    {8.6f, {}, Lights::Off, Action::None},
    {8.9f, {}, Lights::On, Action::None},
    {9.7f, {}, Lights::Off, Action::None},
    {10.3f, {}, Lights::Off, Action::None},
    {10.6f, {}, Lights::On, Action::None},
    {11.4f, {&E::ElevatorScreech1SFXSlow}, Lights::Off, Action::None},
    {12.0f, {}, Lights::Off, Action::None},
    {12.3f, {}, Lights::On, Action::None},
    {13.1f,
     {&E::ElevatorBoom3SFX, &E::ElevatorCinematicBoom2SFX, &E::ElevatorCrash1SFX, &E::ElevatorCrash2SFX},
     Lights::Off,
     Action::Crash},
    {17.1f, {}, Lights::Keep, Action::LoadMainBasement},
}};

// The crash silences the ride's long sounds, in this order, after its own have started.
constexpr std::array<Source, 6> kStoppedByCrash{&E::ElevatorScreech1SFXFast, &E::ElevatorScreech1SFXSlow,
                                                &E::ElevatorScreech1SFX,     &E::ElevatorScreech2SFX,
                                                &E::ElevatorDragSFX,         &E::ElevatorAscendSFX};

constexpr float kRideShakeDuration = 10;
constexpr float kRideShakeMagnitude = 0.1f;

}  // namespace

void ElevatorDoor::on_frame() {
    slide_leaves();
    // The trigger tells only of a contact that began: a player who came to
    // stand in the cabin without one (at rest against its back wall, set down
    // there) is found by where they are, so the ride never waits for a step.
    if (!EnteredElevator && player_in_cabin()) {
        enter();
    }
}

bool ElevatorDoor::player_in_cabin() const {
    const GameObject* player = world().find_with_tag("Player");
    const Collider* body = player ? player->get_component<Collider>() : nullptr;
    if (!body || !body->is_active()) {
        return false;
    }
    const auto [body_lo, body_hi] = body->bounds();
    // Asked every frame until the ride: the list is walked in place, not copied.
    for (const auto& component : game_object().components()) {
        const auto* cabin = dynamic_cast<const Collider*>(component.get());
        if (!cabin || !cabin->is_trigger || !cabin->is_active()) {
            continue;
        }
        const auto [lo, hi] = cabin->bounds();
        if (glm::all(glm::lessThanEqual(lo, body_hi)) && glm::all(glm::lessThanEqual(body_lo, hi))) {
            return true;
        }
    }
    return false;
}

void ElevatorDoor::CallElevator() {
    IsOpen = true;
    if (!PressedElevatorButton) {
        if (DoorSFX) {
            DoorSFX->play();
        }
        PressedElevatorButton = true;
    }
}

void ElevatorDoor::on_trigger_enter(Collider& other) {
    if (other.game_object().compare_tag("Player")) {
        enter();
    }
}

void ElevatorDoor::enter() {
    // Every entry closes the doors; only the first starts the ride.
    IsOpen = false;
    if (EnteredElevator) {
        return;
    }
    if (DoorSFX) {
        DoorSFX->play();
    }
    start_sequence(ElevatorEvent());
    // The values for the shake that the ride's third step starts.
    if (camerashake) {
        camerashake->shakeDuration = kRideShakeDuration;
        camerashake->shakeMagnitude = kRideShakeMagnitude;
    }
    EnteredElevator = true;
}

Sequence ElevatorDoor::ElevatorEvent() {
    // Each step is timed from the start rather than from the last step, so the
    // frame rounding of the waits does not add up over the ride.
    const double start = time().time;
    for (const RideStep& step : kRide) {
        const double wait = double(step.t) - (time().time - start);
        if (wait > 0) {
            co_await seconds(float(wait));
        }
        for (Source source : step.plays) {
            if (source && this->*source) {
                (this->*source)->play();
            }
        }
        if (step.lights != Lights::Keep) {
            set_lights(step.lights == Lights::On);
        }
        switch (step.action) {
            case Action::None:
                break;
            case Action::Shake:
                if (camerashake) {
                    camerashake->Shake();
                }
                break;
            case Action::Crash:
                crash();
                break;
            case Action::LoadMainBasement:
                if (auto* scenes = world().system<SceneManager>()) {
                    scenes->load(scene_names::BASETEST);
                }
                break;
        }
    }
}

void ElevatorDoor::set_lights(bool on) {
    interaction::set_active(ElevatorLight.get(), on);
    interaction::set_active(ElevatorLightDummyOn.get(), on);
    interaction::set_active(ElevatorLightDummyOff.get(), !on);
}

void ElevatorDoor::crash() {
    interaction::set_active(BlackScreen.get(), true);
    interaction::set_active(UI.get(), false);
    for (Source source : kStoppedByCrash) {
        if (this->*source) {
            (this->*source)->stop();
        }
    }
}

ERRAND_REGISTER_COMPONENT(ElevatorDoor)
