#pragma once
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/System.h"
#include "engine/scene/SceneCatalogue.h"

class Component;
class Scene;
class World;
// Parsed scene files stay inside the loader: their header brings JSON along.
struct SceneDesc;

enum class LoadMode { Single, Additive };

// One scene load in flight, as the caller of an asynchronous load holds it.
class SceneLoad {
public:
    const std::string& scene_name() const { return name_; }
    int build_index() const { return build_index_; }
    LoadMode mode() const { return mode_; }

    // Parsed and built, waiting for activation (a held-back preload).
    bool is_ready() const { return state_ == State::Built; }
    // Activated, or failed.
    bool is_done() const { return state_ == State::Done || state_ == State::Failed; }
    bool failed() const { return state_ == State::Failed; }
    const std::vector<std::string>& errors() const { return errors_; }
    // 0 while parsing, 0.9 when built, 1 when done.
    float progress() const;
    // The activated scene, once done.
    Scene* scene() const { return scene_; }

    // A held-back load keeps its built scene in memory until this is set.
    bool allow_activation() const { return allow_; }
    void set_allow_activation(bool allow) { allow_ = allow; }

    // Called once the scene is active, or with null when the load failed. With
    // an owner, the call is skipped if the owner's object is gone by then.
    void on_completed(std::function<void(Scene*)> callback);
    void on_completed(Component& owner, std::function<void(Scene*)> callback);

private:
    friend class SceneManager;
    enum class State { Parsing, Built, Activating, Done, Failed };
    struct Parsed {
        std::unique_ptr<SceneDesc> desc;
        std::vector<std::string> errors;
    };
    struct Callback {
        std::function<void(Scene*)> f;
        std::weak_ptr<char> owner;
        bool owned = false;
    };
    void finish(Scene* scene);

    std::string name_;
    std::string file_;
    int build_index_ = -1;
    LoadMode mode_ = LoadMode::Single;
    bool allow_ = true;
    State state_ = State::Parsing;
    std::future<Parsed> parsing_;
    std::unique_ptr<Scene> built_;
    Scene* scene_ = nullptr;
    std::vector<std::string> errors_;
    std::vector<Callback> callbacks_;
};

// Loads scenes from content/scenes by name or build index: replacing the
// current scenes or additively, at once or in the background. A background
// load parses on a worker thread and builds on the main loop; a held-back one
// stays in memory, and a later load of the same name reuses it. Each
// activation writes "scene loaded: NAME". Switches happen at the end of the
// frame (at once when called between frames); a faulty scene never replaces
// anything.
class SceneManager : public System {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;

    bool load_catalogue(std::string& err);
    const SceneCatalogue& catalogue() const { return catalogue_; }
    // The build index of the active scene; -1 when none or not from the catalogue.
    int active_build_index() const;
    std::string active_scene_name() const;
    // content/scenes/NAME.scene.json
    std::string scene_file(std::string_view name) const;
    std::string prefab_dir() const;

    // Synchronous: parse and build now, switch at the end of the frame. False,
    // with error lines, when the scene is unknown or faulty.
    bool load(std::string_view name, LoadMode mode = LoadMode::Single);
    bool load(int build_index, LoadMode mode = LoadMode::Single);
    // Any scene file; its build index is the catalogue's for its name, else -1.
    bool load_file(const std::string& path, LoadMode mode = LoadMode::Single);

    std::shared_ptr<SceneLoad> load_async(std::string_view name, LoadMode mode = LoadMode::Single,
                                          bool allow_activation = true);
    std::shared_ptr<SceneLoad> load_async(int build_index, LoadMode mode = LoadMode::Single,
                                          bool allow_activation = true);

    // Parses and builds without adding anything to the world.
    bool check_file(const std::string& path, std::vector<std::string>& errors) const;

    // The faults of the last failed load.
    const std::vector<std::string>& last_errors() const { return last_errors_; }
    // Loads parsing, built and held back, or waiting for the end of the frame.
    size_t pending_loads() const { return loads_.size(); }
    // The scenes of the loads held back from activation, in the order requested.
    std::vector<std::string> held_back() const;
    // Waits for every worker thread to finish parsing (tests, benchmarks).
    void finish_parsing();
    // Headless runs step a fixed frame time as fast as the machine allows, so
    // a background parse would end after a number of frames that depends on
    // the machine's load. With this set, the next frame start waits for it:
    // a background load is built one frame after its request, every run, and
    // wakes at that frame's end without waiting for the systems' work for it
    // (they finish it at the wake). Without it (a window run) the wake waits
    // until every system is prepared, so that work never stalls a frame.
    void set_wait_for_parsing(bool wait) { wait_for_parsing_ = wait; }

    void frame_begin(World&) override;

private:
    std::shared_ptr<SceneLoad> pending(std::string_view name) const;
    std::shared_ptr<SceneLoad> start(std::string name, std::string file, int build_index, LoadMode mode, bool sync);
    bool name_known(std::string_view name, std::string& err) const;
    void complete_parse(SceneLoad& load);
    void fail(const std::shared_ptr<SceneLoad>& load, std::vector<std::string> errors);
    void request_activation(const std::shared_ptr<SceneLoad>& load);
    void activate(const std::shared_ptr<SceneLoad>& load);
    void forget(const std::shared_ptr<SceneLoad>& load);

    World& world_;
    bool wait_for_parsing_ = false;
    SceneCatalogue catalogue_;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    std::vector<std::shared_ptr<SceneLoad>> loads_scratch_;
    std::vector<std::string> last_errors_;
};
