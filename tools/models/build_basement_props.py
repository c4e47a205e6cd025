"""Builds the basements' props in Blender, by code, and exports them to
content/models/basement/*.glb.

    blender -b --factory-startup --python tools/models/build_basement_props.py

Every part here is placed in the game's own axes (x right, y up, z forward,
metres), as the scene files give them: a prop is written for the object it
dresses, so its numbers can be read against that object's colliders. The
models only draw; the scenes' boxes still do the colliding.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))

import bmesh  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

import blender_kit as kit  # noqa: E402
import glb_textures  # noqa: E402

OUT = os.path.join(glb_textures.CONTENT, "models", "basement")


def to_blender(p):
    """A game position to Blender's (the exporter and the loader undo this)."""
    return (-p[0], -p[2], p[1])


def to_blender_size(s):
    return (s[0], s[2], s[1])


def materials():
    return {
        # The basements' sets are colour maps only: these factors are the rest.
        "rust": kit.material("pbr/rusted_metal", metallic=0.2, roughness=0.7),
        "concrete": kit.material("pbr/basement_concrete", roughness=0.9),
        "dirt": kit.material("pbr/basement_dirt", roughness=0.95),
        "wood": kit.material("pbr/wood"),
        "steel": kit.material("pbr/brushed_steel"),
        "paint": kit.material("pbr/painted_metal"),
        "cardboard": kit.material("pbr/cardboard", roughness=0.85),
        "books": kit.material("pbr/book_spines", roughness=0.7),
        "news": kit.material("pbr/newsprint", roughness=0.9),
        "iron": kit.material("plain/black_iron", (0.09, 0.09, 0.1, 1), metallic=0.8, roughness=0.55),
        "ceramic": kit.material("plain/ceramic", (0.82, 0.81, 0.76, 1), roughness=0.22),
        "ticking": kit.material("plain/stained_ticking", (0.46, 0.42, 0.34, 1), roughness=0.95),
        "brass": kit.material("plain/brass", (0.62, 0.48, 0.22, 1), metallic=0.9, roughness=0.4),
        "rubber": kit.material("plain/rubber", (0.05, 0.05, 0.05, 1), roughness=0.8),
        "water": kit.material("plain/dark_water", (0.03, 0.04, 0.035, 1), roughness=0.05),
        "glass": kit.material("plain/lab_glass", (0.55, 0.68, 0.66, 1), roughness=0.1),
        "green": kit.material("plain/lab_green", (0.2, 0.42, 0.3, 1), roughness=0.5),
        "red": kit.material("plain/lever_red", (0.55, 0.06, 0.05, 1), roughness=0.45),
        "blue": kit.material("plain/valve_blue", (0.14, 0.32, 0.6, 1), metallic=0.3, roughness=0.45),
    }


class Prop(kit.Builder):
    """A Builder that takes the game's axes."""

    def __init__(self, name):
        kit.reset()
        super().__init__(name.replace("/", "_"))
        self.path = name
        self.m = materials()

    def gbox(self, mat, size, center, bevel=0.0, segments=1):
        self.box(self.m[mat], to_blender_size(size), to_blender(center), bevel=bevel, segments=segments)

    def gcyl(self, mat, radius, height, center, axis="y", segments=10, radius_top=None, cap_top=True,
             cap_bottom=True, bevel=0.0):
        """A cylinder along the game's axis "x", "y" or "z" about center."""
        if axis == "y":
            self.cylinder(self.m[mat], radius, height, to_blender(center), segments=segments, bevel=bevel,
                          radius_top=radius_top, cap_top=cap_top, cap_bottom=cap_bottom)
            return
        bm = bmesh.new()
        bmesh.ops.create_cone(bm, cap_ends=True, cap_tris=False, segments=segments, radius1=radius,
                              radius2=radius if radius_top is None else radius_top, depth=height)
        # Blender's z is the game's y: lay it along the game's x (Blender -x) or z (Blender -y).
        turn = Matrix.Rotation(math.pi / 2, 4, "Y" if axis == "x" else "X")
        bmesh.ops.transform(bm, matrix=turn, verts=bm.verts)
        bmesh.ops.translate(bm, vec=Vector(to_blender(center)), verts=bm.verts)
        bm.normal_update()
        uv = bm.loops.layers.uv.verify()
        for f in bm.faces:
            for loop in f.loops:
                loop[uv].uv = self.project(f.normal, loop.vert.co)
        self.add(self.m[mat], bm)

    def write(self):
        self.finish()
        out = os.path.join(OUT, self.path.split("/")[-1] + ".glb")
        kit.export(out)
        glb_textures.attach(out)


# ---------------------------------------------------------------- the basement intro


