/*
 * Turns a model name into loaded data on demand and keeps it: bounds() goes through data(), so
 * asking for either can trigger the load, and both need a world to look up Content in. Activation
 * and deactivation switch the Renderer's tracking of the component on and off.
 */
#include "engine/render/ModelRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/model/ModelLoader.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Content.h"

ERRAND_REGISTER_COMPONENT(ModelRenderer)

std::shared_ptr<const ModelData> ModelRenderer::data() const {
    // Loaded again only when the name changes: a refused model is reported once.
    if (!tried_ || loaded_ != model) {
        // Set before the load, so a null result is kept too, including when the name is empty or
        // the world has no Content.
        tried_ = true;
        loaded_ = model;
        data_ = nullptr;
        const Content* content = world().system<Content>();
        if (!model.empty() && content) {
            std::string error;
            data_ = model_library::get(content->directory(), model, &error);
            if (!data_) {
                Log::error(game_object().path() + "#ModelRenderer: " + error);
            }
        }
    }
    return data_;
}

std::pair<vec3, vec3> ModelRenderer::bounds() const {
    auto d = data();
    if (!d) {
        const vec3 p = transform().position();
        return {p, p};
    }
    return math::transform_bounds(transform().local_to_world(), d->lo, d->hi);
}

void ModelRenderer::on_activate() {
    Renderer::track_component(*this, true);
}

void ModelRenderer::on_deactivate() {
    Renderer::track_component(*this, false);
}
