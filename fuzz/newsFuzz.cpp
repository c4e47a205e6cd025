// The news document comes from the web: any bytes fill the panel or leave it
// as the scene has it, with one error line, and the frames after run on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "engine/scene/SceneFile.h"
#include "game/menus/JSONDataLoader.h"

namespace {

// The menu's news panel: a title, a picture and the panel as its link button.
constexpr const char* kPanel = R"({"objects": [
    {"name": "News", "components": [
      {"class": "JSONDataLoader", "titleText": "Canvas/Panel/Title#Text", "linkButton": "Canvas/Panel#Button",
       "imageField": "Canvas/Panel/Picture#Image"}]},
    {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"class": "UiRect", "size": [700, 560]}, {"class": "Image"},
                                       {"class": "Button"}],
       "children": [
        {"name": "Picture", "components": [{"class": "UiRect"}, {"class": "Image"}]},
        {"name": "Title", "components": [{"class": "UiRect"}, {"class": "Text", "text": "No news yet."}]}]}]}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = fuzz_world();
    std::vector<std::string> errors;
    static const auto desc =
        SceneFile::parse(kPanel, "news.scene.json", std::string(ERRAND_FUZZ_DIR) + "/prefabs", errors);
    if (!desc) {
        __builtin_trap();
    }
    auto built = SceneFile::build(*desc, world, -1, errors);
    if (!built) {
        __builtin_trap();
    }
    Scene& scene = world.add_scene(std::move(built));
    world.set_active_scene(&scene);
    scene.wake();
    auto loaders = scene.find_components<JSONDataLoader>();
    if (loaders.size() != 1) {
        __builtin_trap();
    }
    loaders.front()->ProcessJSONData(std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < 2; ++i) {
        world.step(1.0f / 60.0f);
    }
    world.unload_scene(scene);
    world.step(1.0f / 60.0f);
    return 0;
}
