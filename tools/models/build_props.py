"""Builds the store's props in Blender, by code, and exports them to
content/models/props/*.glb.

    blender -b --factory-startup --python tools/models/build_props.py

Each prop sits on its origin's floor (z = 0 in Blender, y = 0 in the game)
and matches the size of the colliders the scene gives its object, so a model
changes how a thing looks, never where it stops the player.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))

import bmesh  # noqa: E402
import bpy  # noqa: E402
from mathutils import Vector  # noqa: E402

import blender_kit as kit  # noqa: E402
import glb_textures  # noqa: E402

OUT = os.path.join(glb_textures.CONTENT, "models", "props")

# The label atlas's cells (tools/textures/make_pbr.py, LABELS): 4 x 2.
CELLS = {"tomatoes": 0, "noodles": 1, "cereal": 2, "bread": 3, "cola": 4, "water": 5, "soap": 6, "pizza": 7}


def cell_uv(product, a, b):
    """(a, b) in 0..1 across a label cell (b up) to the atlas's coordinates."""
    i = CELLS[product]
    col, row = i % 4, i // 4
    a = min(max(a, 0.004), 0.996)
    b = min(max(b, 0.004), 0.996)
    return ((col + a) / 4.0, 1.0 - (row + 1 - b) / 2.0)


def label_box(product, front_axis, front_sign):
    """UVs for a pack: its front face shows the whole label, the rest a band of it."""
    def uv(normal, local):
        n = [normal.x, normal.y, normal.z]
        if abs(n[front_axis]) > 0.7 and n[front_axis] * front_sign > 0:
            # The viewer in front looks along -normal: right is +y for a +x face.
            other = 1 if front_axis == 0 else 0
            a = local[other] if (front_sign > 0) == (front_axis == 0) else 1 - local[other]
            return cell_uv(product, a, local[2])
        if abs(n[2]) > 0.7:
            return cell_uv(product, local[0] * 0.3 + 0.05, 0.5 + local[1] * 0.1)
        return cell_uv(product, 0.1 + 0.8 * local[1 if front_axis == 0 else 0], local[2])
    return uv


def label_wrap(product):
    """UVs for a can or cup: the label wraps round from its seam (give the
    cylinder seam=front + pi, so the label's middle faces the aisle)."""
    def uv(kind, p):
        if kind == "side":
            return cell_uv(product, p[0], p[1] * 0.72 + 0.14)
        return cell_uv(product, 0.02 + p[0] * 0.1, 0.66 + p[1] * 0.04)
    return uv


def materials():
    return {
        "metal": kit.material("pbr/painted_metal", (0.86, 0.87, 0.86, 1)),
        "dark_metal": kit.material("plain/dark_metal", (0.2, 0.21, 0.23, 1), metallic=0.6, roughness=0.45),
        # Sets without a metallic-roughness map take these factors.
        "labels": kit.material("pbr/labels", roughness=0.43),
        "pegboard": kit.material("pbr/pegboard", roughness=0.45),
        "cardboard": kit.material("pbr/cardboard", roughness=0.85),
        "wood": kit.material("pbr/wood"),
        "laminate": kit.material("pbr/laminate", roughness=0.55),
        "plastic": kit.material("pbr/plastic"),
        "steel": kit.material("pbr/brushed_steel"),
        "price": kit.material("plain/price_rail", (0.95, 0.93, 0.55, 1), roughness=0.4),
        "screen": kit.material("plain/screen", (0.05, 0.08, 0.08, 1), roughness=0.2, emission=(0.16, 0.55, 0.45)),
        "keys": kit.material("plain/keys", (0.75, 0.75, 0.72, 1), roughness=0.5),
    }