def cot():
    """An iron cot, origin on the floor under its middle; the mattress top at
    0.31 as the Cot's box (0.8 x 1.8)."""
    p = Prop("basement/cot")
    for x in (-0.38, 0.38):
        p.gbox("rust", (0.04, 0.04, 1.84), (x, 0.2, 0), bevel=0.008)
    for z in (-0.9, 0.9):
        p.gbox("rust", (0.8, 0.04, 0.04), (0, 0.2, z), bevel=0.008)
        for x in (-0.38, 0.38):
            p.gbox("rust", (0.04, 0.2, 0.04), (x, 0.1, z), bevel=0.006)
    # The head end's rail.
    p.gbox("rust", (0.8, 0.03, 0.03), (0, 0.5, -0.9), bevel=0.006)
    for x in (-0.38, 0.38):
        p.gbox("rust", (0.04, 0.32, 0.04), (x, 0.36, -0.9), bevel=0.006)
    p.gbox("ticking", (0.74, 0.1, 1.76), (0, 0.27, 0.02), bevel=0.04, segments=2)
    p.gbox("ticking", (0.5, 0.08, 0.3), (0.02, 0.35, -0.68), bevel=0.035, segments=2)
    p.write()


def bucket():
    """A rusty pail 0.4 tall, its foot on the origin, dark water in it."""
    p = Prop("basement/bucket")
    p.gcyl("rust", 0.15, 0.38, (0, 0.19, 0), segments=14, radius_top=0.18, cap_top=False)
    p.gcyl("rust", 0.185, 0.02, (0, 0.38, 0), segments=14, cap_top=False, cap_bottom=False)
    p.gcyl("water", 0.165, 0.005, (0, 0.27, 0), segments=14, cap_bottom=False)
    # The handle: a bent bar over the top in five pieces.
    for i in range(5):
        a = math.pi * (i + 0.5) / 5
        x, y = math.cos(a) * 0.18, 0.38 + math.sin(a) * 0.14
        p.gbox("iron", (0.015, 0.1, 0.015), (x, y, 0))
    p.write()


def cell_door():
    """The cell's barred grate, hinged at its origin, spanning x 0..1.2."""
    p = Prop("basement/cell_door")
    for y in (0.06, 1.1, 2.15):
        p.gbox("iron", (1.2, 0.08 if y != 1.1 else 0.06, 0.06), (0.6, y, 0), bevel=0.01)
    for x in (0.02, 1.18):
        p.gbox("iron", (0.05, 2.2, 0.06), (x, 1.1, 0), bevel=0.01)
    for i in range(8):
        p.gcyl("rust", 0.018, 2.1, (0.04 + 0.16 * i, 1.1, 0), segments=6)
    p.gbox("rust", (0.14, 0.2, 0.06), (1.1, 1.05, -0.06), bevel=0.012, segments=2)
    p.gbox("iron", (0.03, 0.05, 0.01), (1.1, 1.02, -0.095))
    # Hinge knuckles on the wall side.
    for y in (0.3, 1.9):
        p.gcyl("iron", 0.03, 0.16, (0.0, y, 0), segments=8)
    p.write()


def corridor_pipes():
    """The corridor's pipe run under the ceiling along the north wall, 7.5 m
    along x about the origin (on the floor under the run): a main pipe with
    flanges and wall brackets, a thinner one above, and a drop with a valve."""
    p = Prop("basement/corridor_pipes")
    p.gcyl("rust", 0.08, 7.5, (0, 2.55, 0), axis="x", segments=10)
    p.gcyl("rust", 0.035, 7.5, (0, 2.76, 0.1), axis="x", segments=8)
    for i in range(6):
        x = -3.75 + 1.5 * i
        p.gcyl("iron", 0.11, 0.05, (x, 2.55, 0), axis="x", segments=10)
        p.gbox("iron", (0.05, 0.04, 0.28), (x + 0.3, 2.55, 0.12))
        p.gbox("iron", (0.05, 0.3, 0.04), (x + 0.3, 2.6, 0.24))
    # The drop near the toilet end, with a valve wheel.
    p.gcyl("rust", 0.05, 1.5, (-3.2, 1.8, 0.12), segments=8)
    p.gcyl("iron", 0.07, 0.12, (-3.2, 1.2, 0.12), segments=8)
    p.gcyl("red", 0.12, 0.02, (-3.2, 1.2, -0.0), axis="z", segments=12)
    p.write()


def toilet():
    """A toilet facing +z, its origin on the floor under the bowl's back; the
    cistern behind (-z), against the wall."""
    p = Prop("basement/toilet")
    p.gcyl("ceramic", 0.13, 0.3, (0, 0.15, 0.22), segments=12, radius_top=0.17)
    p.gcyl("ceramic", 0.2, 0.1, (0, 0.36, 0.22), segments=14, cap_top=False)
    p.gcyl("water", 0.15, 0.005, (0, 0.35, 0.22), segments=14, cap_bottom=False)
    p.gbox("ceramic", (0.36, 0.36, 0.12), (0, 0.18, 0.02), bevel=0.04, segments=2)
    p.gcyl("rubber", 0.2, 0.025, (0, 0.42, 0.24), segments=14)
    p.gbox("rubber", (0.38, 0.03, 0.08), (0, 0.43, 0.02), bevel=0.01)
    p.gbox("ceramic", (0.5, 0.48, 0.2), (0, 0.76, -0.08), bevel=0.03, segments=2)
    p.gbox("ceramic", (0.54, 0.04, 0.23), (0, 1.01, -0.08), bevel=0.015)
    p.gbox("steel", (0.06, 0.02, 0.03), (0.18, 0.93, 0.03))
    p.write()


