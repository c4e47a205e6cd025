/*
 * Keeps the tree of objects and decides when component hooks run. A parent owns its children
 * through children_, and the scene owns the roots; child_view_ repeats the same order as raw
 * pointers and has to be rebuilt after each change to children_. Activity flows downwards:
 * active_in_hierarchy_ is a cached result that update_active_in_hierarchy recomputes when an
 * object's own flag, its parent or its awake state changes. Until wake() has marked an object
 * awake, set_active and add_component only record state and run no hooks.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

World& GameObject::world() const {
    return scene_->world();
}

void GameObject::set_active(bool active) {
    if (active_self_ == active) {
        return;
    }
    active_self_ = active;
    // Before waking, only the flag is stored; the walk started by wake() reads it later.
    if (!awake_) {
        return;
    }
    bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
    update_active_in_hierarchy(parent_active, true);
}

void GameObject::update_active_in_hierarchy(bool parent_active, bool run_hooks) {
    bool now = parent_active && active_self_ && !destroy_pending_;
    // Children depend on this object only through this one value, so an unchanged result ends the
    // walk. A child switched off by its own flag stays false when its parent toggles, and its
    // subtree is not visited.
    if (now == active_in_hierarchy_) {
        return;
    }
    active_in_hierarchy_ = now;
    if (run_hooks) {
        // Index loops: a hook may add components or children while we walk.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (now) {
                // A hook of an earlier component may have deactivated this object. That nested
                // call has already run the deactivation pass over the components, so the rest must
                // not be created or activated here.
                if (!active_in_hierarchy_) {
                    break;
                }
                c.run_created();
                // run_created may disable the component or deactivate the object, so both are read
                // again after it.
                if (c.enabled() && active_in_hierarchy_) {
                    c.run_activate();
                }
            } else {
                world().cancel_sequences(c);
                c.run_deactivate();
            }
        }
    }
    for (size_t i = 0; i < child_view_.size(); ++i) {
        // Passes the field rather than `now`, since a hook above may have changed it through a
        // nested call.
        child_view_[i]->update_active_in_hierarchy(active_in_hierarchy_, run_hooks);
    }
}

void GameObject::wake(bool run_hooks) {
    awake_ = true;
    for (GameObject* child : child_view_) {
        // Descendants are only marked awake here. The root then starts a single activation walk,
        // so hooks first run when the whole tree is awake.
        child->wake(false);
    }
    if (run_hooks && !parent_) {
        update_active_in_hierarchy(true, true);
    }
}

void GameObject::rebuild_child_view() {
    child_view_.clear();
    for (auto& c : children_) {
        child_view_.push_back(c.get());
    }
}

void GameObject::set_parent(GameObject* new_parent, bool keep_world_pose) {
    if (new_parent == parent_) {
        return;
    }
    for (GameObject* p = new_parent; p; p = p->parent_) {
        if (p == this) {
            return;  // Would make a cycle.
        }
    }
    // The world pose is read while the old parent is still linked, because the move changes what
    // the local values mean.
    vec3 world_position = transform_.position();
    quat world_rotation = transform_.rotation();
    vec3 world_scale = transform_.lossy_scale();

    std::unique_ptr<GameObject> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
        // Ownership moves into a local first; erasing the slot while it still held the pointer
        // would delete this object in the middle of the call.
        self = std::move(*it);
        siblings.erase(it);
        parent_->rebuild_child_view();
    } else {
        self = scene_->take_root(*this);
    }

    // Moving between scenes follows the new parent's scene.
    if (new_parent) {
        scene_ = &new_parent->scene();
        new_parent->children_.push_back(std::move(self));
        new_parent->rebuild_child_view();
    } else {
        scene_->adopt_root(std::move(self));
    }
    parent_ = new_parent;

    if (keep_world_pose) {
        transform_.set_position(world_position);
        transform_.set_rotation(world_rotation);
        if (Transform* p = transform_.parent()) {
            vec3 ps = p->lossy_scale();
            // World scale is divided by the parent's: 2 under a parent of 4 gives a local 0.5. The
            // lower bound keeps a zero parent scale from dividing by zero.
            transform_.set_local_scale(world_scale / glm::max(ps, vec3(1e-6f)));
        } else {
            transform_.set_local_scale(world_scale);
        }
    }
    transform_.mark_moved();
    world().structure_changed();
    if (awake_ || (new_parent && new_parent->awake_)) {
        // new_parent may be null here only when awake_ is already true, and then the short circuit
        // never reads it.
        awake_ = awake_ || new_parent->awake_;
        bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
        update_active_in_hierarchy(parent_active, true);
    }
}

int GameObject::sibling_index() const {
    const auto& list = parent_ ? parent_->child_view_ : scene_->roots();
    auto it = std::find(list.begin(), list.end(), this);
    // -1 means the list does not hold this object.
    return it == list.end() ? -1 : int(it - list.begin());
}

void GameObject::set_sibling_index(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->owned_roots();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; });
    if (it == list.end()) {
        return;
    }
    std::unique_ptr<GameObject> self = std::move(*it);
    list.erase(it);
    // Clamped after the erase, so the index counts places among the other siblings. With four
    // siblings the list now holds three, and an index of 10 puts this object last.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, std::move(self));
    if (parent_) {
        parent_->rebuild_child_view();
    } else {
        scene_->rebuild_root_view();
    }
    world().structure_changed();
}

// Consumes the path one name at a time, taking the first child with that name and never going back
// to a later one of the same name. An empty path gives this object itself, and "Panel/" finds the
// same object as "Panel".
GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : current->child_view_) {
            if (c->name_ == part) {
                next = c;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Component& GameObject::add_component(const ClassInfo& info) {
    return add_component_impl(info.create(), &info);
}

Component& GameObject::add_component_quiet(std::unique_ptr<Component> component, const ClassInfo* info) {
    Component& c = *component;
    components_.push_back(std::move(component));
    // Without a given class info, the registry looks it up from the component object.
    c.attach(*this, info ? info : ClassRegistry::instance().of(c));
    world().structure_changed();
    return c;
}

Component& GameObject::add_component_impl(std::unique_ptr<Component> component, const ClassInfo* info) {
    Component& c = add_component_quiet(std::move(component), info);
    if (awake_ && active_in_hierarchy_) {
        // Same order as in the activation walk: created first, then activated if the hook left
        // both the component and the object on.
        c.run_created();
        if (c.enabled() && active_in_hierarchy_) {
            c.run_activate();
        }
    }
    return c;
}

Component* GameObject::get_component(std::string_view class_name) const {
    for (const auto& c : components_) {
        // Components without class info are passed over, so they cannot be found by name.
        if (c->class_info() && c->class_info()->name == class_name) {
            return c.get();
        }
    }
    return nullptr;
}

void GameObject::destroy() {
    if (destroy_pending_) {
        return;
    }
    // Nothing is freed here; the object is handed to the world, and calls made once it is marked
    // pending do nothing.
    world().schedule_destroy(*this);
}

// Ends lifetimes from the inside out: components, then each child's subtree, then this object's
// own.
void GameObject::end_life() {
    for (auto& c : components_) {
        c->end_life();
    }
    for (auto& child : children_) {
        child->end_life();
    }
    life_.end();
}

// Gives ownership of a direct child to the caller, or null if it is not one. The child's parent_
// is left as it was.
std::unique_ptr<GameObject> GameObject::detach_child(GameObject& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == &child; });
    if (it == children_.end()) {
        return nullptr;
    }
    std::unique_ptr<GameObject> out = std::move(*it);
    children_.erase(it);
    rebuild_child_view();
    return out;
}