def stock_row(b, m, rng, product, side, top, length):
    """One board's front row of product along y, on the side x = side * ..., standing on top.
    Kept lean: the packs are most of a shelf's triangles, and a software
    rasteriser shades every vertex on the main thread."""
    x_front = side * 0.40
    margin = 0.06
    y = -length / 2 + margin
    end = length / 2 - margin
    front_angle = 0.0 if side > 0 else math.pi
    if product in ("tomatoes", "cola"):
        r, h = {"tomatoes": (0.04, 0.12), "cola": (0.034, 0.23)}[product]
        while y + 2 * r < end:
            if rng.random() > 0.06:
                x = x_front - side * r
                if product == "cola":
                    b.cylinder(m["labels"], r, h * 0.72, (x, y + r, top + h * 0.36), segments=8,
                               uv=label_wrap(product), cap_bottom=False, cap_top=False, seam=front_angle + math.pi)
                    b.cylinder(m["plastic"], r, h * 0.28, (x, y + r, top + h * 0.86), segments=8,
                               radius_top=r * 0.4, cap_bottom=False)
                else:
                    b.cylinder(m["labels"], r, h, (x, y + r, top + h / 2), segments=8, uv=label_wrap(product),
                               cap_bottom=False, seam=front_angle + math.pi)
            y += 2 * r + 0.008
        return
    if product == "noodles":
        r_low, r_high, h = 0.042, 0.052, 0.1
        while y + 2 * r_high < end:
            if rng.random() > 0.05:
                b.cylinder(m["labels"], r_low, h, (x_front - side * r_high, y + r_high, top + h / 2), segments=8,
                           radius_top=r_high, uv=label_wrap(product), cap_bottom=False,
                           seam=front_angle + math.pi)
            y += 2 * r_high + 0.006
        return
    size = {"cereal": (0.06, 0.19, 0.27), "soap": (0.08, 0.12, 0.16), "bread": (0.12, 0.26, 0.11),
            "pizza": (0.3, 0.3, 0.035)}[product]
    while y + size[1] < end:
        if rng.random() > 0.05:
            lean = rng.uniform(-0.004, 0.004)
            b.box(m["labels"], size, (x_front - side * size[0] / 2 + lean, y + size[1] / 2, top + size[2] / 2),
                  bevel=0.03 if product == "bread" else 0.0, uv=label_box(product, 0, side))
        y += size[1] + 0.012


def shelf(name, length, seed):
    """The store's double-sided gondola: plinth, pegboard back, three boards a
    side with price rails, stocked with a front row of packs and the cartons
    behind them. Sized as Shelf.prefab.json's colliders."""
    kit.reset()
    m = materials()
    rng = random.Random(seed)
    b = kit.Builder(name)
    b.box(m["metal"], (0.9, length, 0.14), (0, 0, 0.08), bevel=0.012, segments=2)
    # Kick plates, set back a little under the boards.
    for side in (1, -1):
        b.box(m["dark_metal"], (0.02, length - 0.02, 0.12), (side * 0.44, 0, 0.07), bevel=0.004)
    b.box(m["pegboard"], (0.06, length, 1.7), (0, 0, 0.85), bevel=0.01, segments=2)
    b.box(m["metal"], (0.1, length + 0.02, 0.04), (0, 0, 1.72), bevel=0.012, segments=2)
    # Uprights at the ends and between the modules of 1.25 m.
    modules = max(1, round(length / 1.25))
    for i in range(modules + 1):
        y = -length / 2 + i * length / modules
        y = max(-length / 2 + 0.025, min(length / 2 - 0.025, y))
        b.box(m["dark_metal"], (0.1, 0.05, 1.74), (0, y, 0.87), bevel=0.008)
    products = {1: ["tomatoes", "noodles", "cereal"], -1: ["cola", "bread", "soap"]}
    for i in range(3):
        z = 0.36 + 0.48 * i
        b.box(m["metal"], (0.96, length - 0.06, 0.03), (0, 0, z), bevel=0.006)
        for side in (1, -1):
            b.box(m["price"], (0.012, length - 0.06, 0.045), (side * 0.484, 0, z + 0.005), bevel=0.003)
            top = z + 0.015
            product = products[side][i]
            height = {"tomatoes": 0.12, "noodles": 0.1, "cereal": 0.27, "cola": 0.23, "bread": 0.11,
                      "soap": 0.16}[product]
            # The cartons of back stock, seen between the packs.
            b.box(m["cardboard"], (0.24, length - 0.4, height * 0.7), (side * 0.18, 0, top + height * 0.35),
                  bevel=0.005)
            stock_row(b, m, rng, product, side, top, length)
    b.finish()
    out = os.path.join(OUT, name + ".glb")
    kit.export(out)
    glb_textures.attach(out)