def newspaper():
    """A folded paper lying on its origin, 0.5 x 0.36, front page up."""
    p = Prop("basement/newspaper")

    def front(normal, local):
        if normal.z > 0.7:  # Blender z: the top
            return (1 - local[0], local[1])
        return (0.02, 0.02)
    p.box(p.m["news"], (0.5, 0.36, 0.008), (0, 0, 0.004), uv=front)
    # The inner pages, a little askew under the front.
    p.box(p.m["news"], (0.48, 0.35, 0.006), (0.008, 0.006, 0.0015), uv=lambda n, l: (0.6 + l[0] * 0.3, 0.05))
    p.write()


def metal_door():
    """The corridor's metal door, hinged at its foot, the plate in the y-z
    plane (x 0.06 thick, z -0.59..0.59, y 0..2.1)."""
    p = Prop("basement/metal_door")
    p.gbox("rust", (0.05, 2.08, 1.16), (0, 1.05, 0), bevel=0.01)
    # Stiffening ribs and a frame of flat bar on the corridor's side (-x).
    for y in (0.08, 1.05, 2.02):
        p.gbox("rust", (0.02, 0.08, 1.12), (-0.035, y, 0), bevel=0.004)
    for z in (-0.54, 0.54):
        p.gbox("rust", (0.02, 2.0, 0.08), (-0.035, 1.05, z), bevel=0.004)
    for i in range(10):
        p.gcyl("iron", 0.012, 0.012, (-0.048, 1.6, -0.45 + 0.1 * i), axis="x", segments=6)
    p.gbox("iron", (0.04, 0.04, 0.18), (-0.07, 1.0, 0.4), bevel=0.01)
    for z in (0.33, 0.47):
        p.gbox("iron", (0.04, 0.03, 0.03), (-0.05, 1.0, z))
    p.write()


def boiler():
    """The hall's boiler: a riveted drum 1.4 across and 2.2 tall on a plinth,
    its firebox door toward +x round the glow, the flue up to the ceiling.
    Origin on the floor under the drum's axis."""
    p = Prop("basement/boiler")
    p.gbox("concrete", (1.5, 0.12, 1.5), (0, 0.06, 0), bevel=0.02)
    p.gcyl("rust", 0.68, 1.98, (0, 1.11, 0), segments=18)
    p.gcyl("rust", 0.6, 0.1, (0, 2.15, 0), segments=18, radius_top=0.35)
    for y in (0.3, 1.1, 1.9):
        p.gcyl("iron", 0.7, 0.06, (0, y, 0), segments=18, cap_top=False, cap_bottom=False)
    # Firebox door frame round BoilerGlow (at x 0.75, y 0.55, z -0.3 of here).
    p.gbox("iron", (0.08, 0.4, 0.56), (0.69, 0.55, -0.3), bevel=0.015)
    p.gbox("iron", (0.05, 0.05, 0.3), (0.76, 0.82, -0.3), bevel=0.01)
    # Gauge and a side pipe.
    p.gcyl("brass", 0.08, 0.04, (0.68, 1.55, 0.25), axis="x", segments=12)
    p.gcyl("rust", 0.06, 1.2, (-0.5, 1.6, -0.5), segments=8)
    p.gcyl("rust", 0.15, 0.7, (0, 2.55, 0), segments=12)
    p.write()


def elevator_leaf():
    """One sliding leaf of the elevator, 0.9 x 2.4 about its origin."""
    p = Prop("basement/elevator_leaf")
    p.gbox("steel", (0.9, 2.4, 0.04), (0, 0, 0), bevel=0.006)
    for x in (-0.3, 0, 0.3):
        p.gbox("steel", (0.03, 2.3, 0.02), (x, 0, -0.03), bevel=0.004)
    p.gbox("rubber", (0.02, 2.4, 0.05), (0.445, 0, 0))
    p.write()


def elevator_button():
    """The call button's plate, 0.2 x 0.3 x 0.06 about its origin, a ring
    round the lamp (the lamp itself is the scene's) and a key under it."""
    p = Prop("basement/elevator_button")
    p.gbox("steel", (0.2, 0.3, 0.06), (0, 0, 0), bevel=0.008)
    p.gcyl("iron", 0.062, 0.008, (0, 0.04, -0.032), axis="z", segments=12)
    p.gcyl("iron", 0.03, 0.012, (0, -0.07, -0.034), axis="z", segments=10)
    p.write()


def elevator_frame():
    """The steel surround of the elevator's opening (1.8 wide, 2.5 tall),
    proud of the hall's wall face by 3 cm; origin on the floor at the middle."""
    p = Prop("basement/elevator_frame")
    for x in (-0.96, 0.96):
        p.gbox("steel", (0.12, 2.54, 0.06), (x, 1.27, 0), bevel=0.008)
    p.gbox("steel", (2.04, 0.14, 0.06), (0, 2.52, 0), bevel=0.008)
    p.gbox("iron", (0.5, 0.12, 0.02), (0, 2.72, -0.01), bevel=0.004)
    p.gbox("steel", (1.8, 0.03, 0.12), (0, 0.015, 0.02))
    p.write()


