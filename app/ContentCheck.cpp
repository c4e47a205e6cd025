/*
 * Looks for faults in the game's content by putting it through the engine's own loaders, and
 * gathers them as text so one run can report many. Most asset names pass through check, which
 * picks the loader by kind and remembers the answer; check_scene feeds it the names scene
 * components hold, and check_models the model files on disk. Shaders, the font and baked
 * navigation files have passes of their own. Throughout, an empty string means no fault, and
 * warnings are kept apart from errors.
 */
#include "app/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/model/ModelLoader.h"
#include "engine/nav/Navigation.h"
#include "engine/platform/Window.h"
#include "engine/render/PostPass.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureLoader.h"
#include "engine/scene/Content.h"
#include "engine/scene/JsonFile.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "game/effects/ScreenEffectCue.h"

namespace fs = std::filesystem;

namespace {

// The shaders the renderer loads at start, whatever the scene.
constexpr const char* kEngineShaders[] = {
    "mesh.vert.glsl", "mesh.frag.glsl", "depth.frag.glsl", "mask.frag.glsl",      "fullscreen.vert.glsl",
    "ui.vert.glsl",   "ui.frag.glsl",   "copy.glsl",       "outline_dilate.glsl", "outline_compose.glsl"};

// A post pass shader is a .glsl file that is not one stage of the renderer's own programs.
bool is_post_shader(const std::string& file) {
    // "copy.glsl" passes and "mesh.frag.glsl" does not. The renderer's single-file shaders, copy
    // and the two outline ones, pass too, so they are also prepared along with the post passes.
    return file.ends_with(".glsl") && !file.ends_with(".vert.glsl") && !file.ends_with(".frag.glsl");
}

// Only reads the text; whether it compiles is settled later in check_shaders.
std::string check_shader_file(const std::string& path) {
    std::string text, err;
    if (!read_text_file(path, text, &err)) {
        return err;
    }
    // A file of nothing but blanks reads without error, so it has to be caught here.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return path + " is empty";
    }
    return {};
}

// A value of another type gives an empty string, which the caller treats as a name not set.
std::string as_string(const Value& v) {
    auto* s = std::get_if<std::string>(&v.data);
    return s ? *s : std::string();
}

}  // namespace

// Answers are kept by kind and name together, since the same name may be a good texture and a
// missing sprite. A kind with no branch here gives no fault, so a new asset type goes unchecked
// until it gets one.
std::string ContentCheck::check(const std::string& kind, const std::string& name) {
    auto key = std::make_pair(kind, name);
    if (auto it = checked_.find(key); it != checked_.end()) {
        return it->second;
    }
    std::string err;
    std::string fault;
    if (kind == "AudioClip") {
        if (!Audio::load_clip(content_dir_, name, err)) {
            fault = "sound '" + name + "': " + err;
        }
    } else if (kind == "Sprite") {
        if (!Sprite::from_content(content_dir_, name, err)) {
            fault = "sprite '" + name + "': " + err;
        }
    } else if (kind == "Texture") {
        if (!load_content_texture(content_dir_, name, &err)) {
            fault = "texture '" + name + "': " + err;
        }
    } else if (kind == "Shader") {
        // The name is tested before it becomes part of a path, so a refused name is never looked
        // up on disk.
        err = is_content_name(name) ? check_shader_file(content_dir_ + "/shaders/" + name + ".glsl")
                                    : "'" + name + "' is not a name inside content/shaders";
        if (!err.empty()) {
            fault = "post pass shader: " + err;
        }
    } else if (kind == "Model") {
        fault = check_model(name);
    } else if (kind == "AnimationClip") {
        if (!AnimationLibrary::clip(content_dir_, name, err)) {
            fault = "clip '" + name + "': " + err;
        }
    } else if (kind == "AnimatorController") {
        if (auto controller = AnimationLibrary::controller(content_dir_, name, err)) {
            for (const auto& state : controller->states) {
                // Goes back through check, so a clip shared by several controllers is loaded for
                // this check once. Only the first faulty state is reported, but the loop goes on
                // and the other clips get their answers stored too.
                std::string clip_fault = state.clip.empty() ? std::string() : check("AnimationClip", state.clip);
                if (!clip_fault.empty() && fault.empty()) {
                    fault = "controller '" + name + "', state '" + state.name + "': " + clip_fault;
                }
            }
        } else {
            fault = "controller '" + name + "': " + err;
        }
    }
    // Faults are stored as well as successes: each object that names a broken asset reports it,
    // without another load. A file changed after its first check is not looked at again.
    checked_[key] = fault;
    return fault;
}

