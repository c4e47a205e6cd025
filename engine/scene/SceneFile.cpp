/*
 * Turns scene JSON into live objects in two stages. An Expander first unrolls repeats and prefabs
 * into a tree of ObjectDesc, keeping field values as raw JSON with the file they came from and the
 * prefab root their references start at. A Builder then creates the objects and components of that
 * tree, and only afterwards converts and sets the fields, so a reference can point to an object
 * that comes later. Both stages collect errors and carry on, and growth of the error list discards
 * the result. The descriptions point to each other, so the tree must outlive the build.
 */
#include "engine/scene/SceneFile.h"

#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "engine/scene/FieldJson.h"
#include "engine/scene/JsonFile.h"

using nlohmann::json;

namespace {

constexpr int kMaxPrefabDepth = 16;

// Lives for one parse. Its methods recurse: expand_entry handles repeats, expand_single makes one
// object, and apply_keys fills it and calls expand_entry for the children. The scope passed along
// is null for text from the scene file, or the root of the instance whose prefab file is being
// applied. SceneFile::parse initialises the fields by position, so their order matters.
struct Expander {
    std::string prefab_dir;
    std::vector<std::string>& errors;
    // Prefab files read once per parse: name to (root object, file).
    std::map<std::string, std::pair<json, std::string>, std::less<>> prefabs;
    std::vector<std::string> prefab_stack;
    size_t max_objects = SceneFile::kMaxObjects;
    size_t objects = 0;
    bool too_many = false;

    // Keeps up to kMaxErrors messages, then adds one notice, then drops the rest. The limit
    // applies to the whole list, including what the caller already had in it.
    void error(const std::string& message) {
        if (errors.size() < SceneFile::kMaxErrors) {
            errors.push_back(message);
        } else if (errors.size() == SceneFile::kMaxErrors) {
            errors.push_back("(further errors not shown)");
        }
    }

    static std::string at(const std::string& file, const std::string& path) {
        return file + ": object \"" + path + "\"";
    }

    static std::string join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + "/" + name;
    }

    // Returns null after reporting why. The pointer stays valid while nested prefabs are added,
    // because std::map does not move its elements; expand_single relies on this, as it holds the
    // root across the recursion. Failures are not cached, so each use of a missing prefab reports
    // its own place.
    const std::pair<json, std::string>* prefab(const std::string& name, const std::string& where) {
        if (auto it = prefabs.find(name); it != prefabs.end()) {
            return &it->second;
        }
        if (!is_content_name(name)) {
            error(where + ": prefab name '" + name + "' is not a name inside the prefab folder");
            return nullptr;
        }
        std::string file = prefab_dir + "/" + name + ".prefab.json";
        std::string err;
        auto text = json_file::read_text(file, err);
        if (!text) {
            error(where + ": unknown prefab '" + name + "' (" + err + ")");
            return nullptr;
        }
        json j;
        if (!json_file::parse(*text, file, j, err)) {
            error(err);
            return nullptr;
        }
        if (!j.is_object()) {
            error(file + ": a prefab file holds one object, not " + json_file::kind_of(j));
            return nullptr;
        }
        return &prefabs.emplace(name, std::make_pair(std::move(j), file)).first->second;
    }

    static bool read_vec3(const json& j, vec3& out) {
        if (!j.is_array() || j.size() != 3) {
            return false;
        }
        for (size_t i = 0; i < 3; ++i) {
            if (!json_file::to_float(j[i], out[int(i)])) {
                return false;
            }
        }
        return true;
    }