def plank_door(name, width, height):
    """A door leaf hinged at its origin, spanning x 0..width: planks, two
    ledges and a handle on the -z side."""
    p = Prop(name)
    n = max(3, round(width / 0.2))
    for i in range(n):
        w = width / n
        p.gbox("wood", (w - 0.006, height, 0.045), (w * (i + 0.5), height / 2, 0), bevel=0.006)
    for y in (0.3, height - 0.3):
        p.gbox("wood", (width - 0.1, 0.14, 0.03), (width / 2, y, -0.035), bevel=0.006)
    p.gbox("iron", (0.14, 0.03, 0.04), (width - 0.15, 1.0, -0.07), bevel=0.006)
    p.gbox("iron", (0.07, 0.1, 0.015), (width - 0.12, 1.0, -0.035))
    for y in (0.3, height - 0.3):
        p.gbox("iron", (0.35, 0.05, 0.01), (0.18, y, -0.054))
    p.write()


def door_trim(name, width, height):
    """The steel frame round a doorway (width x height) across the wall
    (along x), a 7 cm casing proud of both faces of a 20 cm wall; origin on
    the floor at the opening's middle."""
    p = Prop(name)
    for x in (-width / 2 + 0.035, width / 2 - 0.035):
        p.gbox("paint", (0.07, height, 0.24), (x, height / 2, 0), bevel=0.01)
    p.gbox("paint", (width, 0.07, 0.24), (0, height - 0.035, 0), bevel=0.01)
    p.write()


def crate(p, size, center):
    """A slatted wooden crate of size about center's floor."""
    x, y, z = center
    sx, sy, sz = size
    n = 3
    for k in range(n):
        p.gbox("wood", (sx - 0.02, sy / n - 0.05, sz - 0.02), (x, y + sy / n * (k + 0.5), z), bevel=0.004)
    for cx in (-sx / 2 + 0.03, sx / 2 - 0.03):
        for cz in (-sz / 2 + 0.03, sz / 2 - 0.03):
            p.gbox("wood", (0.06, sy, 0.06), (x + cx, y + sy / 2, z + cz))
    p.gbox("wood", (sx - 0.02, 0.02, sz - 0.02), (x, y + sy - 0.01, z))


# ---------------------------------------------------------------- the main basement


def bookcase(name, length, depth, height, boards, fill="books", seed=1, gaps=()):
    """An open case along x (length), its back toward +z, open toward -z,
    origin on the floor at its middle. Boards' tops at the given heights;
    each board carries books (fill "books") or cartons ("boxes"), leaving the
    gaps (x from, x to) clear for what is set down there."""
    p = Prop(name)
    rng = random.Random(seed)
    wood = "wood"
    # The back stands 5 cm in from the case's rear edge, as the scene's back board does.
    p.gbox(wood, (length, height, 0.03), (0, height / 2, depth / 2 - 0.075), bevel=0.004)
    for x in (-length / 2 + 0.025, length / 2 - 0.025):
        p.gbox(wood, (0.05, height, depth), (x, height / 2, 0), bevel=0.008)
    p.gbox(wood, (length, 0.04, depth), (0, height - 0.02, 0), bevel=0.008)
    p.gbox(wood, (length - 0.1, 0.08, 0.02), (0, 0.04, -depth / 2 + 0.02))
    tops = list(boards) + [height - 0.04]
    for i, y in enumerate(boards):
        p.gbox(wood, (length - 0.1, 0.04, depth - 0.03), (0, y - 0.02, -0.015), bevel=0.006)
        room = tops[i + 1] - 0.04 - y if i + 1 < len(tops) else height - y
        x = -length / 2 + 0.06
        row = i % 4
        while x < length / 2 - 0.12:
            run = rng.uniform(0.25, 0.6)
            run = min(run, length / 2 - 0.06 - x)
            inside = [b for a, b in gaps if a - 0.1 <= x < b + 0.1]
            if inside:
                x = inside[0] + 0.1
                continue
            for a, _b in gaps:
                if x < a - 0.1 < x + run:
                    run = a - 0.1 - x
            if run < 0.08 or rng.random() < 0.05:
                x += run + 0.04
                continue
            if fill == "books":
                h = min(room - 0.03, rng.uniform(0.22, 0.3))
                d = min(depth - 0.08, 0.22)

                def spines(normal, local, row=row, run=run):
                    # The front (Blender +y is the game's -z): a row of the spine atlas.
                    if normal.y > 0.7:
                        return (rng_u + (1 - local[0]) * run / 0.55, (3 - row + local[2] * 0.9) / 4)
                    return (0.02, (3 - row + 0.05) / 4)
                rng_u = rng.random()
                p.box(p.m["books"], to_blender_size((run, h, d)), to_blender((x + run / 2, y + h / 2, -depth / 2 + 0.04 + d / 2)),
                      uv=spines)
                if rng.random() < 0.3 and room > 0.32:
                    # One lying flat on top.
                    p.box(p.m["books"], to_blender_size((0.22, 0.04, 0.16)),
                          to_blender((x + run / 2, y + h + 0.02, -depth / 2 + 0.12)), uv=spines)
            else:
                h = min(room - 0.05, rng.uniform(0.25, 0.4))
                p.gbox("cardboard", (run - 0.02, h, depth - 0.08), (x + run / 2, y + h / 2, 0), bevel=0.01)
            x += run + 0.015
    p.write()


