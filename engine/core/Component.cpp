#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

Component::~Component() = default;

const Time& Component::time() const {
    return world().time();
}

std::string_view Component::class_name() const {
    return class_info_ ? std::string_view(class_info_->name) : "?";
}

void Component::attach(GameObject& owner, const ClassInfo* info) {
    owner_ = &owner;
    class_info_ = info;
}

bool Component::is_active() const {
    return enabled_ && activated_ && owner_->active_in_hierarchy() && !owner_->destroy_pending();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Without an owner, or on an inactive object, only the flag changes and no hook runs.
    if (!owner_ || !owner_->active_in_hierarchy()) {
        return;
    }
    if (enabled) {
        run_created();
        run_activate();
    } else {
        run_deactivate();
    }
}

void Component::run_created() {
    if (created_) {
        return;
    }
    created_ = true;
    on_created();
}

void Component::run_activate() {
    if (activated_) {
        return;
    }
    activated_ = true;
    // Being activated again before the start has run queues it again; started_ makes the later
    // run_start do nothing.
    if (!started_) {
        world().queue_start(*this);
    }
    on_activate();
}

void Component::run_deactivate() {
    if (!activated_) {
        return;
    }
    // Cleared before the hook, so is_active is already false inside on_deactivate.
    activated_ = false;
    on_deactivate();
}

void Component::run_start() {
    if (started_) {
        return;
    }
    started_ = true;
    on_start();
    // After its own start, which may have looked up what the content left out:
    // what is still missing makes the component do nothing, so say so once.
    if (std::vector<std::string> unset = unset_references(*this, ReferenceCheck::Started); !unset.empty()) {
        std::string fields;
        for (const std::string& f : unset) {
            fields += (fields.empty() ? "" : ", ") + f;
        }
        Log::warning(owner_->path() + "#" + std::string(class_name()) + ": required reference not set: " + fields);
    }
    // A reference to the wrong class would have its members looked up by name
    // on a component that has none of them.
    for (const std::string& fault : wrong_class_references(*this)) {
        Log::error(owner_->path() + "#" + std::string(class_name()) + ": wrong reference: " + fault);
    }
}

void Component::start_sequence(Sequence sequence) {
    // Only the object is tested: a disabled component on an active object can still start
    // sequences.
    if (!owner_->active_in_hierarchy()) {
        // As a deactivated object cannot run sequences, the request is dropped.
        Log::warning("start_sequence on inactive object " + owner_->path());
        return;
    }
    world().start_sequence(*this, std::move(sequence));
}

void Component::stop_all_sequences() {
    world().cancel_sequences(*this);
}

bool Component::call_later(std::string_view method, float delay) {
    const MethodInfo* m = class_info_ ? class_info_->method(method) : nullptr;
    // A delayed call carries no arguments, so a method that takes parameters is refused like an
    // unknown one.
    if (!m || m->arity != 0) {
        Log::error("call_later: unknown method " + std::string(class_name()) + "." + std::string(method) + " on " +
                   owner_->path());
        return false;
    }
    world().add_delayed_call(*this, *m, delay);
    return true;
}

void Component::cancel_calls(std::string_view method) {
    world().cancel_delayed_calls(*this, method);
}

bool Component::is_call_pending(std::string_view method) const {
    return world().has_delayed_call(*this, method);
}