// Tests a controller against the model its animator poses. The answer depends on the pair, as one
// controller may suit one model and not another, so it is worked out for each animator and not
// stored by name. Returns the first fault found.
std::string ContentCheck::check_motions(const Animator& animator) {
    std::string err;
    auto controller =
        animator.controller.empty() ? nullptr : AnimationLibrary::controller(content_dir_, animator.controller, err);
    if (!controller) {
        return {};  // the controller's own check names it
    }
    const ModelRenderer* model = animator.model.get();
    // Stays null both when the animator has no model and when the model has no name or fails to
    // load; the loop below tells the first case from the others.
    std::shared_ptr<const ModelData> data =
        model && !model->model.empty() ? model_library::get(content_dir_, model->model, &err) : nullptr;
    for (const AnimatorController::State& state : controller->states) {
        // The model is questioned only inside this loop, so a controller whose states have no
        // motions passes with no model at all.
        for (const AnimatorController::Motion& motion : state.motion) {
            const std::string where = "controller '" + animator.controller + "', state '" + state.name + "': ";
            if (!model) {
                return where + "it plays the model clip '" + motion.clip + "' but the animator poses no model";
            }
            if (!data) {
                return {};  // the model's own check names it
            }
            if (!data->skinned()) {
                return where + "model '" + model->model + "' has no skin to pose";
            }
            if (!data->animation(motion.clip)) {
                return where + "model '" + model->model + "' has no clip '" + motion.clip + "'";
            }
        }
    }
    return {};
}

// Warns about names that a lookup by name could resolve to the wrong object. Every object is filed
// under its name, but a shared name matters only if at least one holder is a root or a bare place;
// then all its holders are listed.
void ContentCheck::check_names(const Scene& scene, const std::string& file, std::vector<std::string>& warnings) {
    std::map<std::string, std::vector<const GameObject*>> sharers;
    std::set<std::string> named;
    scene.visit([&](GameObject& o) {
        sharers[o.name()].push_back(&o);
        // A root, or a place only (a spot, a stand, a waypoint: no components,
        // no children), which scripts and references walk to by name.
        if (!o.parent() || (o.components().empty() && o.children().empty())) {
            named.insert(o.name());
        }
    });
    // The object's index among its parent's children. It reads the parent without a test, so it
    // must not be called for a root.
    auto place = [](const GameObject* o) {
        const auto& siblings = o->parent()->children();
        return std::find(siblings.begin(), siblings.end(), o) - siblings.begin();
    };
    for (const auto& [name, all] : sharers) {
        if (all.size() < 2 || !named.count(name)) {
            continue;
        }
        // Copies of one group (a row of lamps, the lit and the dark set of a
        // sign) hold the name at the same place in each: reached by path.
        std::set<const GameObject*> parents;
        // Three lamp groups, each with a "Bulb" as second child, have three different parents and
        // the same index 1, so they count as copies. Two bulbs in one group fail at the second
        // insert, as that parent is already in the set. The order of the conditions matters: a
        // root turns copies false before place is reached, and a root at the front of the list
        // does so for the whole loop.
        bool copies = true;
        for (const GameObject* o : all) {
            copies = copies && o->parent() && parents.insert(o->parent()).second && place(o) == place(all[0]);
        }
        if (copies) {
            continue;
        }
        std::string list;
        for (const GameObject* o : all) {
            list += (list.empty() ? "\"" : ", \"") + o->path() + "\"";
        }
        warnings.push_back(file + ": warning: the name \"" + name + "\" is shared by " + list + ": name:" + name +
                           " finds only one of them");
    }
}

