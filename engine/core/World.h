#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Sequence.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

class Component;
struct MethodInfo;

// The main loop: scenes, time, systems, and the frame in its fixed order.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }

    // One frame of dt unscaled seconds, in the documented order.
    void step(float dt);
    bool in_frame() const { return in_frame_; }

    Scene& create_scene(std::string name, int build_index = -1);
    // Adds an already built scene (the loader builds off to the side).
    Scene& add_scene(std::unique_ptr<Scene> scene);
    // Tears a scene down now. Call between frames or from the end-of-frame queue.
    void unload_scene(Scene& scene);
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* active_scene() const { return active_scene_; }
    void set_active_scene(Scene* scene) { active_scene_ = scene; }
    Scene* find_scene(std::string_view name) const;

    // Lookups across every awake scene, in load order.
    GameObject* find(std::string_view name) const;
    GameObject* find_path(std::string_view path) const;
    GameObject* find_with_tag(std::string_view tag, bool include_inactive = false) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag, bool include_inactive = false) const;
    // Replaces the contents of out with the matches; a kept list allocates nothing.
    void find_all_with_tag(std::string_view tag, std::vector<GameObject*>& out, bool include_inactive = false) const;
    template <class T>
    T* find_component(bool include_inactive = false) const {
        for (const auto& s : scenes_) {
            if (s->awake()) {
                if (T* t = s->template find_component<T>(include_inactive)) {
                    return t;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_components(bool include_inactive = false) const {
        std::vector<T*> out;
        for (const auto& s : scenes_) {
            if (s->awake()) {
                for (T* t : s->template find_components<T>(include_inactive)) {
                    out.push_back(t);
                }
            }
        }
        return out;
    }

    // Systems, in the order added.
    template <class T>
    T& add_system(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back({std::type_index(typeid(T)), std::move(system)});
        return ref;
    }
    template <class T>
    T* system() const {
        for (const auto& s : systems_) {
            if (s.type == std::type_index(typeid(T))) {
                return static_cast<T*>(s.system.get());
            }
        }
        return nullptr;
    }

    // Runs f at the end of this frame (after render), or at the end of the next
    // frame when called between frames. Scene switches go through here.
    void at_end_of_frame(std::function<void()> f);

    // The game asks to close (its quit button); the run loops stop after this frame.
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Engine use, from GameObject and Component.
    void structure_changed() { structure_dirty_ = true; }
    void schedule_destroy(GameObject& object);
    void queue_start(Component& component);
    void start_sequence(Component& owner, Sequence sequence);
    void cancel_sequences(Component& owner);
    size_t sequence_count() const;
    void add_delayed_call(Component& owner, const MethodInfo& method, float delay);
    void cancel_delayed_calls(Component& owner, std::string_view method);
    bool has_delayed_call(const Component& owner, std::string_view method) const;
    void forget_component(Component& component);
    void notify_scene_built(Scene& scene);
    bool scene_prepared(const Scene& scene) const;
    void notify_scene_awoken(Scene& scene);

    // The count of hook calls of the last frame's per-frame pass (benchmarks).
    size_t last_frame_hook_calls() const { return last_frame_hook_calls_; }

private:
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<System> system;
    };
    struct DelayedCall {
        Component* owner = nullptr;
        const MethodInfo* method = nullptr;
        double due = 0;
        bool cancelled = false;
    };

    void rebuild_lists();
    // Calls Run on each started, active component of list still using the
    // hook; returns how many it called.
    template <uint8_t UnusedBit, void (Component::*Run)()>
    static size_t run_hook(const std::vector<Component*>& list);
    void run_physics(float dt);
    void run_starts();
    void run_sequences();
    void run_delayed_calls();
    void run_destroys();
    void destroy_task(SequenceTask& task);
    void recycle_finished_tasks();

    Time time_;
    Random random_;
    bool in_frame_ = false;
    bool quit_requested_ = false;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_scene_ = nullptr;
    std::vector<SystemEntry> systems_;

    bool structure_dirty_ = true;
    std::vector<Component*> frame_list_;
    std::vector<Component*> after_list_;
    std::vector<Component*> physics_list_;
    std::vector<Component*> pending_start_;
    std::vector<Component*> start_batch_;

    std::vector<std::unique_ptr<SequenceTask>> tasks_;
    // Finished task records, reused by the next start.
    std::vector<std::unique_ptr<SequenceTask>> spare_tasks_;
    std::vector<DelayedCall> calls_;
    std::vector<GameObject*> pending_destroy_;
    std::vector<std::function<void()>> end_of_frame_;
    std::vector<std::function<void()>> end_of_frame_batch_;
    size_t last_frame_hook_calls_ = 0;
};