    // Follows the current names, not the stored paths, which are out of date after a rename until
    // fix_paths has run. An empty path is root itself; "Arm/Hand" takes the child "Arm", then its
    // child "Hand". Among siblings with the same name the first wins.
    ObjectDesc* find_desc(ObjectDesc& root, std::string_view path) {
        ObjectDesc* current = &root;
        while (!path.empty()) {
            size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            ObjectDesc* next = nullptr;
            for (auto& c : current->children) {
                if (c->name == part) {
                    next = c.get();
                    break;
                }
            }
            if (!next) {
                return nullptr;
            }
            current = next;
            // The npos case needs its own branch: npos + 1 wraps to 0, and substr(0) would look
            // for the same name again one level down.
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return current;
    }

    static void fix_paths(ObjectDesc& d, const std::string& parent_path) {
        d.path = join(parent_path, d.name);
        for (auto& c : d.children) {
            fix_paths(*c, d.path);
        }
    }

    // A later write replaces an earlier one, so a component holds one value per field and an
    // override beats the prefab. File and scope are replaced along with the value, so a reference
    // resolves from the place that wrote it.
    void set_field(ComponentDesc& c, const ObjectDesc& d, const std::string& key, const json& value,
                   const std::string& file, const ObjectDesc* scope) {
        const FieldInfo* f = c.info->field(key);
        if (!f) {
            error(at(file, d.path) + ", component " + c.info->name + ": unknown field '" + key + "'");
            return;
        }
        for (auto& existing : c.fields) {
            if (existing.field == f) {
                existing = {f, value, file, scope};
                return;
            }
        }
        c.fields.push_back({f, value, file, scope});
    }

    // Appends a component and does not merge it with one of the same class that is already there;
    // changing a prefab's component takes a "#Class" override. An unknown field is reported but
    // the others are still gathered.
    void parse_component(ObjectDesc& d, const json& c, const std::string& file, const ObjectDesc* scope) {
        if (!c.is_object() || !c.contains("class") || !c["class"].is_string()) {
            error(at(file, d.path) + ": a component is an object with a \"class\" name");
            return;
        }
        std::string cls = c["class"].get<std::string>();
        const ClassInfo* info = ClassRegistry::instance().find(cls);
        if (!info) {
            error(at(file, d.path) + ": unknown component class '" + cls + "'");
            return;
        }
        ComponentDesc cd;
        cd.info = info;
        for (const auto& [key, value] : c.items()) {
            if (key != "class") {
                set_field(cd, d, key, value, file, scope);
            }
        }
        d.components.push_back(std::move(cd));
    }

    // The keys an object entry, a prefab root and an override share.
    void apply_keys(ObjectDesc& d, const json& obj, const std::string& file, const ObjectDesc* scope, int depth,
                    const std::set<std::string, std::less<>>& skip) {
        // nlohmann::json keeps its keys sorted, so "children" comes before "name" whatever the
        // order in the file. Callers that create an object therefore take the name first and skip
        // it here, because children build their paths from d.path. Single values replace what d
        // already holds, while components and children are added to it.
        for (const auto& [key, v] : obj.items()) {
            if (skip.count(key)) {
                continue;
            }
            if (key == "name") {
                if (!v.is_string()) {
                    error(at(file, d.path) + ": \"name\" must be a string, not " + json_file::kind_of(v));
                } else {
                    d.name = v.get<std::string>();
                }
            } else if (key == "tag") {
                if (!v.is_string()) {
                    error(at(file, d.path) + ": \"tag\" must be a string, not " + json_file::kind_of(v));
                } else {
                    d.tag = v.get<std::string>();
                }
            } else if (key == "layer") {
                if (v.is_string()) {
                    if (auto i = Layers::index_of(v.get<std::string>())) {
                        d.layer = *i;
                    } else {
                        error(at(file, d.path) + ": unknown layer '" + v.get<std::string>() + "'");
                    }
                } else if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() < Layers::kCount) {
                    d.layer = v.get<int>();
                } else {
                    error(at(file, d.path) + ": \"layer\" must be a layer name or 0 to 31, not " +
                          json_file::kind_of(v));
                }
            } else if (key == "active") {
                if (!v.is_boolean()) {
                    error(at(file, d.path) + ": \"active\" must be true or false, not " + json_file::kind_of(v));
                } else {
                    d.active = v.get<bool>();
                }
            } else if (key == "transform") {
                apply_transform(d, v, file);
            } else if (key == "components") {
                if (!v.is_array()) {
                    error(at(file, d.path) + ": \"components\" must be an array");
                    continue;
                }
                for (const auto& c : v) {
                    parse_component(d, c, file, scope);
                }
            } else if (key == "children") {
                if (!v.is_array()) {
                    error(at(file, d.path) + ": \"children\" must be an array");
                    continue;
                }
                for (const auto& c : v) {
                    // Children go through expand_entry, so they may repeat or be prefabs
                    // themselves. They keep the scope of the text they were written in.
                    expand_entry(c, d.path, file, scope, depth + 1, d.children);
                }
            } else {
                // This also catches "prefab" and "repeat" in a prefab's root: the root cannot
                // itself be an instance of another prefab, though its children can.
                error(at(file, d.path) + ": unknown key \"" + key + "\"");
            }
        }
    }