def counter():
    """The checkout: an L of laminate cabinets with a wooden top, its long arm
    3.6 m along the store, its short arm 2.2 m toward the back wall. The
    origin is the middle of the long arm, on the floor."""
    kit.reset()
    m = materials()
    b = kit.Builder("counter")
    # Long arm: plinth, carcass, front panels of wood slats on the customer's side (+y here).
    b.box(m["dark_metal"], (3.56, 0.74, 0.1), (0, -0.02, 0.05), bevel=0.005)
    b.box(m["laminate"], (3.6, 0.8, 0.9), (0, 0, 0.55), bevel=0.01, segments=2)
    for i in range(18):
        x = -1.7 + i * 0.2
        b.box(m["wood"], (0.17, 0.03, 0.84), (x, 0.41, 0.55), bevel=0.006, segments=2)
    b.box(m["wood"], (3.7, 0.9, 0.03), (0, 0, 1.015), bevel=0.008, segments=2)
    # Short arm, toward the back (engine +z is -y here), to the clerk's right.
    b.box(m["dark_metal"], (0.74, 2.16, 0.1), (-2.2, -1.0, 0.05), bevel=0.005)
    b.box(m["laminate"], (0.8, 2.2, 0.9), (-2.2, -1.0, 0.55), bevel=0.01, segments=2)
    b.box(m["wood"], (0.9, 2.3, 0.03), (-2.2, -1.0, 1.015), bevel=0.008, segments=2)
    # The clerk's side: drawers with steel handles.
    for i in range(4):
        x = -1.2 + i * 0.8
        b.box(m["laminate"], (0.7, 0.02, 0.3), (x, -0.41, 0.8), bevel=0.004)
        b.box(m["steel"], (0.3, 0.025, 0.02), (x, -0.425, 0.88), bevel=0.004)
    b.finish()
    out = os.path.join(OUT, "counter.glb")
    kit.export(out)
    glb_textures.attach(out)


def register():
    """A cash register on the counter top: drawer base, sloped keypad, the
    clerk's screen on a post and the customer's small display. Origin under
    its middle, on the counter top; the clerk stands on its -y side."""
    kit.reset()
    m = materials()
    b = kit.Builder("register")
    b.box(m["plastic"], (0.45, 0.4, 0.1), (0, 0, 0.05), bevel=0.01, segments=2)
    b.box(m["steel"], (0.36, 0.01, 0.05), (0, -0.2, 0.045), bevel=0.003)
    b.box(m["plastic"], (0.4, 0.2, 0.05), (0, -0.06, 0.125), bevel=0.01, segments=2)
    for row in range(4):
        for col in range(5):
            b.box(m["keys"], (0.05, 0.035, 0.015), (-0.12 + col * 0.06, -0.13 + row * 0.045, 0.155),
                  bevel=0.004)
    b.box(m["plastic"], (0.05, 0.05, 0.16), (0, 0.12, 0.18), bevel=0.01)
    b.box(m["plastic"], (0.36, 0.04, 0.24), (0, 0.12, 0.36), bevel=0.012, segments=2)
    b.box(m["screen"], (0.31, 0.01, 0.19), (0, 0.097, 0.36), bevel=0.002)
    b.box(m["plastic"], (0.14, 0.03, 0.06), (0, 0.15, 0.5), bevel=0.008)
    b.box(m["screen"], (0.11, 0.01, 0.04), (0, 0.166, 0.5), bevel=0.002)
    b.finish()
    out = os.path.join(OUT, "register.glb")
    kit.export(out)
    glb_textures.attach(out)


