#pragma once

class ExtraSettings;
class Slider;
class World;

// The settings rows (content/prefabs/SettingsRows.prefab.json) shared by the
// pause menu and the main menu's Settings screen: one place fills them from
// the preferences and one stores them, so a new setting is added once.
namespace settings_rows {

// Shows the stored look sensitivity, volume and the extra settings.
void load(World& world, Slider* sensitivity, Slider* volume, ExtraSettings* extras);
// Stores what the rows show.
void store(World& world, const Slider* sensitivity, const Slider* volume, ExtraSettings* extras);

}  // namespace settings_rows

// Puts the stored sound settings in force: the master volume and 3D sound for
// headphones. Cheap when nothing changed, so a menu may call it every frame.
void apply_sound_settings(World& world);
// 3D sound for headphones alone, as stored: the main menu puts it in force as
// the game opens (the volume waits for a pause menu, as it always has).
void apply_headphones(World& world);