    // Writes only the keys that are present, so an instance that sets just a position keeps the
    // prefab's euler and scale.
    void apply_transform(ObjectDesc& d, const json& t, const std::string& file) {
        if (!t.is_object()) {
            error(at(file, d.path) + ": \"transform\" must be an object");
            return;
        }
        for (const auto& [key, v] : t.items()) {
            vec3* target = key == "position" ? &d.position
                           : key == "euler"  ? &d.euler
                           : key == "scale"  ? &d.scale
                                             : nullptr;
            if (!target) {
                error(at(file, d.path) + ": unknown transform key \"" + key + "\" (position, euler, scale)");
            } else if (!read_vec3(v, *target)) {
                error(at(file, d.path) + ": transform " + key + " must be [x, y, z], not " + json_file::kind_of(v));
            }
        }
    }

    // "{i}" becomes the index, in every string of an entry except inside
    // children that repeat on their own (their {i} is theirs).
    static void substitute_index(json& j, const std::string& index) {
        auto replace = [&](std::string s) {
            for (size_t p = s.find("{i}"); p != std::string::npos; p = s.find("{i}", p + index.size())) {
                s.replace(p, 3, index);
            }
            return s;
        };
        // Only an exact "{i}" takes this branch. An object named just "{i}" would get a number as
        // its name, which expand_single refuses, so a repeated name needs text around the index,
        // as in "Lamp {i}".
        if (j.is_string() && j.get<std::string>() == "{i}") {
            // Alone, the index is a number, so it can set numeric fields.
            j = std::stoll(index);
        } else if (j.is_string()) {
            j = replace(j.get<std::string>());
        } else if (j.is_array()) {
            for (auto& e : j) {
                substitute_index(e, index);
            }
        } else if (j.is_object()) {
            // Keys are substituted too, so an override key such as "Slot {i}#Light" follows the
            // index. A key cannot be changed in place, so a new object is filled.
            json out = json::object();
            for (auto& [key, v] : j.items()) {
                json copy = v;
                if (key == "children" && copy.is_array()) {
                    for (auto& child : copy) {
                        if (!(child.is_object() && child.contains("repeat"))) {
                            substitute_index(child, index);
                        }
                    }
                } else {
                    substitute_index(copy, index);
                }
                out[replace(key)] = std::move(copy);
            }
            j = std::move(out);
        }
    }

