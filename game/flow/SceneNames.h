#pragma once
#include <array>
#include <string_view>

// The scene catalogue: every scene name the code loads. The build list itself
// (which fixes the indices stored under "SavedScene") is content/scenes/catalogue.json.
namespace scene_names {

inline constexpr std::string_view MainMenu = "Main Menu";
inline constexpr std::string_view IntroCutScene = "IntroCutScene";
// The store.
inline constexpr std::string_view BlankScene2 = "BlankScene2";
// The basement intro.
inline constexpr std::string_view Basement = "Basement";
// The main basement.
inline constexpr std::string_view BASETEST = "BASETEST";
inline constexpr std::string_view End = "End";
inline constexpr std::string_view PlayerScene = "PlayerScene";
inline constexpr std::string_view MainScene = "MainScene";

// The scene of stage N (1 to 5), as the stage select loads them.
inline constexpr std::array<std::string_view, 5> kStages{IntroCutScene, BlankScene2, Basement, BASETEST, End};

}  // namespace scene_names
