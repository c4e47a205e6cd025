#include "engine/Engine.h"

#include <SDL.h>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/nav/Navigation.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/BakedLighting.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"

std::string content_dir_of(const EngineOptions& options) {
    return options.content_dir.empty() ? Content::default_directory() : options.content_dir;
}

void install_engine_systems(World& world, const EngineOptions& options) {
    register_engine_components();
    world.random().seed(options.seed);

    auto& content = world.add_system(std::make_unique<Content>(content_dir_of(options)));
    std::string err;
    if (!content.load_layers(err)) {
        Log::error(err);
    }
    // Before the window, which opens where the preferences remember it.
    auto& prefs = world.add_system(std::make_unique<Preferences>(options.prefs_file));
    Window* window = nullptr;
    Renderer* renderer = nullptr;
    if (!options.headless) {
        // The window comes first: the renderer (and input) stand on it.
        window = &world.add_system(std::make_unique<Window>());
        WindowOptions wo;
        wo.width = options.width;
        wo.height = options.height;
        if (options.place_window) {
            wo.place = true;
            wo.stored = stored_window(prefs);
            wo.fullscreen = wo.stored && wo.stored->fullscreen;
        }
        std::string error;
        if (window->open(wo, &error)) {
            renderer = &world.add_system(std::make_unique<Renderer>(*window, content_dir_of(options)));
        } else {
            Log::error("cannot open the window: " + error);
            window = nullptr;
        }
    }
    // Input before the UI: the UI reads this frame's touches in the same frame_begin pass.
    auto& input = world.add_system(std::make_unique<Input>(options.width, options.height));
    // The content names the actions and what holds them; the engine only runs them.
    InputBindings bindings;
    for (const std::string& e : read_input_bindings(content.path(kInputBindingsFile), bindings)) {
        Log::error(e);
    }
    input.set_bindings(std::move(bindings));
    auto& ui = world.add_system(std::make_unique<UiSystem>(content.directory()));
    if (window) {
        glm::ivec2 size = window->drawable_size();
        input.set_screen_size(size.x, size.y);
        input.enable_devices();
        Input* in = &input;
        window->add_event_handler([in, window](const SDL_Event& e) {
            in->handle_event(e);
            if (e.type == SDL_WINDOWEVENT) {
                // The picture and the UI follow the drawable, which on a HiDPI
                // screen is not the window's size in its own coordinates.
                glm::ivec2 d = window->drawable_size();
                in->set_screen_size(d.x, d.y);
            }
        });
        if (options.place_window) {
            Preferences* p = &prefs;
            window->add_event_handler([p, window](const SDL_Event& e) {
                const bool moved = e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_MOVED ||
                                                                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
                const bool toggled = e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat;
                if (moved && !window->fullscreen()) {
                    store_window(*p, window->placement(), false);
                } else if (toggled) {
                    store_fullscreen(*p, window->fullscreen());
                }
            });
        }
        if (renderer) {
            renderer->add_2d_client(&ui);
        }
    }
    world.add_system(std::make_unique<PhysicsWorld>());
    world.add_system(std::make_unique<DebugLines>());
    // Headless runs too: the baked layers' weights follow the light groups there as well.
    world.add_system(std::make_unique<BakedLighting>());
    world.add_system(std::make_unique<Navigation>()).set_wait_for_builds(options.headless);
    // After navigation: 3D sounds follow agents to where this frame left them.
    world.add_system(std::make_unique<Audio>(options.headless, content.directory()));
    // Downloads start a worker thread only when the first one is asked for.
    if (options.network) {
        world.add_system(std::make_unique<HttpClient>());
    }
    auto& scenes = world.add_system(std::make_unique<SceneManager>(world));
    scenes.set_wait_for_parsing(options.headless);
    if (!scenes.load_catalogue(err)) {
        Log::error(err);
    }
}
