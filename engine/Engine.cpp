#include "engine/Engine.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

std::string content_dir_of(const EngineOptions& options) {
    return options.content_dir.empty() ? std::string(ERRAND_SOURCE_DIR) + "/content" : options.content_dir;
}

void install_engine_systems(World& world, const EngineOptions& options) {
    world.random().seed(options.seed);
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
}