    // Appends zero or more objects to out: one for a plain entry, up to count for a repeat, none
    // for a bad entry. Errors are reported and not returned, so the siblings are still examined.
    void expand_entry(const json& entry, const std::string& parent_path, const std::string& file,
                      const ObjectDesc* scope, int depth, std::vector<std::unique_ptr<ObjectDesc>>& out) {
        // Once the object limit is hit, further entries end here in silence, so the limit is
        // reported once and not for each entry left.
        if (too_many) {
            return;
        }
        if (!entry.is_object()) {
            error(file + ": under \"" + parent_path + "\": an object entry must be a JSON object, not " +
                  json_file::kind_of(entry));
            return;
        }
        // Top-level objects have depth 0, so kMaxDepth levels fit below them. A prefab's root
        // takes the place of its entry and adds no level.
        if (depth > SceneFile::kMaxDepth) {
            error(file + ": under \"" + parent_path + "\": objects nested deeper than " +
                  std::to_string(SceneFile::kMaxDepth));
            return;
        }
        if (!entry.contains("repeat")) {
            if (auto d = expand_single(entry, parent_path, file, scope, depth)) {
                out.push_back(std::move(d));
            }
            return;
        }
        // "repeat": N, or {"count": N, "from": first index, "position": step, "euler": step}.
        const json& r = entry["repeat"];
        std::string where = file + ": under \"" + parent_path + "\": \"repeat\"";
        long long count = 0;
        long long from = 0;
        vec3 position_step{0.0f};
        vec3 euler_step{0.0f};
        if (r.is_number_integer()) {
            count = r.get<long long>();
        } else if (r.is_object() && r.contains("count") && r["count"].is_number_integer()) {
            count = r["count"].get<long long>();
            for (const auto& [key, v] : r.items()) {
                if (key == "count") {
                    continue;
                }
                if (key == "from" && v.is_number_integer()) {
                    from = v.get<long long>();
                } else if (key == "position" && read_vec3(v, position_step)) {
                } else if (key == "euler" && read_vec3(v, euler_step)) {
                } else {
                    error(where + ": bad key \"" + key + "\" (from: integer; position, euler: [x, y, z])");
                    return;
                }
            }
        } else {
            error(where + " must be a count or {\"count\": N, \"from\": I, \"position\": [..], \"euler\": [..]}");
            return;
        }
        // A count of 0 is valid and creates nothing.
        if (count < 0 || count > SceneFile::kMaxRepeat || from < -1000000 || from > 1000000) {
            error(where + ": count must be from 0 to " + std::to_string(SceneFile::kMaxRepeat));
            return;
        }
        for (long long k = 0; k < count && !too_many; ++k) {
            json copy = entry;
            copy.erase("repeat");
            substitute_index(copy, std::to_string(from + k));
            if (position_step != vec3(0.0f) || euler_step != vec3(0.0f)) {
                json& t = copy["transform"];
                if (!t.is_object()) {
                    t = json::object();
                }
                vec3 p{0.0f};
                vec3 e{0.0f};
                read_vec3(t.value("position", json::array({0, 0, 0})), p);
                read_vec3(t.value("euler", json::array({0, 0, 0})), e);
                // The step is multiplied by k, not by the index. With from 5, count 3 and a
                // position step of [2, 0, 0], an entry at x = 1 gives the indices 5, 6 and 7 at x
                // = 1, 3 and 5.
                p += position_step * float(k);
                e += euler_step * float(k);
                t["position"] = {p.x, p.y, p.z};
                t["euler"] = {e.x, e.y, e.z};
            }
            if (auto d = expand_single(copy, parent_path, file, scope, depth)) {
                out.push_back(std::move(d));
            }
        }
    }

    // Every ObjectDesc is made here, so this is the one place that counts them. With max_objects
    // 3, the fourth call raises objects to 4, sets too_many and returns null.
    std::unique_ptr<ObjectDesc> new_desc(const std::string& name, const std::string& parent_path,
                                         const std::string& file) {
        if (++objects > max_objects) {
            too_many = true;
            error(file + ": more than " + std::to_string(max_objects) + " objects");
            return nullptr;
        }
        auto d = std::make_unique<ObjectDesc>();
        d->name = name;
        d->path = join(parent_path, name);
        return d;
    }

