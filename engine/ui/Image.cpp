/*
 * Assigns a sprite at run time, keeping its name and pointer together; null clears both.
 */
#include "engine/ui/Image.h"

void Image::set_sprite(std::shared_ptr<Sprite> s) {
    sprite.name = s ? s->name : std::string();
    sprite.loaded = std::move(s);
}

ERRAND_REGISTER_COMPONENT(Image)
