#include "engine/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneManager.h"

std::string content_dir_of(const EngineOptions& options) {
    return options.content_dir.empty() ? Content::default_directory() : options.content_dir;
}

void install_engine_systems(World& world, const EngineOptions& options) {
    world.random().seed(options.seed);

    auto& content = world.add_system(std::make_unique<Content>(content_dir_of(options)));
    std::string err;
    if (!content.load_layers(err)) {
        Log::error(err);
    }
    if (!options.headless) {
        // The window comes first: the renderer (and input) stand on it.
        auto& window = world.add_system(std::make_unique<Window>());
        WindowOptions wo;
        wo.width = options.width;
        wo.height = options.height;
        std::string error;
        if (window.open(wo, &error)) {
            world.add_system(std::make_unique<Renderer>(window, content_dir_of(options)));
        } else {
            Log::error("cannot open the window: " + error);
        }
    }
    world.add_system(std::make_unique<PhysicsWorld>());
    world.add_system(std::make_unique<Navigation>());
    world.add_system(std::make_unique<Preferences>(options.prefs_file));
    auto& scenes = world.add_system(std::make_unique<SceneManager>(world));
    if (!scenes.load_catalogue(err)) {
        Log::error(err);
    }
}