    // Makes one object from an entry whose repeat is already resolved. A prefab instance is built
    // in layers on a single ObjectDesc: the prefab's root keys, then the entry's own keys, then
    // its overrides, so the later layer wins. Null means the error has been reported.
    std::unique_ptr<ObjectDesc> expand_single(const json& e, const std::string& parent_path, const std::string& file,
                                              const ObjectDesc* scope, int depth) {
        std::string where = file + ": under \"" + parent_path + "\"";
        if (e.contains("name") && !e["name"].is_string()) {
            error(where + ": \"name\" must be a string, not " + json_file::kind_of(e["name"]));
            return nullptr;
        }
        if (!e.contains("prefab")) {
            if (!e.contains("name")) {
                error(where + ": an object needs a \"name\"");
                return nullptr;
            }
            auto d = new_desc(e["name"].get<std::string>(), parent_path, file);
            if (d) {
                apply_keys(*d, e, file, scope, depth, {"name"});
            }
            return d;
        }
        if (!e["prefab"].is_string()) {
            error(where + ": \"prefab\" must be a prefab name");
            return nullptr;
        }
        std::string prefab_name = e["prefab"].get<std::string>();
        // Catches indirect loops as well: if A holds B and B holds A, the stack is A, B when A
        // turns up again.
        for (const auto& p : prefab_stack) {
            if (p == prefab_name) {
                error(where + ": prefab '" + prefab_name + "' contains itself");
                return nullptr;
            }
        }
        if (prefab_stack.size() >= size_t(kMaxPrefabDepth)) {
            error(where + ": prefabs nested deeper than " + std::to_string(kMaxPrefabDepth));
            return nullptr;
        }
        const auto* p = prefab(prefab_name, where);
        if (!p) {
            return nullptr;
        }
        const json& root = p->first;
        const std::string& prefab_file = p->second;
        std::string name;
        if (e.contains("name")) {
            name = e["name"].get<std::string>();
        } else if (root.contains("name") && root["name"].is_string()) {
            name = root["name"].get<std::string>();
        } else {
            error(prefab_file + ": the prefab's root object needs a \"name\"");
            return nullptr;
        }
        auto d = new_desc(name, parent_path, file);
        if (!d) {
            return nullptr;
        }
        // The prefab's own references resolve from its root.
        prefab_stack.push_back(prefab_name);
        // The object is its own scope here. Its address does not change when the unique_ptr moves
        // into the parent's list, so fields can keep the pointer and Builder can look it up.
        apply_keys(*d, root, prefab_file, d.get(), depth, {"name"});
        // Popped before the entry's own keys are applied, so an instance of a prefab may list
        // another instance of it among the children it adds; those belong to the entry and not to
        // the prefab.
        prefab_stack.pop_back();

        apply_keys(*d, e, file, scope, depth, {"prefab", "name", "overrides"});
        if (e.contains("overrides")) {
            apply_overrides(*d, e["overrides"], file, scope, depth);
            // Only an override can rename an object after its children have received their paths.
            // If this instance lies inside another one with overrides, that one repeats the pass
            // over this subtree.
            fix_paths(*d, parent_path);
        }
        return d;
    }

    // "overrides": {"Child/Path": {object keys}, "Child/Path#Class": {fields}, "#Class": {fields of the root}}.
    void apply_overrides(ObjectDesc& d, const json& overrides, const std::string& file, const ObjectDesc* scope,
                         int depth) {
        if (!overrides.is_object()) {
            error(at(file, d.path) + ": \"overrides\" must be an object of \"path\" or \"path#Class\" keys");
            return;
        }
        for (const auto& [key, v] : overrides.items()) {
            // Splits at the first '#'. "Arm/Hand#Light" gives the path "Arm/Hand" and the class
            // "Light"; "#Light" gives an empty path, which find_desc takes as the instance's root;
            // "Arm/Hand" leaves cls empty, and the value then holds object keys.
            size_t hash = key.find('#');
            std::string path = key.substr(0, hash);
            std::string cls = hash == std::string::npos ? "" : key.substr(hash + 1);
            ObjectDesc* target = find_desc(d, path);
            if (!target) {
                error(at(file, d.path) + ": override \"" + key + "\": the prefab has no object '" + path + "'");
                continue;
            }
            if (!v.is_object()) {
                error(at(file, d.path) + ": override \"" + key + "\" must be an object");
                continue;
            }
            if (cls.empty()) {
                // Nothing is skipped, so an override may rename its target; components and
                // children it lists are added to those the target has.
                apply_keys(*target, v, file, scope, depth, {});
                continue;
            }
            ComponentDesc* comp = nullptr;
            for (auto& c : target->components) {
                if (c.info->name == cls) {
                    comp = &c;
                    break;
                }
            }
            if (!comp) {
                error(at(file, target->path) + ": override \"" + key + "\": the object has no component " + cls);
                continue;
            }
            for (const auto& [field, value] : v.items()) {
                set_field(*comp, *target, field, value, file, scope);
            }
        }
    }
};

