#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class Component;
class Scene;
class World;
struct ClassInfo;

// A named, tagged node of a scene: a transform, components and ordered children.
class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    World& world() const;

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return child_view_; }
    // Moves this object under a new parent (or to the scene root), last in order.
    void set_parent(GameObject* parent, bool keep_world_pose = true);
    int sibling_index() const;
    void set_sibling_index(int index);
    // A descendant by relative path ("Panel/Button").
    GameObject* find_child(std::string_view path) const;
    // "Root/Child/Grandchild" from the scene root.
    std::string path() const;

    // Adds a component; it is built, created and (if active) activated now.
    template <class T>
    T& add_component() {
        return static_cast<T&>(add_component_impl(std::make_unique<T>(), nullptr));
    }
    Component& add_component(const ClassInfo& info);
    // Adds without running hooks; the scene loader wakes the whole scene at once.
    Component& add_component_quiet(std::unique_ptr<Component> component, const ClassInfo* info);

    template <class T>
    T* get_component() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_) {
            return nullptr;
        }
        if (T* t = get_component<T>()) {
            return t;
        }
        for (GameObject* child : child_view_) {
            if (T* t = child->get_component_in_children<T>(include_inactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    T* get_component_in_parent() const {
        for (const GameObject* o = this; o; o = o->parent_) {
            if (T* t = o->get_component<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    Component* get_component(std::string_view class_name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Destroyed at the end of the frame; refs to it read null from then on.
    void destroy();
    bool destroy_pending() const { return destroy_pending_; }

    const std::shared_ptr<char>& life_token() const { return life_.token(); }

    // Engine use: the scene's lists and the activation walk.
    void wake(bool run_hooks);
    void end_life();
    std::vector<std::unique_ptr<GameObject>>& owned_children() { return children_; }
    std::unique_ptr<GameObject> detach_child(GameObject& child);

private:
    friend class Scene;
    friend class World;
    Component& add_component_impl(std::unique_ptr<Component> component, const ClassInfo* info);
    void update_active_in_hierarchy(bool parent_active, bool run_hooks);
    void rebuild_child_view();

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool destroy_pending_ = false;
    bool awake_ = false;
    GameObject* parent_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<GameObject*> child_view_;
    Lifetime life_;
};