def save(b, name):
    b.finish()
    out = os.path.join(OUT, name + ".glb")
    kit.export(out)
    glb_textures.attach(out)


def room_materials():
    return {
        "white_metal": kit.material("pbr/painted_metal", (1.0, 1.0, 1.0, 1)),
        "blue_metal": kit.material("plain/blue_metal", (0.16, 0.33, 0.6, 1), metallic=0.3, roughness=0.4),
        "locker": kit.material("plain/locker_paint", (0.42, 0.52, 0.58, 1), metallic=0.4, roughness=0.45),
        "grey_metal": kit.material("plain/panel_grey", (0.55, 0.57, 0.58, 1), metallic=0.4, roughness=0.5),
        "dark": kit.material("plain/dark_plastic", (0.07, 0.07, 0.08, 1), roughness=0.6),
        "well": kit.material("plain/freezer_well", (0.55, 0.62, 0.66, 1), roughness=0.4),
        "ceramic": kit.material("plain/ceramic", (0.93, 0.93, 0.9, 1), roughness=0.15),
        "hazard": kit.material("plain/hazard", (0.95, 0.78, 0.1, 1), roughness=0.5),
        "tape": kit.material("plain/tape", (0.72, 0.6, 0.42, 1), roughness=0.35),
        "red": kit.material("plain/cooler_header", (0.72, 0.1, 0.08, 1), roughness=0.4),
    }


def top_label(product):
    """UVs for a flat pack (a pizza box): the lid shows the whole label, the sides its stripe."""
    def uv(normal, local):
        if normal.z > 0.7:
            return cell_uv(product, local[0], local[1])
        return cell_uv(product, 0.1 + 0.8 * max(local[0], local[1]), 0.3 + 0.05 * local[2])
    return uv


def pizza_boxes():
    """The frozen pizzas under the freezer's fixed lid: a layer of 2 x 3 boxes
    over its 0.8 x 0.6 m, origin at the middle of the layer (the scene's Pizzas)."""
    kit.reset()
    m = materials()
    b = kit.Builder("pizza_boxes")
    rng = random.Random(5)
    for i in range(3):
        for j in range(2):
            x, y = -0.27 + i * 0.27, -0.145 + j * 0.29
            b.box(m["labels"], (0.25, 0.27, 0.035), (x + rng.uniform(-0.01, 0.01), y, 0.0),
                  uv=top_label("pizza"))
    save(b, "pizza_boxes")