// Works in two passes: create fills built and pending, and set_fields reads them. Both hold
// pointers into the SceneDesc, so it must stay alive and unchanged until set_fields has returned.
struct Builder {
    Scene& scene;
    std::vector<std::string>& errors;
    std::unordered_map<const ObjectDesc*, GameObject*> built;
    struct Pending {
        Component* component;
        const ComponentDesc* desc;
        const ObjectDesc* object;
    };
    std::vector<Pending> pending;

    void create(const ObjectDesc& d, GameObject* parent) {
        GameObject& o = scene.create_object(d.name, parent);
        o.set_tag(d.tag);
        o.set_layer(d.layer);
        o.set_active(d.active);
        Transform& t = o.transform();
        t.set_local_position(d.position);
        t.set_local_euler_angles(d.euler);
        t.set_local_scale(d.scale);
        built[&d] = &o;
        for (const auto& c : d.components) {
            Component& added = o.add_component_quiet(c.info->create(), c.info);
            pending.push_back({&added, &c, &d});
        }
        for (const auto& child : d.children) {
            create(*child, &o);
        }
    }

    // Splits at the last '#', so "Arm/Hand#Light" means the Light component of that object.
    // Without a '#' the handle carries the object and a null component.
    std::optional<ObjectHandle> resolve(std::string_view reference, const ObjectDesc* scope, std::string& err) {
        size_t hash = reference.rfind('#');
        std::string_view path = reference.substr(0, hash);
        std::string_view cls = hash == std::string_view::npos ? std::string_view{} : reference.substr(hash + 1);
        GameObject* object = nullptr;
        // Inside a prefab a path starts at the instance's root, so two instances of one prefab
        // each refer to their own children, and "." is the root itself. A leading '/' searches the
        // whole scene instead, as does a reference written in the scene file, where scope is null.
        if (scope && (path.empty() || path.front() != '/')) {
            GameObject* root = built[scope];
            object = path == "." ? root : root->find_child(path);
            if (!object) {
                err = "no object '" + std::string(path) + "' under the prefab root \"" + scope->path + "\"";
                return std::nullopt;
            }
        } else {
            object = scene.find_path(path);
            if (!object) {
                err = "no object '" + std::string(path) + "' in the scene";
                return std::nullopt;
            }
        }
        Component* component = nullptr;
        if (hash != std::string_view::npos) {
            component = object->get_component(cls);
            if (!component) {
                // Tells a class that is not registered from a known class that this object lacks.
                err = ClassRegistry::instance().find(cls)
                          ? "object '" + object->path() + "' has no component " + std::string(cls)
                          : "unknown component class '" + std::string(cls) + "' in reference '" +
                                std::string(reference) + "'";
                return std::nullopt;
            }
        }
        return ObjectHandle{object, component};
    }