def table(name, width, depth, height):
    """A wooden table, origin on the floor at its middle, top at height."""
    p = Prop(name)
    p.gbox("wood", (width, 0.04, depth), (0, height - 0.02, 0), bevel=0.01, segments=2)
    p.gbox("wood", (width - 0.16, 0.1, depth - 0.16), (0, height - 0.09, 0), bevel=0.006)
    for x in (-width / 2 + 0.07, width / 2 - 0.07):
        for z in (-depth / 2 + 0.07, depth / 2 - 0.07):
            p.gbox("wood", (0.06, height - 0.04, 0.06), (x, (height - 0.04) / 2, z), bevel=0.008)
    p.write()


def lab_desk():
    """The lab's desk: a steel cabinet of drawers under a laminate top, 1.4
    along x, 2.4 along z, top at 0.83; origin on the floor at its middle."""
    p = Prop("basement/lab_desk")
    p.gbox("paint", (1.2, 0.78, 2.0), (0, 0.39, 0), bevel=0.01)
    p.gbox("green", (1.4, 0.05, 2.4), (0, 0.805, 0), bevel=0.01)
    for z in (-0.6, 0.0, 0.6):
        for y in (0.2, 0.55):
            p.gbox("paint", (0.02, 0.3, 0.55), (0.61, y, z), bevel=0.004)
            p.gbox("steel", (0.02, 0.02, 0.16), (0.625, y + 0.08, z))
    p.write()


def lab_bench():
    """The lab's long bench (4 x 0.6, top at 0.9) with its glassware and a
    microscope; origin on the floor at its middle."""
    p = Prop("basement/lab_bench")
    p.gbox("green", (4.0, 0.05, 0.6), (0, 0.875, 0), bevel=0.008)
    p.gbox("paint", (3.9, 0.82, 0.5), (0, 0.41, 0.03), bevel=0.01)
    for i in range(6):
        p.gbox("paint", (0.6, 0.7, 0.02), (-1.6 + 0.64 * i, 0.45, -0.23), bevel=0.004)
        p.gbox("steel", (0.16, 0.02, 0.02), (-1.6 + 0.64 * i, 0.72, -0.245))
    rng = random.Random(5)
    for i in range(7):
        x = -1.8 + i * 0.3 + rng.uniform(-0.05, 0.05)
        r = rng.uniform(0.03, 0.05)
        h = rng.uniform(0.12, 0.26)
        p.gcyl("glass", r, h, (x, 0.9 + h / 2, 0.1), segments=8, radius_top=r * 0.45 if i % 2 else r)
    # A rack of test tubes.
    p.gbox("wood", (0.3, 0.02, 0.1), (0.6, 1.0, 0.1))
    for i in range(5):
        p.gcyl("glass", 0.012, 0.14, (0.48 + 0.06 * i, 0.98, 0.1), segments=6)
    # The microscope: foot, pillar, arm and tube.
    p.gbox("iron", (0.16, 0.03, 0.2), (1.4, 0.915, 0.05), bevel=0.008)
    p.gbox("iron", (0.04, 0.3, 0.04), (1.4, 1.08, 0.12), bevel=0.006)
    p.gcyl("iron", 0.025, 0.2, (1.4, 1.2, 0.02), segments=8)
    p.gbox("steel", (0.1, 0.01, 0.08), (1.4, 1.0, 0.02))
    # A shelf on the wall over the bench, with jars.
    p.gbox("wood", (3.6, 0.03, 0.22), (0, 1.7, 0.18), bevel=0.005)
    for i in range(9):
        p.gcyl("glass" if i % 3 else "brass", 0.045, 0.16, (-1.5 + 0.38 * i, 1.795, 0.18), segments=8)
    p.write()


def fallen_drawer():
    """A desk drawer on the floor, open top (0.8 x 0.22 x 0.6), origin on the floor at its middle."""
    p = Prop("basement/fallen_drawer")
    # Fallen on its face: the bottom board is on top.
    p.gbox("wood", (0.8, 0.02, 0.6), (0, 0.21, 0))
    for x in (-0.39, 0.39):
        p.gbox("wood", (0.02, 0.2, 0.6), (x, 0.1, 0), bevel=0.004)
    for z in (-0.29, 0.29):
        p.gbox("wood", (0.8, 0.2, 0.02), (0, 0.1, z), bevel=0.004)
    p.gbox("steel", (0.02, 0.03, 0.14), (-0.41, 0.13, 0))
    p.write()


