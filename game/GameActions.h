#pragma once

// The game's input actions, as content/input/bindings.json names them and
// binds them to keys and pad buttons; the engine knows none of them.
namespace game_action {

// Clicks the interaction button ("clicks" in the bindings).
inline constexpr const char* kInteract = "Interact";
// Clicks the drop button.
inline constexpr const char* kDrop = "Drop";
// Clicks the pause button.
inline constexpr const char* kPause = "Pause";
// Held, the player jumps (PlayerController).
inline constexpr const char* kJump = "Jump";
// Clicks the journal's button: opens the journal, and shuts it from inside.
inline constexpr const char* kJournal = "Journal";

}  // namespace game_action