    void set_fields() {
        for (const Pending& p : pending) {
            for (const FieldDesc& f : p.desc->fields) {
                std::string err;
                ReferenceResolver resolver = [&](std::string_view ref, std::string& e) {
                    return resolve(ref, f.scope, e);
                };
                auto v = value_from_json(f.value, *f.field, resolver, err);
                if (v) {
                    // The result of set, empty on success, replaces err. When the conversion fails
                    // this is skipped, and err keeps the message from value_from_json.
                    err = f.field->set(*p.component, *v);
                }
                if (!err.empty() && errors.size() <= SceneFile::kMaxErrors) {
                    errors.push_back(f.file + ": object \"" + p.object->path + "\", component " + p.desc->info->name +
                                     ", field " + f.field->name + ": " + err);
                }
            }
        }
    }
};

}  // namespace

std::unique_ptr<SceneDesc> SceneFile::parse(const std::string& text, const std::string& file,
                                            const std::string& prefab_dir, std::vector<std::string>& errors,
                                            size_t max_objects) {
    json j;
    std::string err;
    if (!json_file::parse(text, file, j, err)) {
        errors.push_back(err);
        return nullptr;
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        errors.push_back(file + ": a scene file is {\"objects\": [...]}");
        return nullptr;
    }
    // The caller's list may already hold messages from other files, so failure is judged by growth
    // and not by whether the list is empty.
    size_t before = errors.size();
    for (const auto& [key, v] : j.items()) {
        if (key != "objects") {
            errors.push_back(file + ": unknown key \"" + key + "\" at the top of the scene");
        }
    }
    auto desc = std::make_unique<SceneDesc>();
    desc->name = scene_name_of(file);
    desc->file = file;
    Expander ex{prefab_dir, errors, {}, {}, max_objects, 0, false};
    for (const auto& entry : j["objects"]) {
        ex.expand_entry(entry, "", file, nullptr, 0, desc->roots);
    }
    desc->object_count = ex.objects;
    if (errors.size() != before) {
        return nullptr;
    }
    return desc;
}

std::unique_ptr<SceneDesc> SceneFile::read(const std::string& path, const std::string& prefab_dir,
                                           std::vector<std::string>& errors) {
    std::string err;
    auto text = json_file::read_text(path, err);
    if (!text) {
        errors.push_back(err);
        return nullptr;
    }
    return parse(*text, path, prefab_dir, errors);
}

// Wraps the prefab in a scene with one entry, so it goes through the same expansion as an instance
// in a real scene. The entry has no name, so the prefab's root must bring its own.
std::unique_ptr<SceneDesc> SceneFile::read_prefab(const std::string& prefab_name, const std::string& prefab_dir,
                                                  std::vector<std::string>& errors) {
    json scene = {{"objects", json::array({json{{"prefab", prefab_name}}})}};
    auto desc = parse(scene.dump(), prefab_dir + "/" + prefab_name + ".prefab.json", prefab_dir, errors);
    if (desc) {
        // parse takes the name from the last part of the path, which would turn a prefab named
        // "props/Lamp" into "Lamp".
        desc->name = prefab_name;
    }
    return desc;
}

std::unique_ptr<Scene> SceneFile::build(const SceneDesc& desc, World& world, int build_index,
                                        std::vector<std::string>& errors) {
    auto scene = std::make_unique<Scene>(world, desc.name, build_index);
    scene->set_source(desc.file);
    size_t before = errors.size();
    Builder b{*scene, errors, {}, {}};
    b.built.reserve(desc.object_count);
    b.pending.reserve(desc.object_count);
    for (const auto& root : desc.roots) {
        b.create(*root, nullptr);
    }
    b.set_fields();
    // Returning here destroys the half-filled scene through its unique_ptr; it was not added to
    // the world, so the caller has nothing to undo.
    if (errors.size() != before) {
        return nullptr;
    }
    return scene;
}

std::string SceneFile::scene_name_of(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    // The longer suffixes come first: with ".json" in front, "Main.scene.json" would give
    // "Main.scene". The strict size test keeps a file called just ".json" from getting an empty
    // name.
    for (const char* suffix : {".scene.json", ".prefab.json", ".json"}) {
        std::string_view s(suffix);
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            return name.substr(0, name.size() - s.size());
        }
    }
    return name;
}
