/*
 * Describes a model as a collider shape by its name and folder; without a Content system in the
 * world, the folder stays empty.
 */
#include "engine/physics/ModelCollider.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"

ColliderShape ModelCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Model;
    s.center = center;
    s.mesh = model;
    if (const Content* content = world().system<Content>()) {
        s.content_dir = content->directory();
    }
    return s;
}

ERRAND_REGISTER_COMPONENT(ModelCollider)
