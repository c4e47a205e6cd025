#pragma once
#include <algorithm>
#include <array>
#include <string_view>

class Preferences;

// Every key the game keeps in the preferences store, in one table. A key that
// was never written reads 0 from the store; the settings are read through
// setting(), which gives the key's default instead. Float keys hold whole
// numbers and are compared for exact equality. docs/preferences.md lists who
// writes and reads each key.
enum class PrefType { Int, Float };

struct PrefKey {
    std::string_view name;
    PrefType type = PrefType::Float;
    // The value a player starts with, and what setting() reads for a missing key.
    float default_value = 0;
    std::string_view meaning;
    // The range a reader gets: a settings slider's range. Stored values outside
    // it (a hand-edited file) are clamped when read.
    float min = -3.4e38f;
    float max = 3.4e38f;
};

namespace prefs_keys {

// 1 once the opening has been played; anything else starts a new game.
inline constexpr PrefKey FirstScenePlayed{"FirstScenePlayed", PrefType::Float, 0, "1 once the opening was played"};
// Build index of the scene in which a SceneSaver last ran.
inline constexpr PrefKey SavedScene{"SavedScene", PrefType::Int, 0, "build index of the scene to resume"};
// "LevelUnlockN" holds N once stage N is unlocked. Only 1 to 5 are read.
inline constexpr std::array<PrefKey, 11> LevelUnlock{{
    {"LevelUnlock1", PrefType::Float, 0, "1 once stage 1 is unlocked"},
    {"LevelUnlock2", PrefType::Float, 0, "2 once stage 2 is unlocked"},
    {"LevelUnlock3", PrefType::Float, 0, "3 once stage 3 is unlocked"},
    {"LevelUnlock4", PrefType::Float, 0, "4 once stage 4 is unlocked"},
    {"LevelUnlock5", PrefType::Float, 0, "5 once stage 5 is unlocked"},
    {"LevelUnlock6", PrefType::Float, 0, "6 once stage 6 is unlocked (read by nothing)"},
    {"LevelUnlock7", PrefType::Float, 0, "7 once stage 7 is unlocked (read by nothing)"},
    {"LevelUnlock8", PrefType::Float, 0, "8 once stage 8 is unlocked (read by nothing)"},
    {"LevelUnlock9", PrefType::Float, 0, "9 once stage 9 is unlocked (read by nothing)"},
    {"LevelUnlock10", PrefType::Float, 0, "10 once stage 10 is unlocked (read by nothing)"},
    {"LevelUnlock11", PrefType::Float, 0, "11 once stage 11 is unlocked (read by nothing)"},
}};
inline constexpr int kStageCount = int(LevelUnlock.size());
// Look sensitivity; the settings defaults write 10, and a scene started
// before they ran looks at 10 too. The pause menu's slider runs from 1 to 30.
inline constexpr PrefKey CameraSensitivity{"CameraSensitivity", PrefType::Float, 10, "look sensitivity", 1, 30};
// Master volume 0..1; the settings defaults write 1 (heard before they ran too).
inline constexpr PrefKey GameAudio{"GameAudio", PrefType::Float, 1, "master volume, 0 to 1", 0, 1};
// 1 once the first-launch defaults have been settled.
inline constexpr PrefKey DefaultSettings{"DefaultSettings", PrefType::Float, 0, "1 once the defaults are settled"};

// The extra settings of the pause menu. Nothing writes them until the player
// applies the pause menu, so a missing key means its default (use setting()).
inline constexpr PrefKey InvertLook{"InvertLook", PrefType::Float, 0, "1 inverts the vertical look"};
inline constexpr PrefKey HeadBob{"HeadBob", PrefType::Float, 1, "1 bobs the head while walking, 0 keeps it still"};
// 1 shows captions for the game's sounds.
inline constexpr PrefKey Captions{"Captions", PrefType::Int, 0, "1 shows captions for sounds"};
// 1 once the player lets the game show the device camera's picture.
inline constexpr PrefKey AllowCamera{"AllowCamera", PrefType::Int, 0, "1 lets the game use the camera"};
// A pad stick deflected less than this (0 to 0.9 of its travel) reads as at rest.
inline constexpr float kStickDeadZoneMax = 0.9f;
inline constexpr PrefKey StickDeadZone{
    "StickDeadZone", PrefType::Float, 0.15f, "a pad stick's dead zone, 0 to 0.9 of its travel", 0, kStickDeadZoneMax};
inline constexpr float kFieldOfViewMin = 50;
inline constexpr float kFieldOfViewMax = 100;
inline constexpr PrefKey FieldOfView{
    "FieldOfView",   PrefType::Float, 60, "the camera's vertical field of view, degrees",
    kFieldOfViewMin, kFieldOfViewMax};
// 1 keeps the creature from ever catching the player; it still patrols, sees and chases.
inline constexpr PrefKey SafeMode{"SafeMode", PrefType::Int, 0, "1: the creature never catches the player"};
// 1 mixes the sound in 3D for headphones (HRTF); off until the player asks for it.
inline constexpr PrefKey Headphones{"Headphones", PrefType::Int, 0, "1: 3D sound for headphones"};
// 1 keeps the screen still where the game would darken or tint it (the dread
// of the creature's nearness); the sounds stay.
inline constexpr PrefKey ReduceEffects{"ReduceEffects", PrefType::Int, 0, "1: reduce flashing and screen effects"};

// The screen filter the player looks through: 0 for none, else one of the
// screen effects by its place in kScreenFilters (from 1).
struct ScreenFilterName {
    // The effect's class, and its name in the settings row.
    std::string_view effect;
    std::string_view label;
};
inline constexpr std::array<ScreenFilterName, 23> kScreenFilters{{
    {"BadTVEffect", "Bad TV"},         {"BarrelBlurEffect", "Barrel blur"}, {"BleachEffect", "Bleach"},
    {"BloomEffect", "Bloom"},          {"BrightContrastEffect", "Bright"},  {"DotMatrixEffect", "Dot matrix"},
    {"EmbossEffect", "Emboss"},        {"HarfToneEffect", "Half tone"},     {"HueSaturationEffect", "Hue"},
    {"InstaColorEffect", "Old photo"}, {"KaleidoscopeEffect", "Kaleido"},   {"LinesEffect", "Lines"},
    {"MirrorEffect", "Mirror"},        {"PixcelateEffect", "Pixelate"},     {"PolarPixelateEffect", "Polar"},
    {"PosterizeEffect", "Posterize"},  {"RGBShiftEffect", "RGB shift"},     {"RippleEffect", "Ripple"},
    {"ScanlinesEffect", "Scanlines"},  {"SlicesEffect", "Slices"},          {"TiltShiftEffect", "Tilt shift"},
    {"TraceEdgesEffect", "Edges"},     {"VignetteEffect", "Vignette"},
}};
// 1 lets the flashlight (and the other dynamic lights) cast shadows; 0 for slow machines.
inline constexpr PrefKey Shadows{"Shadows", PrefType::Int, 1, "1: the flashlight casts shadows", 0, 1};
// The picture's brightness: the frame's gamma is its inverse, so 1 leaves the
// picture as made and more lifts the dark tones. Set on the calibration screen.
inline constexpr float kBrightnessMin = 0.5f;
inline constexpr float kBrightnessMax = 2.0f;
inline constexpr PrefKey Brightness{
    "Brightness",   PrefType::Float, 1, "the picture's brightness, 0.5 to 2 (gamma 1 / brightness)",
    kBrightnessMin, kBrightnessMax};
// The frame's gamma for a brightness: 1 at the default, lower (lifting the
// dark tones) as the brightness rises. The display and its calibration screen
// both go by it.
inline float gamma_for_brightness(float brightness) {
    return 1.0f / std::clamp(brightness, kBrightnessMin, kBrightnessMax);
}
// 1 once the player has been through the brightness screen (shown at the first start).
inline constexpr PrefKey BrightnessChecked{"BrightnessChecked", PrefType::Int, 0, "1 once brightness was set"};

// The 3D image's size: 0 lets it follow the frame time (between half and the
// whole window, to keep the frame rate), else a fixed share in per cent, one of
// kResolutions. Any other stored value reads as automatic.
inline constexpr PrefKey Resolution{
    "Resolution", PrefType::Int, 0, "the 3D image's size: 0 automatic, else 100, 75 or 50 per cent", 0, 100};
// The "Resolution" row's choices in the order it steps through them.
inline constexpr std::array<int, 4> kResolutions{0, 100, 75, 50};
// A stored value as one of kResolutions (automatic where it is none of them).
inline constexpr int resolution_choice(float stored) {
    for (int r : kResolutions) {
        if (stored == float(r)) {
            return r;
        }
    }
    return 0;
}

inline constexpr PrefKey ScreenFilter{
    "ScreenFilter", PrefType::Int, 0, "the screen filter: 0 none, 1 to 23 an effect", 0, float(kScreenFilters.size())};

// The whole table, in the order above.
inline constexpr std::array<PrefKey, 30> kAll{{
    FirstScenePlayed, SavedScene,        LevelUnlock[0], LevelUnlock[1],  LevelUnlock[2],    LevelUnlock[3],
    LevelUnlock[4],   LevelUnlock[5],    LevelUnlock[6], LevelUnlock[7],  LevelUnlock[8],    LevelUnlock[9],
    LevelUnlock[10],  CameraSensitivity, GameAudio,      DefaultSettings, InvertLook,        HeadBob,
    FieldOfView,      Captions,          AllowCamera,    StickDeadZone,   SafeMode,          Headphones,
    ReduceEffects,    ScreenFilter,      Shadows,        Brightness,      BrightnessChecked, Resolution,
}};

// The unlock key of stage n, or null outside 1..11.
inline constexpr const PrefKey* level_unlock(int n) {
    return n >= 1 && n <= kStageCount ? &LevelUnlock[size_t(n - 1)] : nullptr;
}

}  // namespace prefs_keys

// A setting as the game should use it: the stored value (a stored 0 stays 0),
// or the key's default while nothing has written it: a scene opened directly on
// fresh preferences, before the menu's first-launch defaults, looks and sounds
// as after them.
float setting(const Preferences& prefs, const PrefKey& key);

// Tells the preferences store each key's type and range, so a value in the
// wrong section or out of range is read the way the game means it. Called
// before the first store is made (the app, the game tests, the fuzz harnesses).
void register_pref_rules();
