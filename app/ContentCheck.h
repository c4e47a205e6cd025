#pragma once
#include <map>
#include <string>
#include <vector>

class Scene;

// What --check-content does beyond reading the scene files: every asset a
// scene or prefab refers to is loaded (sounds decoded, pictures decoded, clips
// and controllers parsed, shaders read), without a window, and every required
// reference is set (unset_references). Each asset is
// checked once; every fault is added to errors as "FILE: object "PATH",
// component CLASS, field FIELD: what". What loads but would be heard or seen
// wrongly (a door's creak that plays as the scene starts) is a warning, in the
// same form.
class Animator;

class ContentCheck {
public:
    explicit ContentCheck(std::string content_dir) : content_dir_(std::move(content_dir)) {}

    void check_scene(const Scene& scene, const std::string& file, std::vector<std::string>& errors);
    // Names that `name:NAME` (a script's target, a reference) finds more than
    // one object by, where one of them is a root or a place only (a spot, a
    // stand, a waypoint: no components, no children), which scripts walk to by
    // name. The parts of things ("Door/Leaf") and copies of one group (a row of
    // lamps) are reached by path and may share names. One warning a name, as
    // "FILE: warning: ...".
    static void check_names(const Scene& scene, const std::string& file, std::vector<std::string>& warnings);
    // The shaders the renderer always loads and every post pass shader of
    // the content: read, then compiled on a hidden window when GL can be had.
    void check_shaders(std::vector<std::string>& errors);
    // The UI's font.
    void check_font(std::vector<std::string>& errors);
    // Every bake in content/navmesh, as the game would read it.
    void check_navmeshes(std::vector<std::string>& errors);
    // Every model under content/models, each held to its declared budget
    // (models/budgets.json: triangles and texture sides, by model or by default).
    void check_models(std::vector<std::string>& errors);

    size_t assets_checked() const { return checked_.size(); }
    size_t navmeshes_checked() const { return navmeshes_; }
    // Whether check_shaders compiled the shaders, and if not, why.
    bool shaders_compiled() const { return compiled_; }
    const std::string& no_gl_reason() const { return no_gl_reason_; }
    const std::vector<std::string>& warnings() const { return warnings_; }

private:
    // Empty when the asset loads, else why not; remembered per kind and name.
    std::string check(const std::string& kind, const std::string& name);

    struct ModelBudgetEntry {
        long long triangles = 20000;
        long long texture_side = 1024;
    };
    std::string load_budgets();
    ModelBudgetEntry budget_of(const std::string& model) const;
    std::string check_model(const std::string& name);
    // The model clips an animator's states play: its model must be skinned and have each one.
    std::string check_motions(const Animator& animator);

    std::string content_dir_;
    size_t navmeshes_ = 0;
    bool compiled_ = false;
    std::string no_gl_reason_;
    bool budgets_loaded_ = false;
    std::string budgets_fault_;
    ModelBudgetEntry default_budget_;
    std::map<std::string, ModelBudgetEntry> budgets_;
    // Kind and name to the fault, empty for an asset that loads.
    std::map<std::pair<std::string, std::string>, std::string> checked_;
    std::vector<std::string> warnings_;
};
