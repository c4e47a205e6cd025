#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

class World;
class Scene;
struct ClassInfo;
struct FieldInfo;
struct ObjectDesc;

// One field as written in content, converted when the scene is built.
struct FieldDesc {
    const FieldInfo* field = nullptr;
    nlohmann::json value;
    // The file the value was written in (a prefab or the scene).
    std::string file;
    // References resolve from here: a prefab's root, or the scene root (null).
    const ObjectDesc* scope = nullptr;
};

struct ComponentDesc {
    const ClassInfo* info = nullptr;
    std::vector<FieldDesc> fields;
};

// One object after prefabs and repeats have been expanded.
struct ObjectDesc {
    std::string name;
    // "Root/Child" from the scene root, for messages and lookups.
    std::string path;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    vec3 position{0.0f};
    vec3 euler{0.0f};
    vec3 scale{1.0f};
    std::vector<ComponentDesc> components;
    std::vector<std::unique_ptr<ObjectDesc>> children;
};

// A parsed scene file: plain data, made on any thread.
struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<std::unique_ptr<ObjectDesc>> roots;
    size_t object_count = 0;
};

// Scene files: parsing with prefab and repeat expansion (no world needed, so
// it runs on a loader thread), then building the objects on the main loop.
// Every fault is collected as one message naming file, object path, component
// and field; a scene with any fault is not built at all.
class SceneFile {
public:
    // Limits that keep a hostile or mistaken file from exhausting memory.
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxRepeat = 10000;
    static constexpr size_t kMaxObjects = 100000;
    static constexpr size_t kMaxErrors = 100;

    static std::unique_ptr<SceneDesc> parse(const std::string& text, const std::string& file,
                                            const std::string& prefab_dir, std::vector<std::string>& errors,
                                            size_t max_objects = kMaxObjects);
    static std::unique_ptr<SceneDesc> read(const std::string& path, const std::string& prefab_dir,
                                           std::vector<std::string>& errors);
    // A scene holding one instance of a prefab, to check the prefab on its own.
    static std::unique_ptr<SceneDesc> read_prefab(const std::string& prefab_name, const std::string& prefab_dir,
                                                  std::vector<std::string>& errors);

    // Builds the objects quietly (no hooks run) into a scene that is not yet
    // part of the world. Null, with errors, when any field cannot be set.
    static std::unique_ptr<Scene> build(const SceneDesc& desc, World& world, int build_index,
                                        std::vector<std::string>& errors);

    // The scene name of a file path: "dir/Main Menu.scene.json" is "Main Menu".
    static std::string scene_name_of(const std::string& path);
};
