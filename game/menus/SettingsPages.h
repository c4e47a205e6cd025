#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ReferenceMarks.h"
#include "engine/ui/Text.h"

// The settings rows in pages, one shown at a time: the general rows, and the
// picture's (shadows, brightness). Each page lists its rows' objects by name,
// children of this object, so every row keeps its place and its path whichever
// page holds it. The tab buttons switch pages: tapped, or focused with the
// arrows or the D-pad and pressed.
class SettingsPages : public Component {
public:
    // Names of the rows' objects, separated by spaces.
    std::string GeneralRows;
    std::string PictureRows;
    Ref<Text> GeneralTabText;
    Ref<Text> PictureTabText;
    // 0 the general page, 1 the picture page.
    int Page = 0;

    void ShowGeneral();
    void ShowPicture();

protected:
    void on_start() override;

private:
    void show(int page);
};
BOOST_DESCRIBE_STRUCT(SettingsPages, (Component),
                      (GeneralRows, PictureRows, GeneralTabText, PictureTabText, Page, ShowGeneral, ShowPicture))
ERRAND_OPTIONAL_REFERENCES(SettingsPages, GeneralTabText, PictureTabText)
