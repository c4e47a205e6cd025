#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/model/ModelData.h"

// A model's lightmap coordinates: uv1 places every drawn triangle on one
// layout of its own, which the light bake lays into its scene's atlas as one
// block for each static instance. A model that brings a second coordinate set
// (TEXCOORD_1 from the export's lightmap unwrap) keeps it; any other gets
// charts made from its faces: connected triangles that face the same way of
// the six axes' directions, each laid flat along that axis, packed with a
// texel of padding around each so filtering never reads a neighbour's light.

// The texels a metre the layout is made at. A scene of another density (or
// an instance scaled up) takes the layout a whole number of times larger, so
// the charts and their padding stay on whole texels.
inline constexpr float kModelLightmapDensity = 10;
// The widest a layout (and a scene's atlas) may be, in texels.
inline constexpr int kLightmapLayoutWidth = 1024;

// Shelf packing, tallest first, into rows at most width wide: sets each
// rect's x and y (z, w are its size) and returns the size used. The order is
// fixed, so the same rects pack the same.
glm::ivec2 pack_rects(std::vector<glm::ivec4*>& rects, int width);

// Gives a rigid model its lightmap coordinates and layout (lightmap_texels).
// own_uv1: every part came with a second coordinate set; it is kept when it
// lies within 0..1 (else the model gets charts like one without, and its
// materials read their textures through the first set).
void make_model_lightmap(ModelData& model, bool own_uv1);

// How many times larger than its layout an instance's block is, for its
// largest scale and the scene's density: a whole number, at least 1.
int model_lightmap_multiple(float scale, float density);