// Runs every check that starts from a component: motions, shaders, references, sounds and asset
// names. Each fault is filed with the file, object path, component and field, and the walk goes on
// to the next. Components without class info are skipped whole, as their fields cannot be listed.
void ContentCheck::check_scene(const Scene& scene, const std::string& file, std::vector<std::string>& errors) {
    scene.visit([&](GameObject& o) {
        for (const auto& c : o.components()) {
            const ClassInfo* info = c->class_info();
            if (!info) {
                continue;
            }
            // Drops empty faults, so the result of a check can be handed over without a test at
            // each call.
            auto report = [&](const std::string& field, const std::string& fault) {
                if (!fault.empty()) {
                    errors.push_back(file + ": object \"" + o.path() + "\", component " + std::string(c->class_name()) +
                                     ", field " + field + ": " + fault);
                }
            };
            const std::string cls(c->class_name());
            if (const auto* animator = dynamic_cast<const Animator*>(c.get())) {
                // Called for every animator, even one with no controller: check_motions answers
                // that with no fault.
                report("model", check_motions(*animator));
            }
            // Every post pass, the game's effects among them, names its shader.
            if (const auto* pass = dynamic_cast<const PostPass*>(c.get()); pass && !pass->shader.empty()) {
                report("shader", check("Shader", pass->shader));
            }
            for (const std::string& field : unset_references(*c, ReferenceCheck::Content)) {
                report(field, "required reference is not set");
            }
            for (const std::string& fault : wrong_class_references(*c)) {
                // Splits at the first colon and space: "target: wrong class" is reported as field
                // target with the message "wrong class".
                const size_t colon = fault.find(": ");
                report(fault.substr(0, colon), fault.substr(colon + 2));
            }
            if (const auto* cue = dynamic_cast<const ScreenEffectCue*>(c.get())) {
                report("Flag", cue->flag_fault());
            }
            for (const FieldInfo& f : info->fields) {
                if (!f.one_shot_sound) {
                    continue;
                }
                const Value v = f.get(*c);
                const auto* h = std::get_if<ObjectHandle>(&v.data);
                // A handle may hold no component or one of another class; the cast gives null for
                // both and the field is passed over.
                const auto* source = h ? dynamic_cast<const AudioSource*>(h->component) : nullptr;
                if (source && source->play_on_activate) {
                    // Goes to the warnings and not the errors, since the sound does load and play.
                    warnings_.push_back(file + ": object \"" + o.path() + "\", component " + cls + ", field " + f.name +
                                        ": the sound \"" + source->game_object().path() +
                                        "\" plays when it is activated, but it is played on demand: set its "
                                        "play_on_activate to false");
                }
            }
            for_each_asset(
                *c, [&](const FieldInfo& f, const std::string& name) { report(f.name, check(f.asset_type, name)); });
            // These fields are plain strings, so the kind of asset is chosen by class and field
            // name. Renaming either in the engine without changing it here would silently end the
            // check.
            for (const FieldInfo& f : info->fields) {
                if (f.kind != FieldKind::String) {
                    continue;
                }
                Value v = f.get(*c);
                if (!as_string(v).empty()) {
                    // Names of content files held as plain strings.
                    if (cls == "Animator" && f.name == "controller") {
                        report(f.name, check("AnimatorController", as_string(v)));
                    } else if (cls == "Animator" && f.name == "clip") {
                        report(f.name, check("AnimationClip", as_string(v)));
                    } else if (cls == "MeshRenderer" && f.name == "texture") {
                        report(f.name, check("Texture", as_string(v)));
                    } else if ((cls == "ModelRenderer" || cls == "ModelCollider") && f.name == "model") {
                        report(f.name, check("Model", as_string(v)));
                    }
                }
            }
        }
    });
}