def chest_freezer():
    """The chest freezer, 2.2 x 1.0 m and 0.84 high: white cabinet, a blue
    band, a steel rim round the well; the glass lids are the scene's. Origin
    on the floor under its middle."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder("chest_freezer")
    b.box(m["dark"], (2.14, 0.94, 0.1), (0, 0, 0.05), bevel=0.01)
    b.box(m["white_metal"], (2.2, 1.0, 0.72), (0, 0, 0.46), bevel=0.04, segments=2)
    b.box(m["blue_metal"], (2.21, 1.01, 0.1), (0, 0, 0.68), bevel=0.02)
    for y in (-0.47, 0.47):
        b.box(m["steel"], (2.2, 0.06, 0.1), (0, y, 0.86), bevel=0.015)
    for x in (-1.07, 1.07):
        b.box(m["steel"], (0.06, 0.88, 0.1), (x, 0, 0.86), bevel=0.015)
    b.box(m["well"], (2.1, 0.9, 0.04), (0, 0, 0.82))
    # Vent grille at the foot of one end.
    for i in range(4):
        b.box(m["dark"], (0.02, 0.5, 0.03), (1.1, 0, 0.2 + i * 0.05))
    save(b, "chest_freezer")


def wall_cooler():
    """A drinks cooler 1.9 wide, 2.2 high, 0.8 deep. Its glass front faces the
    game's -z, here +y. A shell round an open well 0.7 m deep (the scene's lit
    back panel stands at its back) with four shelves of bottles, a red
    header, a grille below and the door frames with their handles."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder("wall_cooler")
    b.box(m["white_metal"], (1.9, 0.8, 0.28), (0, 0, 2.06), bevel=0.02)
    b.box(m["red"], (1.86, 0.02, 0.2), (0, 0.405, 2.06))
    b.box(m["dark"], (1.9, 0.8, 0.2), (0, 0, 0.1), bevel=0.01)
    for i in range(5):
        b.box(m["steel"], (1.6, 0.02, 0.015), (0, 0.405, 0.05 + i * 0.035))
    for x in (-0.9, 0.9):
        b.box(m["white_metal"], (0.1, 0.8, 1.72), (x, 0, 1.06), bevel=0.01)
    b.box(m["white_metal"], (1.9, 0.1, 1.72), (0, -0.35, 1.06))
    # Door frames: the glass sits 7 cm out from the shell (the scene's Glass).
    for z in (0.21, 1.93):
        b.box(m["steel"], (1.84, 0.05, 0.05), (0, 0.46, z), bevel=0.01)
    for x in (-0.9, 0.9):
        b.box(m["steel"], (0.05, 0.05, 1.76), (x, 0.46, 1.07), bevel=0.01)
    for x in (-0.07, 0.07):
        b.box(m["steel"], (0.025, 0.05, 0.6), (x, 0.51, 1.1), bevel=0.008)
    rng = random.Random(3)
    for i in range(4):
        drink_row(b, m, rng, 0.23 + 0.42 * i)
    save(b, "wall_cooler")


