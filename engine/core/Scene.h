#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

class World;

// One loaded scene: its root objects in order. Depth-first order of objects,
// then component order, is the order every pass runs in.
class Scene {
public:
    Scene(World& world, std::string name, int build_index = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }
    // The file this scene came from, if any.
    const std::string& source() const { return source_; }
    void set_source(std::string source) { source_ = std::move(source); }

    // A new, active root (or child) object. In an awake scene it is awake at once.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    const std::vector<GameObject*>& roots() const { return root_view_; }

    // Lookups walk depth-first. Tag and class lookups see active objects only
    // unless include_inactive is set; name and path lookups see every object.
    GameObject* find(std::string_view name) const;
    GameObject* find_path(std::string_view path) const;
    GameObject* find_with_tag(std::string_view tag, bool include_inactive = false) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag, bool include_inactive = false) const;
    // Appends the matches to out, for callers that keep a list from scan to scan.
    void find_all_with_tag(std::string_view tag, std::vector<GameObject*>& out, bool include_inactive = false) const;
    template <class T>
    T* find_component(bool include_inactive = false) const {
        T* found = nullptr;
        visit([&](GameObject& o) {
            if (found || (!include_inactive && !o.active_in_hierarchy())) {
                return;
            }
            found = o.get_component<T>();
        });
        return found;
    }
    template <class T>
    std::vector<T*> find_components(bool include_inactive = false) const {
        std::vector<T*> out;
        visit([&](GameObject& o) {
            if (include_inactive || o.active_in_hierarchy()) {
                for (T* t : o.get_components<T>()) {
                    out.push_back(t);
                }
            }
        });
        return out;
    }

    // Calls f on every object, depth-first.
    template <class F>
    void visit(F&& f) const {
        for (GameObject* root : root_view_) {
            visit_from(*root, f);
        }
    }

    // Whether the scene's objects have been activated (a held-back load is not).
    bool awake() const { return awake_; }
    // Runs creation and activation for every object, in scene order.
    void wake();

    // Engine use: ownership moves of the hierarchy.
    std::unique_ptr<GameObject> take_root(GameObject& object);
    void adopt_root(std::unique_ptr<GameObject> object, int index = -1);
    void rebuild_root_view();
    std::vector<std::unique_ptr<GameObject>>& owned_roots() { return roots_; }

private:
    template <class F>
    static void visit_from(GameObject& o, F& f) {
        f(o);
        for (size_t i = 0; i < o.children().size(); ++i) {
            visit_from(*o.children()[i], f);
        }
    }

    World* world_;
    std::string name_;
    int build_index_;
    std::string source_;
    bool awake_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<GameObject*> root_view_;
};
