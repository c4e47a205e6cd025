/*
 * Holds the scene's root objects twice: roots_ owns them, and root_view_ is the raw-pointer copy
 * that lookups and visits walk. Each change to roots_ here is followed by rebuild_root_view, since
 * a stale view would skip objects or point at ones that have left. Objects enter through
 * create_object or adopt_root, leave through take_root, and stay dormant until wake unless the
 * scene or their parent is already awake.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/World.h"

Scene::Scene(World& world, std::string name, int build_index)
    : world_(&world), name_(std::move(name)), build_index_(build_index) {}

Scene::~Scene() = default;

GameObject& Scene::create_object(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    // The child takes its scene from the parent, which may belong to another scene than the one
    // called, and its wake state below follows the parent too.
    if (parent) {
        ref.scene_ = &parent->scene();
        ref.parent_ = parent;
        parent->children_.push_back(std::move(object));
        parent->rebuild_child_view();
    } else {
        adopt_root(std::move(object));
    }
    world_->structure_changed();
    bool awake_parent = parent ? parent->awake_ : awake_;
    if (awake_parent) {
        ref.awake_ = true;
        ref.update_active_in_hierarchy(parent ? parent->active_in_hierarchy() : true, true);
    }
    return ref;
}

// visit has no early exit, so the walk goes on after a hit; the !found test keeps the first match
// in depth-first order.
GameObject* Scene::find(std::string_view name) const {
    GameObject* found = nullptr;
    visit([&](GameObject& o) {
        if (!found && o.name() == name) {
            found = &o;
        }
    });
    return found;
}

GameObject* Scene::find_path(std::string_view path) const {
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    // Roots may share a name, so a failed search below one moves on to the next. "/A/B" tries
    // find_child("B") under each root named A.
    for (GameObject* root : root_view_) {
        if (root->name() == head) {
            if (slash == std::string_view::npos) {
                return root;
            }
            if (GameObject* hit = root->find_child(path.substr(slash + 1))) {
                return hit;
            }
        }
    }
    return nullptr;
}

GameObject* Scene::find_with_tag(std::string_view tag, bool include_inactive) const {
    GameObject* found = nullptr;
    visit([&](GameObject& o) {
        if (!found && o.tag() == tag && (include_inactive || o.active_in_hierarchy())) {
            found = &o;
        }
    });
    return found;
}

std::vector<GameObject*> Scene::find_all_with_tag(std::string_view tag, bool include_inactive) const {
    std::vector<GameObject*> out;
    find_all_with_tag(tag, out, include_inactive);
    return out;
}

void Scene::find_all_with_tag(std::string_view tag, std::vector<GameObject*>& out, bool include_inactive) const {
    visit([&](GameObject& o) {
        if (o.tag() == tag && (include_inactive || o.active_in_hierarchy())) {
            out.push_back(&o);
        }
    });
}

void Scene::wake() {
    if (awake_) {
        return;
    }
    // Set before the loop so that roots created while others wake are awake at once. They also
    // grow root_view_, hence the index loop: iterators could dangle.
    awake_ = true;
    world_->structure_changed();
    for (size_t i = 0; i < root_view_.size(); ++i) {
        root_view_[i]->wake(true);
    }
    world_->notify_scene_awoken(*this);
}

// Returns null if the object is not a root here. The object's scene_ still names this scene until
// adopt_root sets it.
std::unique_ptr<GameObject> Scene::take_root(GameObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &object; });
    if (it == roots_.end()) {
        return nullptr;
    }
    std::unique_ptr<GameObject> out = std::move(*it);
    roots_.erase(it);
    rebuild_root_view();
    return out;
}

void Scene::adopt_root(std::unique_ptr<GameObject> object, int index) {
    object->scene_ = this;
    object->parent_ = nullptr;
    // A negative or too large index appends. With two roots, index 1 inserts between them and
    // index 2 goes last.
    if (index < 0 || index >= int(roots_.size())) {
        roots_.push_back(std::move(object));
    } else {
        roots_.insert(roots_.begin() + index, std::move(object));
    }
    rebuild_root_view();
}

void Scene::rebuild_root_view() {
    root_view_.clear();
    for (auto& r : roots_) {
        root_view_.push_back(r.get());
    }
}
