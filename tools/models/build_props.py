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

import bpy  # noqa: E402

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


if __name__ == "__main__":
    shelf("shelf", 7.0, 7)
    shelf("shelf_half", 3.5, 11)
    counter()
    register()
    print("models written to", os.path.normpath(OUT))
