#include "app/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/anim/AnimationClip.h"
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/TextureLoader.h"
#include "engine/scene/Content.h"
#include "engine/ui/Sprite.h"

namespace fs = std::filesystem;

namespace {

// The shaders the renderer loads at start, whatever the scene.
constexpr const char* kEngineShaders[] = {"mesh.vert.glsl",       "mesh.frag.glsl", "mask.frag.glsl",
                                          "fullscreen.vert.glsl", "ui.vert.glsl",   "ui.frag.glsl"};

std::string check_shader_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "cannot open " + path;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (text.str().find_first_not_of(" \t\r\n") == std::string::npos) {
        return path + " is empty";
    }
    return {};
}

std::string as_string(const Value& v) {
    auto* s = std::get_if<std::string>(&v.data);
    return s ? *s : std::string();
}

}  // namespace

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
        err = is_content_name(name) ? check_shader_file(content_dir_ + "/shaders/" + name + ".glsl")
                                    : "'" + name + "' is not a name inside content/shaders";
        if (!err.empty()) {
            fault = "post pass shader: " + err;
        }
    } else if (kind == "AnimationClip") {
        if (!AnimationLibrary::clip(content_dir_, name, err)) {
            fault = "clip '" + name + "': " + err;
        }
    } else if (kind == "AnimatorController") {
        if (auto controller = AnimationLibrary::controller(content_dir_, name, err)) {
            for (const auto& state : controller->states) {
                std::string clip_fault = state.clip.empty() ? std::string() : check("AnimationClip", state.clip);
                if (!clip_fault.empty() && fault.empty()) {
                    fault = "controller '" + name + "', state '" + state.name + "': " + clip_fault;
                }
            }
        } else {
            fault = "controller '" + name + "': " + err;
        }
    }
    checked_[key] = fault;
    return fault;
}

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

void ContentCheck::check_scene(const Scene& scene, const std::string& file, std::vector<std::string>& errors) {
    scene.visit([&](GameObject& o) {
        for (const auto& c : o.components()) {
            const ClassInfo* info = c->class_info();
            if (!info) {
                continue;
            }
            auto report = [&](const std::string& field, const std::string& fault) {
                if (!fault.empty()) {
                    errors.push_back(file + ": object \"" + o.path() + "\", component " + std::string(c->class_name()) +
                                     ", field " + field + ": " + fault);
                }
            };
            const std::string cls(c->class_name());
            for (const std::string& field : unset_references(*c, ReferenceCheck::Content)) {
                report(field, "required reference is not set");
            }
            for_each_asset(
                *c, [&](const FieldInfo& f, const std::string& name) { report(f.name, check(f.asset_type, name)); });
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
                    } else if (cls == "PostPass" && f.name == "shader") {
                        report(f.name, check("Shader", as_string(v)));
                    }
                }
            }
        }
    });
}

void ContentCheck::check_shaders(std::vector<std::string>& errors) {
    // A GL context would let them be compiled; without a window they are read.
    for (const char* name : kEngineShaders) {
        if (std::string err = check_shader_file(content_dir_ + "/shaders/" + name); !err.empty()) {
            errors.push_back("renderer shader: " + err);
        }
    }
}
