#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/describe.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"

class Collider;
struct Contact;
struct ClassInfo;

// Behaviour attached to a game object. The world calls the hooks in the frame
// order of docs/architecture.md; a component only overrides what it needs.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    Scene& scene() const { return owner_->scene(); }
    World& world() const { return owner_->world(); }
    const Time& time() const;

    // A disabled component gets no frame hooks; its object stays as it is.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool is_active() const;
    bool has_started() const { return started_; }

    const ClassInfo* class_info() const { return class_info_; }
    std::string_view class_name() const;

    template <class T>
    T* get_component() const {
        return owner_->get_component<T>();
    }

    // Runs the sequence now up to its first wait; the main loop resumes it later.
    void start_sequence(Sequence sequence);
    void stop_all_sequences();
    // Calls a method of this component's own class by name after delay seconds of
    // scaled time. An unknown name is logged as an error and returns false.
    bool call_later(std::string_view method, float delay);
    void cancel_calls(std::string_view method = {});
    bool is_call_pending(std::string_view method) const;

    const std::shared_ptr<char>& life_token() const { return life_.token(); }

    // Engine use.
    enum HookBit : uint8_t { kNoFrame = 1, kNoAfterFrame = 2, kNoPhysicsStep = 4 };
    uint8_t unused_hooks() const { return unused_hooks_; }
    void attach(GameObject& owner, const ClassInfo* info);
    void run_created();
    void run_activate();
    void run_deactivate();
    void run_start();
    void run_frame() { on_frame(); }
    void run_after_frame() { on_after_frame(); }
    void run_physics_step() { on_physics_step(); }
    void run_trigger_enter(Collider& other) { on_trigger_enter(other); }
    void run_trigger_exit(Collider& other) { on_trigger_exit(other); }
    void run_contact(const Contact& contact) { on_contact(contact); }
    bool created() const { return created_; }
    bool activated() const { return activated_; }
    void end_life() { life_.end(); }

protected:
    virtual void on_created() {}
    virtual void on_activate() {}
    virtual void on_deactivate() {}
    virtual void on_start() {}
    // The base versions mark the hook as unused so the world stops calling it.
    virtual void on_frame() { unused_hooks_ |= kNoFrame; }
    virtual void on_after_frame() { unused_hooks_ |= kNoAfterFrame; }
    virtual void on_physics_step() { unused_hooks_ |= kNoPhysicsStep; }
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_contact(const Contact&) {}

private:
    GameObject* owner_ = nullptr;
    const ClassInfo* class_info_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool activated_ = false;
    bool started_ = false;
    uint8_t unused_hooks_ = 0;
    Lifetime life_;
};
BOOST_DESCRIBE_STRUCT(Component, (), ())

// A reference to a component of any class.
using AnyComponent = Component;