// Works in two stages: every shader file is read first, and only if all of them can be read and
// hold text are they compiled by a real renderer on a hidden window.
void ContentCheck::check_shaders(std::vector<std::string>& errors) {
    // The list may already hold faults from other checks; only those added from here on should
    // hold back the compiling.
    const size_t before = errors.size();
    for (const char* name : kEngineShaders) {
        if (std::string err = check_shader_file(content_dir_ + "/shaders/" + name); !err.empty()) {
            errors.push_back("renderer shader: " + err);
        }
    }
    std::vector<std::string> posts;
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty listing and not an exception.
    for (const auto& entry : fs::directory_iterator(content_dir_ + "/shaders", ec)) {
        const std::string file = entry.path().filename().string();
        if (is_post_shader(file)) {
            // Cut to the bare name, as prepare_post_shader is given it: "fog.glsl" becomes "fog".
            posts.push_back(file.substr(0, file.size() - std::string(".glsl").size()));
            if (std::string err = check_shader_file(entry.path().string()); !err.empty()) {
                errors.push_back("post pass shader: " + err);
            }
        }
    }
    // A directory is listed in no set order; sorting keeps the order of compiling, and so of the
    // reported errors, the same between runs.
    std::sort(posts.begin(), posts.end());
    if (errors.size() > before) {
        return;  // the renderer would stop at the first missing file
    }
    // Compiled as a run builds them, on a hidden window (offscreen without a
    // display); a machine with no GL at all has them read only.
    Window window;
    WindowOptions options;
    options.width = 64;
    options.height = 64;
    options.hidden = true;
    options.vsync = false;
    std::string why;
    if (!window.open(options, &why)) {
        // Having no GL is not a content fault, so nothing is added to the errors; the reason is
        // kept for whoever reports the check.
        compiled_ = false;
        no_gl_reason_ = why;
        return;
    }
    // Set up before the renderer exists, so that what it logs while starting is caught. Printing
    // to stderr is off meanwhile, because the errors are handed on through the list; it has to be
    // turned on again after the block.
    LogCapture log;
    Log::set_stderr_enabled(false);
    {
        // Compiled and linked is what the check asks; the warm-up's draws would add minutes.
        Renderer renderer(window, content_dir_, false);
        // A renderer that did not start prepares no post passes, but the errors it logged are
        // still collected below.
        if (renderer.ready()) {
            renderer.set_shading(Renderer::Shading::Flat);
            for (const std::string& name : posts) {
                renderer.prepare_post_shader(name);
            }
        }
    }
    Log::set_stderr_enabled(true);
    for (const LogLine& line : log.lines()) {
        if (line.level == LogLevel::Error) {
            errors.push_back(line.text);
        }
    }
    // Says that compiling was tried, not that it succeeded: failures are in the errors.
    compiled_ = true;
}

void ContentCheck::check_font(std::vector<std::string>& errors) {
    Font font;
    std::string err;
    // Takes the engine's default font path, whatever content folder is being checked.
    if (!font.load(Font::kDefaultPath, err)) {
        errors.push_back("font: " + err);
    }
}

// A missing navmesh folder is no fault: the list stays empty and the count is 0.
void ContentCheck::check_navmeshes(std::vector<std::string>& errors) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(content_dir_ + "/navmesh", ec)) {
        if (entry.path().extension() == ".navmesh") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (std::string fault = Navigation::check_bake_file(file.string()); !fault.empty()) {
            errors.push_back("navigation: " + fault);
        }
    }
    // Counts the files found, faulty ones included.
    navmeshes_ = files.size();
}

