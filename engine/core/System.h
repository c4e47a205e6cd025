#pragma once

class World;
class Scene;

// An engine service that takes part in the frame (input, physics, audio, render).
class System {
public:
    virtual ~System() = default;
    // Frame step 1: poll devices, build the touch list, deliver UI clicks.
    virtual void frame_begin(World&) {}
    // Frame step 2, once per fixed step, after every component's physics hook.
    virtual void physics_step(World&, float /*fixed_delta*/) {}
    // After the after-frame pass, before render.
    virtual void frame_end(World&) {}
    // Frame step 7 (window runs only).
    virtual void render(World&) {}
    // A scene has been built by the loader and is not awake yet: work for it
    // can start here, off the frame (navigation meshes, shader compiles).
    virtual void scene_built(World&, Scene&) {}
    // Whether that work is done, so the scene can wake without a wait.
    virtual bool scene_prepared(const Scene&) const { return true; }
    // A scene's objects have just been created and activated (navigation
    // meshes are built here).
    virtual void scene_awoken(World&, Scene&) {}
    // A scene is about to be torn down.
    virtual void scene_unloading(World&, Scene&) {}
};