def sink():
    """A pedestal wash basin against the wall at -x, its bowl top at 0.88;
    origin on the floor under the pedestal."""
    p = Prop("basement/sink")
    p.gcyl("ceramic", 0.08, 0.7, (0, 0.35, 0), segments=10, radius_top=0.11)
    p.gbox("ceramic", (0.6, 0.16, 0.7), (0.0, 0.8, 0), bevel=0.05, segments=2)
    p.gcyl("water", 0.2, 0.005, (0.04, 0.875, 0), segments=12, cap_bottom=False)
    p.gcyl("steel", 0.015, 0.16, (-0.22, 0.95, 0), segments=6)
    p.gbox("steel", (0.14, 0.02, 0.02), (-0.16, 1.02, 0))
    p.gbox("steel", (0.03, 0.5, 0.4), (-0.33, 1.3, 0), bevel=0.005)
    p.write()


def crates(name, size, stack):
    """Crates of size at the given spots (x, y, z of each's floor), origin on the floor."""
    p = Prop(name)
    for at in stack:
        crate(p, size, at)
    p.write()


def boxes(name, seed):
    """Cardboard cartons piled 1.6 x 1.6, up to 1.2 high; origin on the floor at the pile's middle."""
    p = Prop(name)
    rng = random.Random(seed)
    for ix in range(2):
        for iz in range(2):
            y = 0
            for k in range(rng.randint(1, 3)):
                s = (rng.uniform(0.5, 0.75), rng.uniform(0.3, 0.45), rng.uniform(0.5, 0.75))
                p.gbox("cardboard", s, (-0.4 + 0.8 * ix + rng.uniform(-0.05, 0.05), y + s[1] / 2,
                                        -0.4 + 0.8 * iz + rng.uniform(-0.05, 0.05)), bevel=0.012)
                y += s[1]
                if y > 0.9:
                    break
    p.write()


def locker():
    """The storage room's steel locker, open at +x (its door is a model of
    its own): 0.9 deep (x), 1.2 wide (z), 2 tall; origin on the floor at the
    back's middle (x = 0 the wall side)."""
    p = Prop("basement/locker")
    p.gbox("paint", (0.1, 2.0, 1.2), (0.05, 1.0, 0), bevel=0.006)
    for z in (-0.55, 0.55):
        p.gbox("paint", (0.9, 2.0, 0.1), (0.45, 1.0, z), bevel=0.006)
    p.gbox("paint", (0.9, 0.05, 1.2), (0.45, 1.975, 0), bevel=0.006)
    p.gbox("paint", (0.75, 0.04, 1.0), (0.475, 0.97, 0), bevel=0.004)
    p.gbox("iron", (0.9, 0.06, 1.2), (0.45, 0.03, 0))
    p.write()


def locker_door():
    """The locker's door, hinged at its origin, spanning x 0..1.0, 2 tall, with vents."""
    p = Prop("basement/locker_door")
    p.gbox("paint", (1.0, 2.0, 0.03), (0.5, 1.0, 0), bevel=0.006)
    for i in range(6):
        p.gbox("iron", (0.5, 0.015, 0.01), (0.5, 1.6 + 0.04 * i, -0.018))
    p.gbox("steel", (0.04, 0.16, 0.04), (0.88, 1.0, -0.03), bevel=0.008)
    p.gbox("brass", (0.05, 0.05, 0.01), (0.88, 1.15, -0.02))
    p.write()


def office_desk():
    """The landing's office desk (1.1 along x, 2.0 along z, top at 0.78),
    the sitter at -x; a pedestal of drawers, papers and a lamp on top."""
    p = Prop("basement/office_desk")
    p.gbox("wood", (1.1, 0.04, 2.0), (0, 0.76, 0), bevel=0.008, segments=2)
    p.gbox("wood", (1.0, 0.72, 0.5), (0, 0.37, 0.7), bevel=0.008)
    for y in (0.15, 0.4, 0.62):
        p.gbox("wood", (0.02, 0.2, 0.44), (-0.51, y, 0.7), bevel=0.004)
        p.gbox("brass", (0.02, 0.02, 0.1), (-0.525, y, 0.7))
    p.gbox("wood", (1.0, 0.72, 0.04), (0, 0.37, -0.96), bevel=0.006)
    p.gbox("wood", (0.04, 0.5, 1.9), (0.5, 0.5, 0))
    p.gbox("news", (0.3, 0.004, 0.22), (-0.1, 0.782, -0.5))
    p.gbox("news", (0.3, 0.004, 0.22), (0.05, 0.786, -0.35))
    p.gcyl("iron", 0.07, 0.02, (0.3, 0.79, 0.75), segments=10)
    p.gcyl("iron", 0.01, 0.35, (0.3, 0.97, 0.75), segments=6)
    p.gcyl("brass", 0.08, 0.1, (0.22, 1.12, 0.75), segments=10, radius_top=0.03)
    p.write()


def office_chair():
    """A wooden chair facing +x, seat at 0.46; origin on the floor under the seat."""
    p = Prop("basement/office_chair")
    p.gbox("wood", (0.42, 0.04, 0.42), (0, 0.45, 0), bevel=0.01)
    for x in (-0.18, 0.18):
        for z in (-0.18, 0.18):
            p.gbox("wood", (0.04, 0.45, 0.04), (x, 0.225, z))
    for z in (-0.18, 0.18):
        p.gbox("wood", (0.04, 0.5, 0.04), (-0.19, 0.72, z))
    p.gbox("wood", (0.03, 0.22, 0.4), (-0.19, 0.85, 0), bevel=0.006)
    p.write()


