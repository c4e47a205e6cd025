"""Builds the opening street's props and the car in Blender, by code, and
exports them to content/models/street/*.glb.

    blender -b --factory-startup --python tools/models/build_street_props.py

Same rules as build_props.py: z up, a prop's front facing -y (the game's +z),
Blender's +x is the game's -x, and each prop stands on its origin.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import blender_kit as kit  # noqa: E402
import glb_textures  # noqa: E402

OUT = os.path.join(glb_textures.CONTENT, "models", "street")


def materials():
    return {
        "brick": kit.material("pbr/brick", roughness=0.85),
        "roof": kit.material("pbr/roof_tiles", roughness=0.7),
        "concrete": kit.material("pbr/concrete", roughness=0.9),
        "frame": kit.material("plain/window_frame", (0.86, 0.85, 0.8, 1), roughness=0.5),
        "door": kit.material("plain/front_door", (0.22, 0.27, 0.33, 1), roughness=0.45),
        "metal": kit.material("pbr/painted_metal", (0.3, 0.32, 0.33, 1)),
        "dark_metal": kit.material("plain/dark_metal", (0.2, 0.21, 0.23, 1), metallic=0.6, roughness=0.45),
        "lamp_glass": kit.material("plain/lamp_glass", (1.0, 0.9, 0.7, 1), roughness=0.2,
                                   emission=(1.0, 0.78, 0.48)),
        "paint": kit.material("plain/car_paint", (0.8, 0.8, 0.8, 1), metallic=0.3, roughness=0.35),
        "car_glass": kit.material("plain/car_glass", (0.05, 0.06, 0.08, 1), metallic=0.2, roughness=0.1),
        "rubber": kit.material("plain/rubber", (0.05, 0.05, 0.05, 1), roughness=0.85),
        "trim": kit.material("plain/car_trim", (0.08, 0.08, 0.09, 1), roughness=0.6),
        "chrome": kit.material("pbr/brushed_steel"),
        "headlight": kit.material("plain/headlight", (0.9, 0.9, 0.85, 1), roughness=0.1,
                                  emission=(0.25, 0.24, 0.2)),
    }


def save(b, name):
    b.finish()
    out = os.path.join(OUT, name + ".glb")
    kit.export(out)
    glb_textures.attach(out)


def house(height):
    """A brick house 10 m square and `height` to the eaves, its street side
    facing the game's +x (here -x), with a slate gable roof along the street.
    The window panes are the scene's own (lit or dark): the model gives them
    frames and sills at 2.2 m, and at 4.6 m for a house of two storeys, 2.5 m
    either side of the middle, and a front door between them."""
    kit.reset()
    m = materials()
    b = kit.Builder("house_%d" % height)
    b.box(m["concrete"], (10.2, 10.2, 0.4), (0, 0, 0.2), bevel=0.02)
    b.box(m["brick"], (10.0, 10.0, height - 0.4), (0, 0, 0.4 + (height - 0.4) / 2))
    # Eaves band, then the roof: a gable over the street-to-back span.
    b.box(m["frame"], (10.3, 10.3, 0.2), (0, 0, height - 0.1), bevel=0.02)
    rise = 3.2
    b.polygon_prism(m["roof"], [(-5.5, height), (5.5, height), (0, height + rise)], -5.3, 5.3)
    b.polygon_prism(m["brick"], [(-5.0, height), (5.0, height), (0, height + rise - 0.3)], -4.99, 4.99)
    # A chimney on the ridge.
    b.box(m["brick"], (0.7, 0.9, 1.6), (0.6, 3.0, height + rise - 0.2), bevel=0.02)
    rows = [2.2] + ([4.6] if height >= 7 else [])
    face = -5.0
    for z in rows:
        for y in (-2.5, 2.5):
            # Frame round the 1.4 x 1.2 pane, and a sill.
            for dz in (-0.66, 0.66):
                b.box(m["frame"], (0.24, 1.56, 0.1), (face - 0.08, y, z + dz), bevel=0.01)
            for dy in (-0.76, 0.76):
                b.box(m["frame"], (0.24, 0.1, 1.32), (face - 0.08, y + dy, z), bevel=0.01)
            b.box(m["frame"], (0.06, 0.05, 1.2), (face - 0.12, y, z), bevel=0.0)
            b.box(m["concrete"], (0.34, 1.7, 0.08), (face - 0.14, y, z - 0.74), bevel=0.01)
    # The front door with its step and a little hood over it.
    b.box(m["frame"], (0.2, 1.3, 2.3), (face - 0.05, 0, 0.4 + 1.15), bevel=0.01)
    b.box(m["door"], (0.12, 1.0, 2.1), (face - 0.1, 0, 0.4 + 1.05), bevel=0.01, segments=2)
    b.box(m["chrome"], (0.06, 0.05, 0.2), (face - 0.18, 0.35, 1.45), bevel=0.01)
    b.box(m["concrete"], (0.8, 1.6, 0.2), (face - 0.4, 0, 0.1), bevel=0.02)
    b.polygon_prism(m["roof"], [(face - 0.01, 2.85), (face - 0.9, 2.85), (face - 0.01, 3.3)], -0.85, 0.85)
    save(b, "house_%d" % height)


def lamp_post():
    """The street's lamp posts: a fluted pole 4.2 m on a plinth, a lantern on
    top whose glass glows (the scene's light sits in it at 4.3 m)."""
    kit.reset()
    m = materials()
    b = kit.Builder("lamp_post")
    b.cylinder(m["metal"], 0.16, 0.5, (0, 0, 0.25), segments=8, bevel=0.02)
    b.cylinder(m["metal"], 0.09, 3.7, (0, 0, 0.5 + 1.85), segments=8, radius_top=0.06, cap_bottom=False)
    b.cylinder(m["metal"], 0.1, 0.1, (0, 0, 4.2), segments=8)
    b.cylinder(m["lamp_glass"], 0.16, 0.42, (0, 0, 4.46), segments=6, radius_top=0.2)
    for i in range(6):
        a = i * math.pi / 3 + math.pi / 6
        b.box(m["metal"], (0.02, 0.02, 0.42), (0.18 * math.cos(a), 0.18 * math.sin(a), 4.46))
    b.cylinder(m["metal"], 0.26, 0.16, (0, 0, 4.75), segments=6, radius_top=0.04)
    save(b, "lamp_post")


def lamp_arm():
    """The car park's street light: a 5.2 m pole, an arm reaching 1.25 m
    toward the game's +x and the head with its lens underneath."""
    kit.reset()
    m = materials()
    b = kit.Builder("lamp_arm")
    b.cylinder(m["concrete"], 0.2, 0.3, (0, 0, 0.15), segments=8, bevel=0.02)
    b.cylinder(m["metal"], 0.085, 5.0, (0, 0, 0.3 + 2.5), segments=8, radius_top=0.06, cap_bottom=False)
    b.cylinder_along(m["metal"], "x", 0.04, 1.3, (-0.6, 0, 5.15), segments=6)
    b.box(m["metal"], (0.62, 0.3, 0.14), (-1.15, 0, 5.08), bevel=0.04, segments=2)
    b.box(m["lamp_glass"], (0.5, 0.22, 0.02), (-1.15, 0, 5.0))
    save(b, "lamp_arm")


def car():
    """A small hatchback, 1.8 x 4.3 m, its bonnet toward the game's +z. Paint
    is pale grey: a scene tints it with the ModelRenderer's colour. The scene
    keeps its own indicator and tail-light panes, which blink."""
    kit.reset()
    m = materials()
    b = kit.Builder("car")
    # Lower body and the bumpers.
    b.box(m["paint"], (1.78, 4.1, 0.56), (0, 0, 0.64), bevel=0.12, segments=3)
    b.box(m["trim"], (1.8, 0.2, 0.22), (0, -2.05, 0.45), bevel=0.06, segments=2)
    b.box(m["trim"], (1.8, 0.2, 0.22), (0, 2.05, 0.45), bevel=0.06, segments=2)
    # Cabin: glass house with the roof and pillars in paint.
    b.box(m["car_glass"], (1.54, 2.2, 0.5), (0, 0.25, 1.17), bevel=0.12, segments=2)
    b.box(m["paint"], (1.5, 1.9, 0.07), (0, 0.3, 1.42), bevel=0.03, segments=2)
    for x in (-0.74, 0.74):
        for y in (-0.78, 0.35, 1.32):
            b.box(m["paint"], (0.06, 0.1, 0.5), (x, y, 1.17), bevel=0.02)
    # Wheel arches in trim, wheels with hubs.
    for x in (-0.82, 0.82):
        for y in (-1.4, 1.4):
            b.box(m["trim"], (0.16, 0.9, 0.12), (x, y, 0.74), bevel=0.04)
            b.cylinder_along(m["rubber"], "x", 0.33, 0.22, (x * 1.04, y, 0.33), segments=12, bevel=0.03)
            b.cylinder_along(m["chrome"], "x", 0.2, 0.23, (x * 1.04, y, 0.33), segments=8)
    # Head lamps, grille, number plates, mirrors.
    for x in (-0.6, 0.6):
        b.box(m["headlight"], (0.36, 0.04, 0.12), (x, -2.06, 0.74), bevel=0.02)
        b.box(m["trim"], (0.16, 0.1, 0.08), (x * 1.5, -0.95, 1.0), bevel=0.02)
    b.box(m["trim"], (0.6, 0.04, 0.12), (0, -2.06, 0.62), bevel=0.01)
    for y in (-2.16, 2.16):
        b.box(m["frame"], (0.5, 0.02, 0.11), (0, y, 0.46))
    save(b, "car")


def kerb():
    """A 90 m run of kerbstones along y: the road's edge under the pavement,
    a stone a metre with a joint between."""
    kit.reset()
    m = materials()
    b = kit.Builder("kerb")
    b.box(m["concrete"], (0.22, 90.0, 0.24), (0, 0, 0.11), bevel=0.03)
    save(b, "kerb")


if __name__ == "__main__":
    for h in (6, 7, 8, 9, 10):
        house(h)
    lamp_post()
    lamp_arm()
    car()
    kerb()
    print("models written to", os.path.normpath(OUT))
