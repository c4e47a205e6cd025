/*
 * Switches row objects on and off by name so that one of two pages shows, and puts brackets round
 * that page's tab. The start and both tab handlers share one function, which keeps Page, rows and
 * tabs in step.
 */
#include "game/menus/SettingsPages.h"

#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

ERRAND_REGISTER_COMPONENT(SettingsPages)

void SettingsPages::ShowGeneral() {
    show(0);
}

void SettingsPages::ShowPicture() {
    show(1);
}

void SettingsPages::on_start() {
    show(Page);
}

void SettingsPages::show(int page) {
    // Anything but 1 becomes 0, so a Page of 7 shows the general rows.
    Page = page == 1 ? 1 : 0;
    for (int p = 0; p < 2; ++p) {
        std::istringstream names(p == 0 ? GeneralRows : PictureRows);
        std::string name;
        while (names >> name) {
            if (GameObject* row = game_object().find_child(name)) {
                row->set_active(p == Page);
            } else {
                Log::warning("SettingsPages on " + game_object().name() + ": no row named " + name);
            }
        }
    }
    if (GeneralTabText) {
        GeneralTabText->text = Page == 0 ? "[ General ]" : "General";
    }
    if (PictureTabText) {
        PictureTabText->text = Page == 1 ? "[ Picture ]" : "Picture";
    }
}