def vault_door():
    """The vault's leaf, hinged at its origin, spanning x 0..1.6, 2.2 tall,
    0.22 thick: a steel slab with a ring of bolts and the wheel on the room's side (-z)."""
    p = Prop("basement/vault_door")
    p.gbox("steel", (1.6, 2.2, 0.22), (0.8, 1.1, 0), bevel=0.03, segments=2)
    p.gbox("steel", (1.3, 1.9, 0.04), (0.8, 1.1, -0.12), bevel=0.02)
    for i in range(12):
        a = 2 * math.pi * i / 12
        p.gcyl("iron", 0.035, 0.05, (0.8 + 0.55 * math.cos(a), 1.2 + 0.75 * math.sin(a), -0.15), axis="z",
               segments=8)
    p.gcyl("steel", 0.06, 0.12, (0.8, 1.2, -0.18), axis="z", segments=10)
    for i in range(3):
        a = math.pi * i / 3
        p.gbox("steel", (0.5 * abs(math.cos(a)) + 0.03, 0.5 * abs(math.sin(a)) + 0.03, 0.03),
               (0.8, 1.2, -0.22))
    p.gcyl("steel", 0.25, 0.03, (0.8, 1.2, -0.23), axis="z", segments=16, cap_top=False, cap_bottom=False)
    for y in (0.4, 1.8):
        p.gcyl("iron", 0.05, 0.3, (0.0, y, 0), segments=10)
    p.write()


def vault_frame():
    """The steel frame round the vault's doorway (x -0.85..0.85 of its
    middle, 2.45 tall), 10 cm deep."""
    p = Prop("basement/vault_frame")
    for x in (-0.925, 0.925):
        p.gbox("steel", (0.25, 2.45, 0.1), (x, 1.225, 0), bevel=0.01)
    p.gbox("steel", (2.1, 0.25, 0.1), (0, 2.325, 0), bevel=0.01)
    p.gbox("red", (0.3, 0.06, 0.01), (0, 2.33, -0.055))
    p.write()


def dial_drum():
    """A code lock's drum, 0.26 across and 0.12 tall about its origin, with
    brass rims above and below the number faces."""
    p = Prop("basement/dial_drum")
    p.gcyl("iron", 0.13, 0.12, (0, 0, 0), segments=10)
    for y in (-0.065, 0.065):
        p.gcyl("brass", 0.17, 0.015, (0, y, 0), segments=14)
    p.write()


def lock_panel():
    """The code lock's back plate (1.7 x 0.5) with its bolt heads and a brass plaque."""
    p = Prop("basement/lock_panel")
    p.gbox("iron", (1.7, 0.5, 0.1), (0, 0, 0), bevel=0.015)
    for x in (-0.8, 0.8):
        for y in (-0.2, 0.2):
            p.gcyl("steel", 0.02, 0.02, (x, y, -0.055), axis="z", segments=6)
    p.gbox("brass", (0.4, 0.06, 0.01), (0, 0.21, -0.055))
    p.write()


def holder_plate():
    """A wall plate for a lever or a valve (0.08 x 0.5 x 0.5), bolted, with its socket."""
    p = Prop("basement/holder_plate")
    p.gbox("rust", (0.08, 0.5, 0.46), (0, 0, 0), bevel=0.01)
    for y in (-0.2, 0.2):
        for z in (-0.18, 0.18):
            p.gcyl("iron", 0.02, 0.02, (0, y, z), axis="x", segments=6)
    p.gcyl("iron", 0.06, 0.1, (0, 0, 0), axis="x", segments=10)
    p.write()


def lever():
    """The vault's lever arm: a bar up from its pivot (the Arm's origin) to a red knob."""
    p = Prop("basement/lever")
    p.gcyl("steel", 0.03, 0.4, (0.2, 0.15, 0), segments=8)
    p.gcyl("red", 0.045, 0.12, (0.2, 0.38, 0), segments=10, bevel=0.01)
    p.gbox("steel", (0.24, 0.05, 0.05), (0.1, -0.05, 0), bevel=0.008)
    p.gcyl("iron", 0.06, 0.14, (0.0, -0.05, 0), axis="z", segments=10)
    p.write()


def valve_wheel():
    """A valve's hand wheel turning about its local y, 0.4 across."""
    p = Prop("basement/valve_wheel")
    n = 12
    for i in range(n):
        a = 2 * math.pi * (i + 0.5) / n
        bm_len = 2 * 0.19 * math.sin(math.pi / n) + 0.01
        p.gbox("blue", (0.03, 0.03, bm_len), (0.19 * math.cos(a), 0, 0.19 * math.sin(a)))
    p.gbox("blue", (0.38, 0.02, 0.025), (0, 0, 0))
    p.gbox("blue", (0.025, 0.02, 0.38), (0, 0, 0))
    p.gcyl("iron", 0.04, 0.06, (0, 0, 0), segments=8)
    p.write()


