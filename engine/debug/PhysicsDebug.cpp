/*
 * Takes a snapshot of the colliders in the awake scenes, inactive ones included, as structured
 * data or as tab-separated text. physics_dump() formats the result of physics_debug_view(), so
 * both report the same colliders in the same order.
 */
#include "engine/debug/PhysicsDebug.h"

#include <cstdio>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/PhysicsWorld.h"

PhysicsDebugView physics_debug_view(World& world) {
    PhysicsDebugView view;
    auto* physics = world.system<PhysicsWorld>();
    for (Collider* c : world.find_components<Collider>(true)) {
        DebugCollider d;
        d.path = c->game_object().path();
        d.class_name = std::string(c->class_name());
        d.layer = c->game_object().layer();
        d.trigger = c->is_trigger;
        // Without a PhysicsWorld system, every collider reports inactive.
        d.active = physics && physics->is_registered(*c);
        d.shape = c->shape();
        d.local_to_world = c->transform().local_to_world();
        std::tie(d.min, d.max) = c->bounds();
        view.colliders.push_back(std::move(d));
    }
    // With no Navigation system the triangle list stays empty.
    if (auto* nav = world.system<Navigation>()) {
        view.nav_triangles = nav->debug_triangles();
    }
    return view;
}

std::string physics_dump(World& world) {
    std::string out;
    char bounds[160];
    for (const DebugCollider& d : physics_debug_view(world).colliders) {
        const std::string& layer = Layers::name_of(d.layer);
        std::snprintf(bounds, sizeof bounds, "(%.2f, %.2f, %.2f)..(%.2f, %.2f, %.2f)", d.min.x, d.min.y, d.min.z,
                      d.max.x, d.max.y, d.max.z);
        // A layer without a name shows its number, so layer 9 with an empty name prints as
        // layer=9.
        out += d.path + "\t" + d.class_name + "\tlayer=" + (layer.empty() ? std::to_string(d.layer) : layer) + "\t" +
               (d.trigger ? "trigger" : "solid") + "\t" + (d.active ? "active" : "inactive") + "\t" + bounds + "\n";
    }
    return out;
}
