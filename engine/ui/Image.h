#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Sprite.h"

// A picture or a plain colour filling the element's rect, tinted by color
// (alpha included). An empty sprite draws the colour alone, as panels do.
// raycast_target makes it stop touches from reaching widgets below it.
class Image : public Component {
public:
    Asset<Sprite> sprite;
    Color color{1, 1, 1, 1};
    bool raycast_target = false;
    bool preserve_aspect = false;

    // Sets a sprite made at run time (a downloaded picture).
    void set_sprite(std::shared_ptr<Sprite> s);
};
BOOST_DESCRIBE_STRUCT(Image, (Component), (sprite, color, raycast_target, preserve_aspect))