def drink_row(b, m, rng, z):
    """One shelf of a cooler at height z: a wire shelf 1.66 m wide with a
    front row of cola and water bottles, labels toward the glass (+y)."""
    b.box(m["steel"], (1.66, 0.6, 0.015), (0, 0.05, z - 0.008))
    r, x = 0.034, -0.79
    i = 0
    while x + 2 * r < 0.8:
        product = "cola" if (i // 5) % 2 == 0 else "water"
        if rng.random() > 0.08:
            y = 0.22 + rng.uniform(-0.01, 0.01)
            h = 0.17 if product == "cola" else 0.2
            b.cylinder(m["labels"], r, h, (x + r, y, z + h / 2), segments=6, uv=label_wrap(product),
                       cap_bottom=False, cap_top=False, seam=-math.pi / 2 + math.pi)
            b.cylinder(m["plastic"], r, 0.06, (x + r, y, z + h + 0.03), segments=6, radius_top=r * 0.42,
                       cap_bottom=False)
        x += 2 * r + 0.006
        i += 1


def toilet():
    """The staff toilet: pedestal, bowl and seat, the cistern behind with its
    button. Faces the game's -z (here +y); origin on the floor under the bowl."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder("toilet")
    b.cylinder(m["ceramic"], 0.14, 0.3, (0, 0.02, 0.15), segments=10, radius_top=0.12, cap_bottom=False)
    b.box(m["ceramic"], (0.38, 0.5, 0.14), (0, 0.03, 0.33), bevel=0.12, segments=3)
    b.box(m["ceramic"], (0.4, 0.48, 0.025), (0, 0.03, 0.415), bevel=0.08, segments=2)
    b.box(m["dark"], (0.22, 0.26, 0.01), (0, 0.06, 0.425))
    b.box(m["ceramic"], (0.48, 0.2, 0.42), (0, -0.33, 0.75), bevel=0.03, segments=2)
    b.box(m["ceramic"], (0.5, 0.22, 0.04), (0, -0.33, 0.98), bevel=0.015)
    b.cylinder(m["steel"], 0.03, 0.015, (0, -0.33, 1.005), segments=8)
    save(b, "toilet")


def washbasin():
    """A basin on a pedestal with a mixer tap, 0.5 wide; faces the game's +z
    (here -y). Origin on the floor under the basin."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder("washbasin")
    b.cylinder(m["ceramic"], 0.09, 0.75, (0, 0.05, 0.375), segments=8, radius_top=0.07, cap_bottom=False)
    b.box(m["ceramic"], (0.52, 0.42, 0.14), (0, 0, 0.84), bevel=0.05, segments=2)
    b.box(m["well"], (0.4, 0.28, 0.01), (0, -0.02, 0.912))
    b.cylinder(m["steel"], 0.025, 0.12, (0, 0.15, 0.97), segments=8)
    b.cylinder_along(m["steel"], "y", 0.012, 0.14, (0, 0.09, 1.02), segments=6)
    b.box(m["steel"], (0.09, 0.02, 0.02), (0, 0.16, 1.04), bevel=0.005)
    save(b, "washbasin")


def breaker_panel():
    """The staff room's mains: the breaker cabinet (0.7 x 0.9) and the fuse
    box 1.1 m to its side in the game (its door is the scene's), the fuse rows
    behind that door, conduits to the ceiling. Faces the game's -z (here +y);
    origin on the floor under the breaker cabinet, at the cabinets' middle."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder("breaker_panel")
    b.box(m["grey_metal"], (0.7, 0.14, 0.9), (0, 0, 1.4), bevel=0.015, segments=2)
    b.box(m["dark"], (0.5, 0.01, 0.5), (0, 0.072, 1.42))
    b.box(m["hazard"], (0.2, 0.01, 0.12), (-0.2, 0.072, 1.76))
    b.box(m["hazard"], (0.5, 0.01, 0.04), (0, 0.072, 1.08))
    b.box(m["grey_metal"], (0.55, 0.12, 0.7), (-1.1, -0.01, 1.5), bevel=0.012, segments=2)
    for row in range(3):
        for col in range(8):
            b.box(m["keys"] if (row + col) % 3 else m["dark"], (0.035, 0.03, 0.09),
                  (-1.1 - 0.2 + col * 0.055, 0.06, 1.33 + row * 0.16), bevel=0.004)
    for x, top in ((0, 1.85), (-1.1, 1.85)):
        b.cylinder(m["grey_metal"], 0.035, 3.4 - top, (x, -0.01, (3.4 + top) / 2), segments=8,
                   cap_bottom=False, cap_top=False)
    save(b, "breaker_panel")


def lockers():
    """Three staff lockers, 2.0 wide, 0.7 deep, 2.0 high, doors toward the
    game's +z (here -y); origin on the floor under their middle."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder("lockers")
    b.box(m["locker"], (2.0, 0.68, 1.96), (0, 0.01, 1.0), bevel=0.01)
    b.box(m["dark"], (2.0, 0.66, 0.06), (0, 0.01, 0.03))
    for i in range(3):
        x = -0.66 + i * 0.66
        b.box(m["locker"], (0.62, 0.02, 1.82), (x, -0.34, 1.02), bevel=0.006)
        for k in range(4):
            b.box(m["dark"], (0.3, 0.01, 0.018), (x, -0.352, 1.7 + k * 0.04))
            b.box(m["dark"], (0.3, 0.01, 0.018), (x, -0.352, 0.3 + k * 0.04))
        b.box(m["steel"], (0.03, 0.03, 0.16), (x + 0.24, -0.36, 1.05), bevel=0.006)
        b.box(m["keys"], (0.08, 0.01, 0.04), (x, -0.352, 1.5))
    save(b, "lockers")


def staff_table():
    """The staff room's table, 1.4 x 0.8, on one pedestal, with a mug and a
    folded paper on it. Origin on the floor under its middle."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder("staff_table")
    b.box(m["laminate"], (1.4, 0.8, 0.04), (0, 0, 0.755), bevel=0.012, segments=2)
    b.box(m["dark"], (1.36, 0.76, 0.03), (0, 0, 0.72))
    b.cylinder(m["steel"], 0.04, 0.7, (0, 0, 0.37), segments=8, cap_bottom=False, cap_top=False)
    b.box(m["steel"], (0.7, 0.06, 0.03), (0, 0, 0.015), bevel=0.01)
    b.box(m["steel"], (0.06, 0.6, 0.03), (0, 0, 0.015), bevel=0.01)
    b.cylinder(m["ceramic"], 0.04, 0.09, (0.4, -0.15, 0.82), segments=8)
    b.box(m["keys"], (0.3, 0.22, 0.01), (-0.3, 0.1, 0.78))
    save(b, "staff_table")


def cartons():
    """Back stock in the staff room: four taped cartons stacked 1.0 x 1.2 m,
    0.8 high. Origin on the floor under their middle."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder("cartons")
    for (x, y, z, sx, sy, sz) in ((0, -0.3, 0.2, 0.98, 0.58, 0.4), (0.02, 0.3, 0.2, 0.94, 0.58, 0.4),
                                  (-0.05, -0.25, 0.6, 0.86, 0.6, 0.4), (0.1, 0.33, 0.58, 0.6, 0.5, 0.36)):
        b.box(m["cardboard"], (sx, sy, sz), (x, y, z), bevel=0.01)
        b.box(m["tape"], (0.06, sy + 0.004, 0.004), (x, y, z + sz / 2))
    save(b, "cartons")


def door_trim(name, width):
    """Architraves round a doorway `width` wide and 2.2 m high, on both faces
    of a 0.2 m wall; origin on the floor in the middle of the opening."""
    kit.reset()
    m = {**materials(), **room_materials()}
    b = kit.Builder(name)
    for y in (-0.11, 0.11):
        for x in (-width / 2 - 0.035, width / 2 + 0.035):
            b.box(m["wood"], (0.07, 0.02, 2.235), (x, y, 1.1175), bevel=0.005)
        b.box(m["wood"], (width + 0.14, 0.02, 0.07), (0, y, 2.235), bevel=0.005)
    # The lining inside the opening.
    for x in (-width / 2 + 0.01, width / 2 - 0.01):
        b.box(m["wood"], (0.02, 0.2, 2.2), (x, 0, 1.1))
    b.box(m["wood"], (width, 0.2, 0.02), (0, 0, 2.19))
    save(b, name)


def ellipsoid(b, mat, radii, center, rings=7, segments=12):
    """A squashed sphere (a head, a hand), unwrapped by projection."""
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=rings, radius=1.0)
    for v in bm.verts:
        v.co = Vector((v.co.x * radii[0] + center[0], v.co.y * radii[1] + center[1], v.co.z * radii[2] + center[2]))
    bm.normal_update()
    uv = bm.loops.layers.uv.verify()
    for f in bm.faces:
        for loop in f.loops:
            loop[uv].uv = b.project(f.normal, loop.vert.co)
    b.add(mat, bm)


