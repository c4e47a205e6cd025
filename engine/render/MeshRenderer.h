#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Draw2D.h"

// The built-in meshes, each centred on its object's origin: Box 1 x 1 x 1;
// Plane 1 x 1 in XZ facing +Y; Quad 1 x 1 in XY facing -Z (toward a camera in
// front of it); Cylinder and Capsule 1 across and 2 tall along Y; Sphere 1 across.
enum class PrimitiveMesh { Box, Plane, Cylinder, Sphere, Capsule, Quad };
BOOST_DESCRIBE_ENUM(PrimitiveMesh, Box, Plane, Cylinder, Sphere, Capsule, Quad)

// Draws a primitive mesh with its object's transform and a material.
class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    // Material: the base colour tints the texture.
    Color color{1, 1, 1, 1};
    // "checker", "noise", "stripes" (made at load), a PNG path relative to the
    // content folder, or empty for plain colour.
    std::string texture;
    // Texture repeats across the mesh.
    vec2 texture_tiling{1, 1};
    // A picture made at run time (a camera's live image), drawn instead of
    // texture while set; re-uploaded whenever its revision changes.
    std::shared_ptr<Texture2D> live_texture;
    // Light the surface gives off by itself, added after lighting.
    Color emissive{0, 0, 0, 1};
    // Unlit surfaces show colour, texture and emissive as they are (fog still applies).
    bool unlit = false;

    // World bounds (min, max) of the mesh as drawn.
    std::pair<vec3, vec3> bounds() const;

protected:
    void on_activate() override;
    void on_deactivate() override;
};
BOOST_DESCRIBE_STRUCT(MeshRenderer, (Component), (mesh, color, texture, texture_tiling, emissive, unlit))