def gate():
    """One leaf of the vault's inner gates: bars in a frame, 0.8 x 2.2 about its origin."""
    p = Prop("basement/gate")
    for y in (-1.07, 0, 1.07):
        p.gbox("rust", (0.8, 0.06, 0.06), (0, y, 0), bevel=0.008)
    for x in (-0.37, 0.37):
        p.gbox("rust", (0.06, 2.2, 0.06), (x, 0, 0), bevel=0.008)
    for i in range(5):
        p.gcyl("iron", 0.016, 2.1, (-0.26 + 0.13 * i, 0, 0), segments=6)
    p.write()


def rock():
    """The boulder that blocks the tunnel: a lumpy stone 2.3 x 2.3 x 1.4 about
    its origin and a fallen chunk beside it."""
    p = Prop("basement/rock")
    rng = random.Random(9)
    for scale, center, subdiv in (((2.3, 2.3, 1.4), (0, 0, 0), 2), ((0.9, 0.8, 0.8), (0.6, -0.7, -0.4), 1)):
        bm = bmesh.new()
        bmesh.ops.create_icosphere(bm, subdivisions=subdiv, radius=0.5)
        for v in bm.verts:
            n = v.co.normalized()
            bump = 1 + 0.14 * math.sin(n.x * 5.1 + 1) * math.cos(n.y * 4.3) + 0.06 * (rng.random() - 0.5)
            v.co = Vector((v.co.x * bump, v.co.y * bump, v.co.z * bump))
        bs = to_blender_size(scale)
        bc = to_blender(center)
        for v in bm.verts:
            v.co = Vector((v.co.x * bs[0] + bc[0], v.co.y * bs[1] + bc[1], v.co.z * bs[2] + bc[2]))
        bm.normal_update()
        uv = bm.loops.layers.uv.verify()
        for f in bm.faces:
            for loop in f.loops:
                loop[uv].uv = p.project(f.normal, loop.vert.co)
        p.add(p.m["dirt"], bm)
    p.write()


def ladder():
    """The ladder up the shaft: two rails 5 m tall and 14 rungs, origin on the floor at its middle."""
    p = Prop("basement/ladder")
    for x in (-0.35, 0.35):
        p.gbox("rust", (0.06, 5.0, 0.06), (x, 2.5, 0), bevel=0.008)
    for i in range(14):
        p.gcyl("rust", 0.018, 0.7, (0, 0.3 + 0.35 * i, 0), axis="x", segments=6)
    for y in (1.0, 3.0, 4.8):
        for x in (-0.35, 0.35):
            p.gbox("iron", (0.04, 0.04, 0.2), (x, y, 0.12))
    p.write()


if __name__ == "__main__":
    cot()
    bucket()
    cell_door()
    corridor_pipes()
    toilet()
    newspaper()
    metal_door()
    boiler()
    elevator_leaf()
    elevator_button()
    elevator_frame()
    plank_door("basement/door_1_0", 1.0, 2.1)
    plank_door("basement/door_1_2", 1.2, 2.1)
    plank_door("basement/door_1_4", 1.4, 2.1)
    for w in (1.0, 1.2, 1.4, 1.6, 2.0, 2.4, 3.9):
        door_trim(f"basement/trim_{str(w).replace('.', '_')}", w, 2.2)
    bookcase("basement/bookcase_west", 3.0, 0.8, 2.2, [0.4, 1.2, 1.8], seed=3, gaps=[(-0.35, 0.35)])
    bookcase("basement/bookcase_north", 3.0, 0.8, 2.2, [0.4, 1.5, 1.9], seed=4, gaps=[(-0.45, 0.25)])
    bookcase("basement/storage_shelf", 2.5, 0.75, 2.2, [0.4, 1.2], fill="boxes", seed=5, gaps=[(-0.35, 0.35)])
    bookcase("basement/bookshelf", 2.4, 0.4, 2.4, [0.45, 1.05, 1.65], seed=6)
    table("basement/library_table", 1.6, 1.2, 0.78)
    table("basement/key_table", 1.0, 0.7, 0.8)
    bookcase("basement/side_shelving", 1.2, 0.6, 1.8, [0.4, 0.9, 1.4], fill="boxes", seed=7)
    lab_desk()
    lab_bench()
    fallen_drawer()
    sink()
    # The storage's 1.2 m pile, 0.9 high; the corridor's single crate.
    crates("basement/crates", (0.58, 0.45, 0.58), [(-0.3, 0, -0.3), (0.3, 0, -0.3), (-0.3, 0, 0.3), (0.3, 0, 0.3),
                                                   (-0.28, 0.45, -0.28), (0.3, 0.45, 0.27)])
    crates("basement/crate", (0.9, 0.6, 0.6), [(0, 0, 0)])
    boxes("basement/storage_boxes", 10)
    locker()
    locker_door()
    office_desk()
    office_chair()
    vault_door()
    vault_frame()
    dial_drum()
    lock_panel()
    holder_plate()
    lever()
    valve_wheel()
    gate()
    rock()
    ladder()
    print("models written to", os.path.normpath(OUT))