def clerk():
    """The night clerk behind the counter, 1.78 m with the cap: work shoes, dark
    trousers, the store's green shirt under a cream apron with a name badge,
    bare forearms, a cap with its peak. Stands on its origin, facing the
    game's +z (here -y), arms down at its sides."""
    kit.reset()
    b = kit.Builder("clerk")
    m = {
        "skin": kit.material("plain/skin", (0.78, 0.56, 0.43, 1), roughness=0.6),
        "hair": kit.material("plain/hair", (0.16, 0.1, 0.06, 1), roughness=0.7),
        "shirt": kit.material("plain/uniform_green", (0.16, 0.45, 0.33, 1), roughness=0.75),
        "apron": kit.material("plain/apron", (0.88, 0.84, 0.72, 1), roughness=0.85),
        "trousers": kit.material("plain/trousers", (0.15, 0.16, 0.21, 1), roughness=0.8),
        "shoes": kit.material("plain/shoes", (0.05, 0.05, 0.05, 1), roughness=0.45),
        "badge": kit.material("plain/badge", (0.95, 0.95, 0.92, 1), roughness=0.3),
        "eyes": kit.material("plain/eyes", (0.03, 0.03, 0.03, 1), roughness=0.2),
    }
    for x in (-0.1, 0.1):
        b.box(m["shoes"], (0.11, 0.27, 0.07), (x, -0.04, 0.035), bevel=0.03, segments=2)
        b.cylinder(m["trousers"], 0.058, 0.8, (x, 0, 0.47), segments=10, radius_top=0.08, cap_bottom=False)
    b.box(m["trousers"], (0.36, 0.22, 0.18), (0, 0, 0.88), bevel=0.07, segments=2)
    # The torso, a little wider at the shoulders, and the shoulders' round.
    b.cylinder(m["shirt"], 0.17, 0.5, (0, 0, 1.18), segments=12, radius_top=0.2, cap_bottom=False)
    b.box(m["shirt"], (0.46, 0.25, 0.12), (0, 0, 1.43), bevel=0.06, segments=3)
    # The apron: a bib and a skirt to mid-thigh, straps over the shoulders, a pocket and the badge.
    b.box(m["apron"], (0.26, 0.03, 0.22), (0, -0.165, 1.3), bevel=0.01)
    b.box(m["apron"], (0.38, 0.03, 0.5), (0, -0.16, 0.96), bevel=0.012)
    for x in (-0.1, 0.1):
        b.box(m["apron"], (0.035, 0.26, 0.02), (x, 0, 1.49))
    b.box(m["apron"], (0.22, 0.035, 0.1), (0, -0.17, 0.98), bevel=0.006)
    b.box(m["badge"], (0.07, 0.035, 0.025), (0.07, -0.175, 1.36), bevel=0.004)
    # Neck, head, hair and the cap.
    b.cylinder(m["skin"], 0.05, 0.1, (0, 0, 1.53), segments=10, cap_bottom=False, cap_top=False)
    ellipsoid(b, m["skin"], (0.095, 0.105, 0.122), (0, -0.005, 1.65))
    ellipsoid(b, m["hair"], (0.1, 0.1, 0.11), (0, 0.02, 1.67))
    for x in (-0.035, 0.035):
        ellipsoid(b, m["eyes"], (0.012, 0.008, 0.01), (x, -0.1, 1.665), rings=4, segments=8)
    b.box(m["skin"], (0.024, 0.03, 0.04), (0, -0.112, 1.635), bevel=0.01)
    b.cylinder(m["shirt"], 0.106, 0.06, (0, 0.005, 1.75), segments=14, radius_top=0.1)
    b.box(m["shirt"], (0.16, 0.09, 0.012), (0, -0.125, 1.727), bevel=0.004)
    # Arms: short sleeves, forearms and hands at the sides.
    for x in (-0.26, 0.26):
        side = 1 if x > 0 else -1
        b.cylinder(m["shirt"], 0.058, 0.27, (x, 0, 1.3), segments=10, radius_top=0.065)
        b.cylinder(m["skin"], 0.04, 0.29, (x + side * 0.01, -0.01, 1.03), segments=10, radius_top=0.047,
                   cap_top=False)
        ellipsoid(b, m["skin"], (0.035, 0.045, 0.065), (x + side * 0.012, -0.015, 0.84))
    save(b, "clerk")


if __name__ == "__main__":
    shelf("shelf", 7.0, 7)
    shelf("shelf_half", 3.5, 11)
    counter()
    register()
    pizza_boxes()
    chest_freezer()
    wall_cooler()
    toilet()
    washbasin()
    breaker_panel()
    lockers()
    staff_table()
    cartons()
    door_trim("door_trim", 0.9)
    door_trim("door_trim_wide", 1.0)
    clerk()
    print("models written to", os.path.normpath(OUT))
