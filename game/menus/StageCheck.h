#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

// The stage select's five slots: locked pictures until a stage's unlock key
// holds its number, then the unlocked picture and the slot's play button.
class StageCheck : public Component {
public:
    Ref<Image> PlaceholderImage1;
    Asset<Sprite> LockedImage1;
    Asset<Sprite> UnlockedImage1;
    Ref<GameObject> Button1;
    Ref<Image> PlaceholderImage2;
    Asset<Sprite> LockedImage2;
    Asset<Sprite> UnlockedImage2;
    Ref<GameObject> Button2;
    Ref<Image> PlaceholderImage3;
    Asset<Sprite> LockedImage3;
    Asset<Sprite> UnlockedImage3;
    Ref<GameObject> Button3;
    Ref<Image> PlaceholderImage4;
    Asset<Sprite> LockedImage4;
    Asset<Sprite> UnlockedImage4;
    Ref<GameObject> Button4;
    Ref<Image> PlaceholderImage5;
    Asset<Sprite> LockedImage5;
    Asset<Sprite> UnlockedImage5;
    Ref<GameObject> Button5;

    // The unlock values last read.
    float L1 = 0;
    float L2 = 0;
    float L3 = 0;
    float L4 = 0;
    float L5 = 0;
    // Where a click on a locked slot's picture says so; cleared after a while.
    Ref<Text> LockedText;

    // A slot's picture was clicked: a locked stage says that it is locked. One
    // handler per slot, as button bindings take no argument.
    void LockedClick1() { ShowLocked(1); }
    void LockedClick2() { ShowLocked(2); }
    void LockedClick3() { ShowLocked(3); }
    void LockedClick4() { ShowLocked(4); }
    void LockedClick5() { ShowLocked(5); }
    void ShowLocked(int stage);
    void HideLocked();

protected:
    void on_start() override;
    void on_frame() override;

private:
    struct Slot {
        Ref<Image>* image;
        Asset<Sprite>* locked;
        Asset<Sprite>* unlocked;
        Ref<GameObject>* button;
        float* value;
    };
    std::array<Slot, 5> slots();
};
BOOST_DESCRIBE_STRUCT(StageCheck, (Component),
                      (PlaceholderImage1, LockedImage1, UnlockedImage1, Button1, PlaceholderImage2, LockedImage2,
                       UnlockedImage2, Button2, PlaceholderImage3, LockedImage3, UnlockedImage3, Button3,
                       PlaceholderImage4, LockedImage4, UnlockedImage4, Button4, PlaceholderImage5, LockedImage5,
                       UnlockedImage5, Button5, L1, L2, L3, L4, L5, LockedText, LockedClick1, LockedClick2,
                       LockedClick3, LockedClick4, LockedClick5, ShowLocked, HideLocked))
