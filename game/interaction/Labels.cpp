/*
 * Small setters for labels, objects and outlines that skip a null pointer, so callers can pass
 * unset references straight in.
 */
#include "game/interaction/Labels.h"

#include "engine/core/GameObject.h"
#include "engine/render/Outline.h"
#include "engine/ui/Text.h"

namespace interaction {

void set_text(Text* label, std::string_view text) {
    if (label && label->text != text) {
        label->text = text;
    }
}

void set_active(GameObject* object, bool active) {
    if (object) {
        object->set_active(active);
    }
}

void set_outline_width(GameObject* object, float width) {
    if (!object) {
        return;
    }
    // Later calls find the outline added here and change only its width.
    auto* outline = object->get_component<Outline>();
    if (!outline) {
        outline = &object->add_component<Outline>();
    }
    outline->width = width;
}

}  // namespace interaction
