/*
 * Takes scene loads from the request to a woken scene. The file is parsed, on a loader thread for
 * load_async or in place for load, then built on the thread that calls the manager, and finally
 * activated: Single unloads the old scenes first, then the new one joins the world, wakes, and the
 * callbacks run. SceneLoad's state records the stage, from Parsing through Built and Activating to
 * Done, or to Failed. Asynchronous loads advance in frame_begin. loads_ holds loads still under
 * way, so a second request for a scene can join the first.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneFile.h"

// A failed load also reads 1.0, so a loop that waits for 1.0 ends either way. The value stays at
// 0.9 while a built scene is held back.
float SceneLoad::progress() const {
    switch (state_) {
        case State::Parsing:
            return 0.0f;
        case State::Built:
        case State::Activating:
            return 0.9f;
        case State::Done:
        case State::Failed:
            return 1.0f;
    }
    return 0.0f;
}

// A load that is already done calls back at once, with null after a failure.
void SceneLoad::on_completed(std::function<void(Scene*)> callback) {
    if (is_done()) {
        callback(scene_);
        return;
    }
    callbacks_.push_back({std::move(callback), {}, false});
}

void SceneLoad::on_completed(Component& owner, std::function<void(Scene*)> callback) {
    if (is_done()) {
        callback(scene_);
        return;
    }
    callbacks_.push_back({std::move(callback), owner.life_token(), true});
}

// The state is final before the callbacks run and the list is swapped out first, so a callback
// that registers another has it called at once and does not change the vector being walked.
void SceneLoad::finish(Scene* scene) {
    scene_ = scene;
    state_ = scene ? State::Done : State::Failed;
    std::vector<Callback> callbacks;
    callbacks.swap(callbacks_);
    for (auto& c : callbacks) {
        // A callback whose owner has gone is dropped, since it may refer to that owner.
        if (!c.owned || !c.owner.expired()) {
            c.f(scene);
        }
    }
}

SceneManager::SceneManager(World& world) : world_(world) {}

SceneManager::~SceneManager() {
    finish_parsing();
}

bool SceneManager::load_catalogue(std::string& err) {
    const Content* content = world_.system<Content>();
    std::string dir = content ? content->directory() : Content::default_directory();
    return catalogue_.load(dir + "/scenes/catalogue.json", err);
}

int SceneManager::active_build_index() const {
    Scene* s = world_.active_scene();
    return s ? s->build_index() : -1;
}

std::string SceneManager::active_scene_name() const {
    Scene* s = world_.active_scene();
    return s ? s->name() : std::string();
}

std::string SceneManager::scene_file(std::string_view name) const {
    const Content* content = world_.system<Content>();
    std::string relative = "scenes/" + std::string(name) + ".scene.json";
    return content ? content->path(relative) : Content::default_directory() + "/" + relative;
}

std::string SceneManager::prefab_dir() const {
    const Content* content = world_.system<Content>();
    return content ? content->path("prefabs") : Content::default_directory() + "/prefabs";
}

std::shared_ptr<SceneLoad> SceneManager::pending(std::string_view name) const {
    for (const auto& l : loads_) {
        if (l->name_ == name && (l->state_ == SceneLoad::State::Parsing || l->state_ == SceneLoad::State::Built ||
                                 l->state_ == SceneLoad::State::Activating)) {
            return l;
        }
    }
    return nullptr;
}

std::vector<std::string> SceneManager::held_back() const {
    std::vector<std::string> out;
    for (const auto& l : loads_) {
        if (!l->allow_ && !l->is_done()) {
            out.push_back(l->name_);
        }
    }
    return out;
}

bool SceneManager::name_known(std::string_view name, std::string& err) const {
    if (catalogue_.index_of(name) >= 0) {
        return true;
    }
    err = "no scene named '" + std::string(name) + "' in the catalogue";
    return false;
}

bool SceneManager::load(std::string_view name, LoadMode mode) {
    std::string err;
    if (!name_known(name, err)) {
        fail(nullptr, {err});
        return false;
    }
    auto l = start(std::string(name), scene_file(name), catalogue_.index_of(name), mode, true);
    return !l->failed();
}

bool SceneManager::load(int build_index, LoadMode mode) {
    const std::string& name = catalogue_.name_of(build_index);
    if (name.empty()) {
        fail(nullptr, {"no scene with build index " + std::to_string(build_index) + " (the catalogue has " +
                       std::to_string(catalogue_.size()) + ")"});
        return false;
    }
    return load(name, mode);
}

bool SceneManager::load_file(const std::string& path, LoadMode mode) {
    std::string name = SceneFile::scene_name_of(path);
    // The file need not be in the catalogue; its build index is then -1.
    auto l = start(name, path, catalogue_.index_of(name), mode, true);
    return !l->failed();
}

std::shared_ptr<SceneLoad> SceneManager::load_async(std::string_view name, LoadMode mode, bool allow_activation) {
    std::string err;
    if (!name_known(name, err)) {
        // The caller gets a load that has already failed and not null, so it can be checked and
        // given callbacks like any other.
        auto l = std::make_shared<SceneLoad>();
        l->name_ = std::string(name);
        fail(l, {err});
        return l;
    }
    if (auto l = pending(name)) {
        // A preload of the same scene: reuse it rather than parse again.
        l->mode_ = mode;
        // Permission is only added: a second request that holds back cannot stop a load already
        // allowed. The mode, by contrast, follows the newest request.
        l->allow_ = l->allow_ || allow_activation;
        return l;
    }
    auto l = start(std::string(name), scene_file(name), catalogue_.index_of(name), mode, false);
    l->allow_ = allow_activation;
    return l;
}

std::shared_ptr<SceneLoad> SceneManager::load_async(int build_index, LoadMode mode, bool allow_activation) {
    const std::string& name = catalogue_.name_of(build_index);
    if (name.empty()) {
        auto l = std::make_shared<SceneLoad>();
        l->build_index_ = build_index;
        fail(l, {"no scene with build index " + std::to_string(build_index)});
        return l;
    }
    return load_async(name, mode, allow_activation);
}

// With sync, a load under way is taken over and finished here; one already Activating is left to
// its queued activation. An asynchronous load is listed at once and picked up by frame_begin.
std::shared_ptr<SceneLoad> SceneManager::start(std::string name, std::string file, int build_index, LoadMode mode,
                                               bool sync) {
    if (sync) {
        if (auto l = pending(name)) {
            l->mode_ = mode;
            l->allow_ = true;
            if (l->state_ == SceneLoad::State::Parsing) {
                complete_parse(*l);
                if (!l->errors_.empty()) {
                    fail(l, l->errors_);
                    return l;
                }
            }
            request_activation(l);
            return l;
        }
    }
    auto l = std::make_shared<SceneLoad>();
    l->name_ = std::move(name);
    l->file_ = std::move(file);
    l->build_index_ = build_index;
    l->mode_ = mode;
    std::string prefabs = prefab_dir();
    if (sync) {
        std::vector<std::string> errors;
        auto desc = SceneFile::read(l->file_, prefabs, errors);
        if (desc) {
            desc->name = l->name_;
            l->built_ = SceneFile::build(*desc, world_, build_index, errors);
        }
        if (!l->built_) {
            fail(l, std::move(errors));
            return l;
        }
        l->state_ = SceneLoad::State::Built;
        loads_.push_back(l);
        world_.notify_scene_built(*l->built_);
        request_activation(l);
        return l;
    }
    std::string file_copy = l->file_;
    std::string name_copy = l->name_;
    // The thread works on copies of the strings and hands its result back through the future, so
    // it touches neither the manager nor the load.
    l->parsing_ = std::async(std::launch::async, [file_copy, name_copy, prefabs] {
        SceneLoad::Parsed p;
        p.desc = SceneFile::read(file_copy, prefabs, p.errors);
        if (p.desc) {
            p.desc->name = name_copy;
        }
        return p;
    });
    loads_.push_back(l);
    return l;
}

// Blocks if the thread is still parsing. get() uses up the future, so this may run only once per
// load. On success the state becomes Built. On failure errors_ is filled but the state stays
// Parsing, and the caller must pass the load to fail.
void SceneManager::complete_parse(SceneLoad& l) {
    SceneLoad::Parsed p = l.parsing_.get();
    if (!p.desc) {
        l.errors_ = std::move(p.errors);
        if (l.errors_.empty()) {
            l.errors_.push_back(l.file_ + ": could not be parsed");
        }
        return;
    }
    std::vector<std::string> errors;
    l.built_ = SceneFile::build(*p.desc, world_, l.build_index_, errors);
    if (!l.built_) {
        l.errors_ = std::move(errors);
        return;
    }
    l.state_ = SceneLoad::State::Built;
    world_.notify_scene_built(*l.built_);
}

// A null load means no scene was found to load, so the errors are only logged and kept. l must not
// refer to an element of loads_, because forget erases that element and l is used afterwards.
// Forgetting comes before finish, so a callback that requests the scene again starts a new load.
void SceneManager::fail(const std::shared_ptr<SceneLoad>& l, std::vector<std::string> errors) {
    if (l) {
        Log::error("scene '" + l->name_ + "' failed to load");
    }
    for (const auto& e : errors) {
        Log::error(e);
    }
    last_errors_ = errors;
    if (!l) {
        return;
    }
    l->errors_ = std::move(errors);
    l->built_.reset();
    forget(l);
    l->finish(nullptr);
}

// The Built check lets a load through only once. During a frame the activation waits for the
// frame's end, so scenes are not unloaded in the middle of it; the weak pointer makes the queued
// call do nothing if the load has gone.
void SceneManager::request_activation(const std::shared_ptr<SceneLoad>& l) {
    if (l->state_ != SceneLoad::State::Built) {
        return;
    }
    l->state_ = SceneLoad::State::Activating;
    if (world_.in_frame()) {
        std::weak_ptr<SceneLoad> weak = l;
        world_.at_end_of_frame([this, weak] {
            if (auto l = weak.lock()) {
                activate(l);
            }
        });
    } else {
        activate(l);
    }
}

void SceneManager::activate(const std::shared_ptr<SceneLoad>& l) {
    if (l->state_ != SceneLoad::State::Activating) {
        return;
    }
    if (l->mode_ == LoadMode::Single) {
        // The pointers are collected first, because unloading changes the world's list while it
        // would be walked.
        std::vector<Scene*> old;
        for (const auto& s : world_.scenes()) {
            old.push_back(s.get());
        }
        for (Scene* s : old) {
            world_.unload_scene(*s);
        }
    }
    Scene& scene = world_.add_scene(std::move(l->built_));
    // Done before wake, so code that runs on waking already finds the new scene active.
    if (l->mode_ == LoadMode::Single) {
        world_.set_active_scene(&scene);
    }
    forget(l);
    scene.wake();
    Log::info("scene loaded: " + scene.name());
    l->finish(&scene);
}

void SceneManager::forget(const std::shared_ptr<SceneLoad>& l) {
    std::erase(loads_, l);
}

void SceneManager::finish_parsing() {
    for (const auto& l : loads_) {
        if (l->state_ == SceneLoad::State::Parsing && l->parsing_.valid()) {
            // Only waits; the result stays in the future for complete_parse to take.
            l->parsing_.wait();
        }
    }
}

void SceneManager::frame_begin(World&) {
    if (loads_.empty()) {
        return;
    }
    // Held-back preloads stay in the list for the rest of the scene: only copy
    // (into a reused vector) when some load needs attention this frame.
    bool any = false;
    for (const auto& l : loads_) {
        any = any || l->state_ == SceneLoad::State::Parsing || (l->state_ == SceneLoad::State::Built && l->allow_);
    }
    if (!any) {
        return;
    }
    if (wait_for_parsing_) {
        finish_parsing();
    }
    // A copy: completion and failure change the list.
    loads_scratch_ = loads_;
    for (const auto& l : loads_scratch_) {
        // A wait of zero seconds only asks whether the result is ready, so the frame is not held
        // up.
        if (l->state_ == SceneLoad::State::Parsing &&
            l->parsing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            complete_parse(*l);
            if (!l->errors_.empty()) {
                fail(l, l->errors_);
                continue;
            }
        }
        // A window run lets the systems finish their part for the scene off the
        // frame (its navigation mesh) before it wakes; a headless run wakes it
        // now and the systems wait for their part at the wake.
        if (l->state_ == SceneLoad::State::Built && l->allow_ &&
            (wait_for_parsing_ || world_.scene_prepared(*l->built_))) {
            request_activation(l);
        }
    }
    // Drops the extra references so that finished loads are not kept alive, while the vector keeps
    // its capacity.
    loads_scratch_.clear();
}

bool SceneManager::check_file(const std::string& path, std::vector<std::string>& errors) const {
    size_t before = errors.size();
    auto desc = SceneFile::read(path, prefab_dir(), errors);
    if (desc) {
        // Builds only to test the fields, then drops the scene without adding it to the world or
        // announcing it through notify_scene_built.
        SceneFile::build(*desc, world_, -1, errors);
    }
    return errors.size() == before;
}
