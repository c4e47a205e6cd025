/*
 * Drives the game frame by frame: step() reads input, runs physics in fixed steps, gives queued
 * components their first run, calls the per-frame hooks, resumes sequences and delayed calls, then
 * renders, destroys and runs the end-of-frame queue. The hook passes walk flat component lists
 * that rebuild_lists() makes from the awake scenes once structure_dirty_ is set, so a change of
 * structure takes effect between passes, not inside one. The queues hold raw component pointers,
 * so unload_scene() and run_destroys() clear them before the objects are freed.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace {
// Waits compare against accumulated time; this absorbs the rounding of sums of dt.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// rebuild_lists() clears these lists without giving their capacity back, so later rebuilds of the
// same size allocate nothing.
World::World() {
    frame_list_.reserve(1024);
    after_list_.reserve(1024);
    physics_list_.reserve(256);
}

// Scenes go while the systems still live, because unload_scene() calls scene_unloading() on each
// system. It also takes the scene out of scenes_, which is what ends the loop.
World::~World() {
    while (!scenes_.empty()) {
        unload_scene(*scenes_.back());
    }
    // Newest first: a system may stand on one added before it (the renderer on
    // the window's GL context).
    while (!systems_.empty()) {
        systems_.pop_back();
    }
}

Scene& World::create_scene(std::string name, int build_index) {
    return add_scene(std::make_unique<Scene>(*this, std::move(name), build_index));
}

// A scene added while none is active becomes the active one. The returned reference stays good as
// scenes_ grows, since the vector moves the owning pointers and not the scenes.
Scene& World::add_scene(std::unique_ptr<Scene> scene) {
    Scene& ref = *scene;
    scenes_.push_back(std::move(scene));
    if (!active_scene_) {
        active_scene_ = &ref;
    }
    structure_dirty_ = true;
    return ref;
}

// Unlike the object lookups below, this also finds scenes that are not awake. Of two scenes with
// the same name, the one added first wins.
Scene* World::find_scene(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->name() == name) {
            return s.get();
        }
    }
    return nullptr;
}

// Systems hear of the unload first, while the objects are still whole. The scene's memory goes
// last, so the caller's reference is dead on return. A scene that is not in scenes_ has its lives
// ended here but is not freed.
void World::unload_scene(Scene& scene) {
    for (auto& s : systems_) {
        s.system->scene_unloading(*this, scene);
    }
    // Deactivate first so systems drop what they registered, then end every life.
    scene.visit([&](GameObject& o) {
        for (const auto& c : o.components()) {
            cancel_sequences(*c);
            cancel_delayed_calls(*c, {});
            c->run_deactivate();
            // Runs after the deactivate hook, so a delayed call or queued start added by that hook
            // is dropped too.
            forget_component(*c);
        }
    });
    for (GameObject* root : scene.roots()) {
        root->end_life();
    }
    // Reads each object's scene, so it must run before the scene is freed. A pointer left behind
    // would be followed by run_destroys().
    std::erase_if(pending_destroy_, [&](GameObject* o) { return &o->scene() == &scene; });
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    std::unique_ptr<Scene> doomed;
    if (it != scenes_.end()) {
        doomed = std::move(*it);
        scenes_.erase(it);
    }
    if (active_scene_ == &scene) {
        active_scene_ = scenes_.empty() ? nullptr : scenes_.front().get();
    }
    structure_dirty_ = true;
    doomed.reset();
}

GameObject* World::find(std::string_view name) const {
    for (const auto& s : scenes_) {
        if (s->awake()) {
            if (GameObject* o = s->find(name)) {
                return o;
            }
        }
    }
    return nullptr;
}

GameObject* World::find_path(std::string_view path) const {
    for (const auto& s : scenes_) {
        if (s->awake()) {
            if (GameObject* o = s->find_path(path)) {
                return o;
            }
        }
    }
    return nullptr;
}

GameObject* World::find_with_tag(std::string_view tag, bool include_inactive) const {
    for (const auto& s : scenes_) {
        if (s->awake()) {
            if (GameObject* o = s->find_with_tag(tag, include_inactive)) {
                return o;
            }
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::find_all_with_tag(std::string_view tag, bool include_inactive) const {
    std::vector<GameObject*> out;
    find_all_with_tag(tag, out, include_inactive);
    return out;
}

void World::find_all_with_tag(std::string_view tag, std::vector<GameObject*>& out, bool include_inactive) const {
    out.clear();
    for (const auto& s : scenes_) {
        if (s->awake()) {
            s->find_all_with_tag(tag, out, include_inactive);
        }
    }
}

void World::at_end_of_frame(std::function<void()> f) {
    end_of_frame_.push_back(std::move(f));
}

// Only marks and queues: the object lives on until run_destroys() late in the frame, which reads
// the mark to spot doomed parents.
void World::schedule_destroy(GameObject& object) {
    object.destroy_pending_ = true;
    pending_destroy_.push_back(&object);
}

void World::queue_start(Component& component) {
    pending_start_.push_back(&component);
}

// Walks the scenes in the order added and each scene in visit order, which fixes the order the
// hooks run in. A component that uses only the per-frame hook has the other two bits set and lands
// in frame_list_ alone.
void World::rebuild_lists() {
    frame_list_.clear();
    after_list_.clear();
    physics_list_.clear();
    for (const auto& s : scenes_) {
        if (!s->awake()) {
            continue;
        }
        s->visit([&](GameObject& o) {
            for (const auto& c : o.components()) {
                const uint8_t unused = c->unused_hooks();
                for (auto [list, bit] :
                     {std::pair{&frame_list_, Component::kNoFrame}, std::pair{&after_list_, Component::kNoAfterFrame},
                      std::pair{&physics_list_, Component::kNoPhysicsStep}}) {
                    if (!(unused & bit)) {
                        list->push_back(c.get());
                    }
                }
            }
        });
    }
    structure_dirty_ = false;
}

// The list may hold components that have since stopped using the hook (the
// base hook marks itself), so the bit is tested again on every call.
template <uint8_t UnusedBit, void (Component::*Run)()>
size_t World::run_hook(const std::vector<Component*>& list) {
    size_t calls = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // A component still waiting for its first run has not started, so it gets no hook before
        // run_starts() has reached it.
        if (c->has_started() && c->is_active() && !(c->unused_hooks() & UnusedBit)) {
            (c->*Run)();
            ++calls;
        }
    }
    return calls;
}

void World::step(float dt) {
    in_frame_ = true;
    // With a time_scale of 0.5, a dt of 0.02 gives a delta of 0.01. A scale of 0 stops timed waits
    // and physics steps while unscaled_time runs on.
    time_.unscaled_delta = dt;
    time_.delta = dt * time_.time_scale;
    time_.time += double(time_.delta);
    time_.unscaled_time += double(dt);
    time_.frame_count += 1;
    Log::set_frame(time_.frame_count);

    // 1. Input and UI clicks.
    for (auto& s : systems_) {
        s.system->frame_begin(*this);
    }
    // 2. Physics steps.
    run_physics(time_.delta);
    // 3. First runs.
    run_starts();
    // 4. Per-frame pass.
    if (structure_dirty_) {
        // The first runs and physics steps may have added or removed objects; without this the
        // pass would work from an outdated list.
        rebuild_lists();
    }
    last_frame_hook_calls_ = run_hook<Component::kNoFrame, &Component::run_frame>(frame_list_);
    // 5. Sequences and delayed calls.
    run_sequences();
    run_delayed_calls();
    // 6. After-frame pass.
    if (structure_dirty_) {
        rebuild_lists();
    }
    run_hook<Component::kNoAfterFrame, &Component::run_after_frame>(after_list_);
    for (auto& s : systems_) {
        s.system->frame_end(*this);
    }
    // 7. Render, destroys, then scene switches.
    for (auto& s : systems_) {
        s.system->render(*this);
    }
    // Objects destroyed during the frame were still there to be rendered. They go before the
    // end-of-frame functions, which may unload whole scenes.
    run_destroys();
    if (!end_of_frame_.empty()) {
        // A function run here may call at_end_of_frame() again: the new entry lands in the emptied
        // end_of_frame_ and waits for the end of the next frame, and the batch being walked does
        // not change.
        end_of_frame_batch_.swap(end_of_frame_);
        for (auto& f : end_of_frame_batch_) {
            f();
        }
        end_of_frame_batch_.clear();
    }
    in_frame_ = false;
}

// Spends scaled time in whole steps of fixed_delta and carries the rest over. With a fixed_delta
// of 0.02, a frame of 0.05 runs two steps, if max_steps_per_frame allows them, and leaves 0.01 for
// the next frame.
void World::run_physics(float scaled_dt) {
    time_.fixed_accumulator += double(scaled_dt);
    int steps = 0;
    float frame_delta = time_.delta;
    while (time_.fixed_accumulator + kTimeEpsilon >= double(time_.fixed_delta)) {
        time_.fixed_accumulator -= double(time_.fixed_delta);
        if (steps >= time_.max_steps_per_frame) {
            // Too far behind: drop the rest rather than spiral.
            time_.fixed_accumulator = 0;
            break;
        }
        ++steps;
        time_.in_physics_step = true;
        // Hooks that read the delta during a step see the step's length; the frame's own value is
        // put back after each step for the later passes.
        time_.delta = time_.fixed_delta;
        if (structure_dirty_) {
            rebuild_lists();
        }
        run_hook<Component::kNoPhysicsStep, &Component::run_physics_step>(physics_list_);
        for (auto& s : systems_) {
            s.system->physics_step(*this, time_.fixed_delta);
        }
        time_.in_physics_step = false;
        time_.delta = frame_delta;
    }
    // The tolerance can admit a step a hair early and leave a tiny negative rest, which is cleared
    // here.
    if (time_.fixed_accumulator < 0) {
        time_.fixed_accumulator = 0;
    }
}

void World::run_starts() {
    if (pending_start_.empty()) {
        return;
    }
    // A component queued while this batch runs goes into the emptied pending_start_ and gets its
    // first run next frame.
    start_batch_.swap(pending_start_);
    for (Component* c : start_batch_) {
        // A component switched off before its first run waits for its next activation.
        if (c->activated() && c->is_active()) {
            c->run_start();
        }
    }
    start_batch_.clear();
}

// Takes ownership of the coroutine through release(); from then on destroy_task() frees it. The
// task record has its own heap block, so raw stays good even if the resumed code starts more
// sequences and tasks_ grows.
void World::start_sequence(Component& owner, Sequence sequence) {
    if (!sequence.valid()) {
        return;
    }
    std::unique_ptr<SequenceTask> task;
    if (!spare_tasks_.empty()) {
        // A spare record still has finished set from its last use. It is reset below, or
        // run_sequences() would skip the new sequence.
        task = std::move(spare_tasks_.back());
        spare_tasks_.pop_back();
        *task = SequenceTask{};
    } else {
        task = std::make_unique<SequenceTask>();
    }
    task->root = sequence.release();
    task->owner = &owner;
    task->current = task->root;
    task->root.promise().task = task.get();
    SequenceTask* raw = task.get();
    tasks_.push_back(std::move(task));
    // Runs at once up to its first wait.
    raw->running = true;
    raw->current.resume();
    raw->running = false;
    // Cancelled can be set here when the sequence's own code cancelled the sequences of its owner;
    // cancel_sequences() leaves a running task for this line to destroy.
    if (raw->finished || raw->cancelled) {
        destroy_task(*raw);
    }
}

// Clearing root makes a second call do nothing more. The record stays in tasks_, marked finished,
// until recycle_finished_tasks() takes it, so a pass that is walking tasks_ by index is not
// disturbed.
void World::destroy_task(SequenceTask& task) {
    if (task.root) {
        task.root.destroy();
        task.root = {};
    }
    task.finished = true;
}

void World::cancel_sequences(Component& owner) {
    for (auto& t : tasks_) {
        if (t->owner == &owner && !t->finished) {
            t->cancelled = true;
            // A coroutine must not be destroyed while it is executing, so a running one is only
            // marked, and the code that resumed it destroys it afterwards.
            if (!t->running) {
                destroy_task(*t);
            }
        }
    }
}

size_t World::sequence_count() const {
    size_t n = 0;
    for (const auto& t : tasks_) {
        n += t->finished ? 0 : 1;
    }
    return n;
}

void World::run_sequences() {
    // Sequences started during this pass have already run up to their first wait, so the fixed
    // count leaves them for the next frame.
    size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        SequenceTask* t = tasks_[i].get();
        if (t->finished) {
            continue;
        }
        bool ready = false;
        switch (t->wait) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Seconds:
                ready = time_.time + kTimeEpsilon >= t->wake_time;
                break;
            case WaitKind::Until:
                ready = t->predicate(t->predicate_state);
                break;
        }
        if (!ready) {
            continue;
        }
        // Cleared before the resume and not after, or a wait set while the coroutine runs would be
        // lost.
        t->wait = WaitKind::None;
        t->running = true;
        t->current.resume();
        t->running = false;
        // Re-read: the resumed code may have started sequences and grown the vector.
        t = tasks_[i].get();
        if (t->finished || t->cancelled) {
            destroy_task(*t);
        }
    }
    recycle_finished_tasks();
}

// Live tasks slide down over finished ones and keep their order. From live A, finished B, live C:
// B goes to the spares, C moves to slot 1, and the resize to 2 cuts off the emptied tail.
void World::recycle_finished_tasks() {
    // A hand-written stable compaction: std::stable_partition may allocate a buffer.
    size_t kept = 0;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i]->finished) {
            spare_tasks_.push_back(std::move(tasks_[i]));
        } else {
            if (kept != i) {
                tasks_[kept] = std::move(tasks_[i]);
            }
            ++kept;
        }
    }
    tasks_.resize(kept);
}

// Due on the scaled clock: at time 10 a delay of 0.5 gives 10.5. A zero or negative delay is
// already due when run_delayed_calls() next starts.
void World::add_delayed_call(Component& owner, const MethodInfo& method, float delay) {
    calls_.push_back({&owner, &method, time_.time + double(delay), false});
}

// Marks instead of erasing, since a called method may cancel while run_delayed_calls() is walking
// calls_. An empty method name matches every call of the owner.
void World::cancel_delayed_calls(Component& owner, std::string_view method) {
    for (auto& c : calls_) {
        if (c.owner == &owner && (method.empty() || c.method->name == method)) {
            c.cancelled = true;
        }
    }
}

bool World::has_delayed_call(const Component& owner, std::string_view method) const {
    for (const auto& c : calls_) {
        if (c.owner == &owner && !c.cancelled && (method.empty() || c.method->name == method)) {
            return true;
        }
    }
    return false;
}

void World::run_delayed_calls() {
    // Calls added by the methods run below lie past this count and wait for the next frame, even
    // with no delay.
    size_t count = calls_.size();
    bool any_done = false;
    for (size_t i = 0; i < count; ++i) {
        if (calls_[i].cancelled || time_.time + kTimeEpsilon < calls_[i].due) {
            continue;
        }
        // Marked done before the call, so has_delayed_call() no longer counts it and the method
        // can queue itself again. Owner and method are copied out because the method may add calls
        // and so move the vector's contents.
        calls_[i].cancelled = true;
        any_done = true;
        Component* owner = calls_[i].owner;
        const MethodInfo* method = calls_[i].method;
        // Calls on destroyed components were dropped by forget_component.
        method->invoke(*owner, nullptr);
    }
    if (any_done) {
        std::erase_if(calls_, [](const DelayedCall& c) { return c.cancelled; });
    }
}

void World::forget_component(Component& component) {
    for (auto& c : calls_) {
        if (c.owner == &component) {
            c.cancelled = true;
        }
    }
    // Erasing is possible here because run_starts() walks start_batch_, not this vector.
    std::erase(pending_start_, &component);
}

void World::run_destroys() {
    if (pending_destroy_.empty()) {
        return;
    }
    std::vector<GameObject*> batch;
    batch.swap(pending_destroy_);
    // Objects under another doomed object go with it.
    std::erase_if(batch, [&](GameObject* o) {
        // Looks at every ancestor, not just the parent, and before anything is freed. If an object
        // and its grandchild are both queued, the grandchild's entry is dropped, or its pointer
        // would dangle once the object is gone.
        for (GameObject* p = o->parent(); p; p = p->parent()) {
            if (p->destroy_pending()) {
                return true;
            }
        }
        return false;
    });
    for (GameObject* o : batch) {
        // Hooks first (systems unregister), then lives end, then memory goes.
        std::vector<GameObject*> stack{o};
        // Reaches the object and all its descendants, each parent before its own children.
        while (!stack.empty()) {
            GameObject* cur = stack.back();
            stack.pop_back();
            for (const auto& c : cur->components()) {
                cancel_sequences(*c);
                c->run_deactivate();
                forget_component(*c);
            }
            for (GameObject* child : cur->children()) {
                stack.push_back(child);
            }
        }
        o->end_life();
        GameObject* parent = o->parent();
        // Whoever owns the object gives it up first: the parent for a child, the scene for a root.
        if (parent) {
            std::unique_ptr<GameObject> doomed = parent->detach_child(*o);
            doomed.reset();
        } else {
            std::unique_ptr<GameObject> doomed = o->scene().take_root(*o);
            doomed.reset();
        }
    }
    recycle_finished_tasks();
    structure_dirty_ = true;
}

void World::notify_scene_built(Scene& scene) {
    for (auto& s : systems_) {
        s.system->scene_built(*this, scene);
    }
}

// Stops at the first system that is not ready; with no systems the answer is true.
bool World::scene_prepared(const Scene& scene) const {
    for (const auto& s : systems_) {
        if (!s.system->scene_prepared(scene)) {
            return false;
        }
    }
    return true;
}

void World::notify_scene_awoken(Scene& scene) {
    for (auto& s : systems_) {
        s.system->scene_awoken(*this, scene);
    }
}
