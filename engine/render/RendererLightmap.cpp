#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/RendererImpl.h"

// The renderer's side of the baked light: static surfaces read their scene's
// blended lightmap, what moves takes the probes' light, and the lights a bake
// carries are not drawn per pixel.

void Renderer::Impl::gather_baked(World& world) {
    baked = world.system<BakedLighting>();
    unbaked_lights.clear();
    for (Light* l : light_list) {
        if (!baked || !baked->baked(*l)) {
            unbaked_lights.push_back(l);
        }
    }
    // Textures of bakes no longer in use go.
    for (auto it = lightmaps.begin(); it != lightmaps.end();) {
        if (!baked || !baked->in_use(it->first)) {
            glDeleteTextures(1, &it->second.first);
            it = lightmaps.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Impl::choose_lights(const DrawItem& item, ObjectLights& out) const {
    light_choice.choose(item, ambient, &shadows, out);
    if (item.lightmap) {
        // The lightmap holds the ambient light too, darkened where surfaces close in.
        out.cube.fill(vec3(0));
        return;
    }
    const Component* c = item.renderer ? static_cast<const Component*>(item.renderer) : item.model_renderer;
    std::array<vec3, 6> probe{};
    if (baked && c && baked->probe(c->game_object().scene(), item.center, probe)) {
        for (size_t side = 0; side < 6; ++side) {
            out.cube[side] += probe[side];
        }
    }
}

// Models read the first chart, their block, through their lightmap coordinates.
void Renderer::Impl::set_lightmap(const DrawItem& item) {
    const bool lightmapped =
        item.lightmap && !item.lightmap->charts.empty() && !(item.renderer && item.renderer->unlit);
    glUniform1i(u->lightmapped, lightmapped ? 1 : 0);
    if (!lightmapped) {
        return;
    }
    const auto& charts = item.lightmap->charts;
    glUniform4fv(u->lightmap_charts, GLsizei(std::min<size_t>(charts.size(), 6)), &charts[0].x);
    glActiveTexture(GL_TEXTURE0 + kLightmapUnit);
    glBindTexture(GL_TEXTURE_2D, lightmap_texture(*item.lightmap->bake));
    glActiveTexture(GL_TEXTURE0);
}

// The bake's layers as this frame's weights blend them, uploaded again when a weight changed.
GLuint Renderer::Impl::lightmap_texture(const BakedLighting::SceneBake& bake) {
    baked->blended(bake);
    auto& [name, revision] = lightmaps[bake.id];
    if (name && revision == bake.revision) {
        return name;
    }
    if (!name) {
        glGenTextures(1, &name);
    }
    revision = bake.revision;
    glBindTexture(GL_TEXTURE_2D, name);
    // Half floats, as the texture holds them: the driver copies rather than converts.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, bake.data.atlas.x, bake.data.atlas.y, 0, GL_RGB, GL_HALF_FLOAT,
                 bake.half_texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

void Renderer::Impl::release_lightmaps() {
    for (auto& [id, texture] : lightmaps) {
        glDeleteTextures(1, &texture.first);
    }
    lightmaps.clear();
}