// Reads the size limits for models. Without a budgets file the default budget keeps its initial
// values and holds for every model. The first fault ends the reading and is returned.
std::string ContentCheck::load_budgets() {
    // Set before anything can fail, so a broken file is read once and not again for each model.
    budgets_loaded_ = true;
    const std::string file = content_dir_ + "/models/budgets.json";
    if (!fs::exists(file)) {
        return {};
    }
    nlohmann::json j;
    std::string err;
    if (!json_file::load(file, j, err)) {
        return err;
    }
    // Overwrites only the fields an entry names and leaves the rest of out as the caller filled
    // it. An unknown field, a fraction, zero or a negative number is refused.
    auto read = [&](const nlohmann::json& entry, const std::string& key, ModelBudgetEntry& out) -> std::string {
        if (!entry.is_object()) {
            return file + ": \"" + key + "\": expected an object, got " + json_file::kind_of(entry);
        }
        for (const auto& [field, value] : entry.items()) {
            long long n = 0;
            if ((field != "triangles" && field != "texture_side") || !json_file::to_int(value, n) || n <= 0) {
                return file + ": \"" + key + "\": \"" + field +
                       "\" is not a budget (triangles or texture_side, a "
                       "positive whole number)";
            }
            (field == "triangles" ? out.triangles : out.texture_side) = n;
        }
        return {};
    };
    if (!j.is_object()) {
        return file + ": expected an object of budgets by model name";
    }
    // Must come before the other entries, because each of them starts as a copy of the default.
    // The loop below would not meet it first: the JSON object is walked in key order.
    if (j.contains("default")) {
        if (std::string e = read(j["default"], "default", default_budget_); !e.empty()) {
            return e;
        }
    }
    for (const auto& [name, entry] : j.items()) {
        if (name == "default") {
            continue;
        }
        // With a default of 5000 triangles and a side of 1024, an entry giving only 8000 triangles
        // ends up with 8000 and 1024.
        ModelBudgetEntry b = default_budget_;
        if (std::string e = read(entry, name, b); !e.empty()) {
            return e;
        }
        budgets_[name] = b;
    }
    return {};
}

ContentCheck::ModelBudgetEntry ContentCheck::budget_of(const std::string& model) const {
    auto it = budgets_.find(model);
    return it == budgets_.end() ? default_budget_ : it->second;
}

// Loads the model, then holds its triangle count and each of its pictures against the budget.
// Returns the first fault, so one over its triangles has its pictures left unread.
std::string ContentCheck::check_model(const std::string& name) {
    if (!budgets_loaded_) {
        budgets_fault_ = load_budgets();
    }
    // Without readable budgets no model can be judged, so each one reports the fault of the
    // budgets file.
    if (!budgets_fault_.empty()) {
        return budgets_fault_;
    }
    std::string err;
    auto model = model_library::get(content_dir_, name, &err);
    if (!model) {
        return err;
    }
    const ModelBudgetEntry budget = budget_of(name);
    // A model exactly at its budget passes; one triangle more does not.
    if (model->triangle_count > size_t(budget.triangles)) {
        return "model '" + name + "': " + std::to_string(model->triangle_count) + " triangles, over its budget of " +
               std::to_string(budget.triangles) + " (models/budgets.json)";
    }
    for (const ModelImage& image : model->images) {
        // A picture is either packed inside the model, with no content name, or a texture file of
        // the content folder. Both are decoded in full, as the size is known only from the result.
        std::optional<Texture2D> picture = image.content_name.empty()
                                               ? decode_image(image.encoded, &err)
                                               : load_content_texture(content_dir_, image.content_name, &err);
        const std::string which = image.content_name.empty() ? "a picture inside it" : "'" + image.content_name + "'";
        if (!picture) {
            return "model '" + name + "': texture " + which + ": " + err;
        }
        // Each side is held to the limit by itself: 2048 x 512 is over a budget of 1024 although
        // its area is not larger than 1024 x 1024.
        if (picture->width > budget.texture_side || picture->height > budget.texture_side) {
            return "model '" + name + "': texture " + which + " is " + std::to_string(picture->width) + " x " +
                   std::to_string(picture->height) + ", over its budget of " + std::to_string(budget.texture_side) +
                   " a side (models/budgets.json)";
        }
    }
    return {};
}

// Checks the model files on disk, so a model that no scene uses is covered too.
void ContentCheck::check_models(std::vector<std::string>& errors) {
    const fs::path root = fs::path(content_dir_) / "models";
    std::error_code ec;
    std::vector<std::string> names;
    // The error code is looked at before each step: a missing folder or a failed step ends the
    // walk without an exception, and the names found so far are still checked.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".glb") {
            // The file models/props/lamp.glb becomes "props/lamp", with forward slashes on every
            // platform, which is the form the loader is given.
            std::string name = fs::relative(it->path(), root).replace_extension().generic_string();
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Goes through check, so a model already met in a scene is answered from the stored
        // result.
        if (std::string fault = check("Model", name); !fault.empty()) {
            errors.push_back("content/models/" + name + ".glb: " + fault);
        }
    }
}
