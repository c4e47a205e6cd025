"""Builds the things the player can pick up (the groceries, the keys, the flashlight, the
cell's throwables, the vault's lever and valve, the code note) in Blender, by
code, and exports them to content/models/pickups/*.glb.

    blender -b --factory-startup --python tools/models/build_pickups.py

A pickup keeps the box or cylinder it collides with, and its object keeps the
scale that sizes that collider. So each model is built in the game's axes at
its real size in metres, about the object's origin, and then divided by the
object's scale: drawn under that scale it comes out at its real size again.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import bmesh  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

import blender_kit as kit  # noqa: E402
import glb_textures  # noqa: E402
from build_basement_props import Prop, to_blender  # noqa: E402
from build_props import label_box, label_wrap, top_label  # noqa: E402

OUT = os.path.join(glb_textures.CONTENT, "models", "pickups")


def extra_materials():
    return {
        "labels": kit.material("pbr/labels", roughness=0.43),
        "skin_steel": kit.material("plain/tin_steel", (0.72, 0.73, 0.74, 1), metallic=0.85, roughness=0.35),
        "foil": kit.material("plain/lid_foil", (0.8, 0.8, 0.78, 1), metallic=0.7, roughness=0.3),
        "beans": kit.material("plain/beans_label", (0.3, 0.45, 0.12, 1), roughness=0.5),
        "cream": kit.material("plain/label_cream", (0.93, 0.88, 0.72, 1), roughness=0.5),
        "crust": kit.material("plain/bag_tie", (0.75, 0.2, 0.12, 1), roughness=0.5),
        "chips": kit.material("plain/chips_bag", (0.95, 0.78, 0.08, 1), metallic=0.3, roughness=0.35),
        "chips_band": kit.material("plain/chips_band", (0.78, 0.12, 0.08, 1), metallic=0.3, roughness=0.35),
        "carton": kit.material("plain/carton_white", (0.95, 0.95, 0.96, 1), roughness=0.45),
        "milk_blue": kit.material("plain/milk_blue", (0.12, 0.32, 0.7, 1), roughness=0.45),
        "brass_key": kit.material("plain/key_brass", (0.85, 0.68, 0.28, 1), metallic=0.9, roughness=0.32),
        "steel_key": kit.material("plain/key_steel", (0.74, 0.76, 0.8, 1), metallic=0.9, roughness=0.3),
        "hole": kit.material("plain/key_hole", (0.04, 0.04, 0.04, 1), roughness=0.8),
        # The rusty key glows a little, as its primitive did, so it can be found in the dark.
        "rusty_key": kit.material("plain/rusty_key", (0.54, 0.35, 0.19, 1), metallic=0.5, roughness=0.8,
                                  emission=(0.1, 0.047, 0.016)),
        "brick": kit.material("plain/brick", (0.54, 0.23, 0.16, 1), roughness=0.9),
        "mortar": kit.material("plain/mortar", (0.55, 0.53, 0.5, 1), roughness=0.95),
        "old_label": kit.material("plain/old_label", (0.62, 0.58, 0.45, 1), roughness=0.8),
        "tin_inside": kit.material("plain/tin_inside", (0.2, 0.18, 0.15, 1), metallic=0.4, roughness=0.7),
        "paper": kit.material("plain/note_paper", (0.93, 0.9, 0.8, 1), roughness=0.85),
        "ink": kit.material("plain/note_ink", (0.1, 0.12, 0.3, 1), roughness=0.6),
        "handle": kit.material("pbr/wood", roughness=0.7),
        "lens": kit.material("plain/flashlight_lens", (0.85, 0.87, 0.8, 1), roughness=0.05),
    }


def bottle_glass():
    """Green glass, seen through: blended, single-sided (the engine sorts blended parts)."""
    m = kit.material("plain/bottle_glass", (0.22, 0.42, 0.27, 0.8), roughness=0.08)
    m.blend_method = "BLEND"
    m.node_tree.nodes["Principled BSDF"].inputs["Alpha"].default_value = 0.8
    return m


class Pickup(Prop):
    """A Prop of the game's axes, written to pickups/, divided by its object's scale."""

    def __init__(self, name, scale=(1, 1, 1)):
        super().__init__("pickups/" + name)
        self.m.update(extra_materials())
        self.m["glass"] = bottle_glass()
        self.scale = scale

    def lcyl(self, product, radius, height, center, segments=14, radius_top=None, cap_top=True, cap_bottom=True):
        """A labelled can or cup standing on y: the label wraps round from the back (-z)."""
        self.cylinder(self.m["labels"], radius, height, to_blender(center), segments=segments, uv=label_wrap(product),
                      radius_top=radius_top, cap_top=cap_top, cap_bottom=cap_bottom, seam=math.pi / 2 + math.pi)

    def ellipsoid(self, mat, radii, center, rings=6, segments=12):
        bm = bmesh.new()
        bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=rings, radius=1.0)
        r = to_blender_radii(radii)
        c = Vector(to_blender(center))
        for v in bm.verts:
            v.co = Vector((v.co.x * r[0], v.co.y * r[1], v.co.z * r[2])) + c
        bm.normal_update()
        uv = bm.loops.layers.uv.verify()
        for f in bm.faces:
            for loop in f.loops:
                loop[uv].uv = self.project(f.normal, loop.vert.co)
        self.add(self.m[mat], bm)

    def flat(self, mat, outline, y0, y1):
        """A plate of outline (game x, z points, either winding) from y0 to y1."""
        bm = bmesh.new()
        low = [bm.verts.new(to_blender((x, y0, z))) for x, z in outline]
        high = [bm.verts.new(to_blender((x, y1, z))) for x, z in outline]
        bm.faces.new(low)
        bm.faces.new(list(reversed(high)))
        n = len(outline)
        for i in range(n):
            j = (i + 1) % n
            bm.faces.new((low[i], low[j], high[j], high[i]))
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        bm.normal_update()
        uv = bm.loops.layers.uv.verify()
        for f in bm.faces:
            for loop in f.loops:
                loop[uv].uv = self.project(f.normal, loop.vert.co)
        self.add(self.m[mat], bm)

    def write(self):
        s = to_blender_radii(self.scale)
        for bm, _mat in self.meshes.values():
            for v in bm.verts:
                v.co = Vector((v.co.x / s[0], v.co.y / s[1], v.co.z / s[2]))
        self.finish()
        out = os.path.join(OUT, self.path.split("/")[-1] + ".glb")
        kit.export(out)
        glb_textures.attach(out)


def to_blender_radii(r):
    return (r[0], r[2], r[1])


# ---------------------------------------------------------------- the store's goods


def can(name, label):
    """A food can 0.1 across, 0.12 high, as the store's Cylinder (0.1, 0.06, 0.1)."""
    p = Pickup(name, (0.1, 0.06, 0.1))
    if label == "beans":
        p.gcyl("beans", 0.05, 0.1, (0, 0, 0), segments=14, cap_top=False, cap_bottom=False)
        p.gcyl("cream", 0.0505, 0.035, (0, 0.005, 0), segments=14, cap_top=False, cap_bottom=False)
    else:
        p.lcyl(label, 0.05, 0.1, (0, 0, 0), cap_top=False, cap_bottom=False)
    for y in (-0.054, 0.054):
        p.gcyl("skin_steel", 0.0495, 0.012, (0, y, 0), segments=14)
    p.gcyl("skin_steel", 0.043, 0.002, (0, 0.06, 0), segments=14)
    p.write()


def bread():
    """A bagged loaf 0.3 long (along z), its bag's twisted end tied."""
    p = Pickup("bread", (0.14, 0.12, 0.3))
    p.box(p.m["labels"], (0.13, 0.27, 0.11), to_blender((0, -0.005, -0.01)), bevel=0.04, segments=3,
          uv=label_box("bread", 0, 1))
    p.gcyl("crust", 0.012, 0.02, (0, 0.0, 0.13), axis="z", segments=8)
    p.gbox("cream", (0.05, 0.03, 0.018), (0, 0.0, 0.145), bevel=0.008)
    p.write()


def pizza():
    """A frozen pizza's box, 0.3 square and 0.04 deep."""
    p = Pickup("pizza", (0.3, 0.04, 0.3))
    p.box(p.m["labels"], (0.3, 0.3, 0.036), (0, 0, 0), bevel=0.003, uv=top_label("pizza"))
    p.write()


def noodle_cup():
    """A noodle cup widening upward, sealed with foil, 0.12 high, as a Cylinder (0.11, 0.06, 0.11)."""
    p = Pickup("noodle_cup", (0.11, 0.06, 0.11))
    p.lcyl("noodles", 0.042, 0.11, (0, -0.005, 0), radius_top=0.053, cap_top=False)
    p.gcyl("foil", 0.055, 0.006, (0, 0.053, 0), segments=14)
    p.gbox("foil", (0.03, 0.004, 0.03), (0, 0.055, 0.06))
    p.write()


def chips():
    """A bag of paprika chips standing up: 0.28 high, 0.2 wide, puffed, crimped at both ends."""
    p = Pickup("chips", (0.08, 0.28, 0.2))
    p.gbox("chips", (0.07, 0.23, 0.19), (0, 0, 0), bevel=0.032, segments=3)
    p.gbox("chips_band", (0.066, 0.07, 0.192), (0, 0.03, 0), bevel=0.028, segments=3)
    for y in (-0.126, 0.126):
        p.gbox("chips", (0.012, 0.026, 0.2), (0, y, 0), bevel=0.003)
    p.write()


def milk():
    """A litre carton with its gable top and fin, 0.09 square, 0.2 high."""
    p = Pickup("milk", (0.09, 0.2, 0.09))
    p.gbox("carton", (0.088, 0.15, 0.088), (0, -0.025, 0), bevel=0.003)
    p.gbox("milk_blue", (0.0895, 0.06, 0.0895), (0, -0.04, 0), bevel=0.003)
    # The gable: a ridge along x, and its fin.
    gable = bmesh.new()
    pts = [(-0.044, 0.05, -0.044), (-0.044, 0.05, 0.044), (0.044, 0.05, 0.044), (0.044, 0.05, -0.044),
           (-0.044, 0.086, 0.0), (0.044, 0.086, 0.0)]
    v = [gable.verts.new(to_blender(q)) for q in pts]
    for face in ((v[0], v[1], v[2], v[3]), (v[0], v[4], v[1]), (v[3], v[2], v[5]), (v[0], v[3], v[5], v[4]),
                 (v[1], v[4], v[5], v[2])):
        gable.faces.new(face)
    bmesh.ops.recalc_face_normals(gable, faces=gable.faces)
    gable.normal_update()
    uv = gable.loops.layers.uv.verify()
    for f in gable.faces:
        for loop in f.loops:
            loop[uv].uv = p.project(f.normal, loop.vert.co)
    p.add(p.m["carton"], gable)
    p.gbox("carton", (0.088, 0.016, 0.004), (0, 0.093, 0))
    p.write()


def key(name, size, metal):
    """A flat door key lying along z in its collider box (x across, y thick, z long): the bow
    with its hole at -z, the blade with its bitting toward +z."""
    sx, sy, sz = size
    p = Pickup(name, size)
    bow_r = sx * 0.48
    bow_z = -sz / 2 + bow_r
    p.gcyl(metal, bow_r, sy * 0.55, (0, 0, bow_z), segments=14)
    p.gcyl("hole", bow_r * 0.32, sy * 0.6, (0, 0, bow_z - bow_r * 0.35), segments=10)
    blade_w = sx * 0.3
    z0, z1 = bow_z + bow_r * 0.8, sz / 2
    p.gbox(metal, (blade_w, sy * 0.35, z1 - z0), (-sx * 0.05, 0, (z0 + z1) / 2), bevel=sy * 0.08)
    # The bitting: teeth along one edge, and a shoulder by the bow.
    p.gbox(metal, (sx * 0.5, sy * 0.4, sz * 0.04), (0, 0, z0 + sz * 0.02))
    teeth = [(0.25, 0.14), (0.45, 0.22), (0.62, 0.1), (0.8, 0.18)]
    for t, depth in teeth:
        z = z0 + (z1 - z0) * t
        p.flat(metal, [(blade_w / 2 - sx * 0.05, z - sz * 0.05), (blade_w / 2 - sx * 0.05 + sx * depth * 1.2, z),
                       (blade_w / 2 - sx * 0.05, z + sz * 0.05)], -sy * 0.17, sy * 0.17)
    p.write()


def flashlight():
    """The store's hand flashlight lying along z, its head at +z: a rubber barrel
    with grip rings, the switch, a chrome head flaring to its lens (0.34 long)."""
    p = Pickup("flashlight")
    p.gcyl("rubber", 0.034, 0.22, (0, 0, 0), axis="z", segments=12)
    for z in (-0.08, -0.05, -0.02):
        p.gcyl("rubber", 0.037, 0.012, (0, 0, z), axis="z", segments=12)
    p.gcyl("skin_steel", 0.035, 0.015, (0, 0, -0.115), axis="z", segments=12)
    p.gbox("chips_band", (0.018, 0.012, 0.03), (0, 0.036, 0.04), bevel=0.004)
    p.gcyl("skin_steel", 0.036, 0.07, (0, 0, 0.145), axis="z", segments=14, radius_top=0.05)
    p.gcyl("lens", 0.046, 0.006, (0, 0, 0.181), axis="z", segments=14)
    p.write()


# ---------------------------------------------------------------- the basements


def rusty_key():
    """The side room's old key: a long shank along x, a ring bow at -x, a bit at +x, about
    0.3 long (the object is not scaled: its children sized the primitives)."""
    p = Pickup("rusty_key")
    p.gcyl("rusty_key", 0.012, 0.2, (0.01, 0, 0), axis="x", segments=8)
    # The ring: a torus of boxes round the bow.
    n, r = 10, 0.04
    for i in range(n):
        a = 2 * math.pi * (i + 0.5) / n
        length = 2 * r * math.sin(math.pi / n) + 0.006
        cx, cz = -0.12 + r * math.cos(a), r * math.sin(a)
        bm = bmesh.new()
        bmesh.ops.create_cube(bm, size=1.0)
        for v in bm.verts:
            v.co = Vector((v.co.x * 0.014, v.co.y * length, v.co.z * 0.02))
        # Tangent along the ring: turn the cube's y (game -z) to the tangent.
        turn = Matrix.Rotation(-a, 4, "Z")
        bmesh.ops.transform(bm, matrix=Matrix.Translation(Vector(to_blender((cx, 0, cz)))) @ turn, verts=bm.verts)
        bm.normal_update()
        uv = bm.loops.layers.uv.verify()
        for f in bm.faces:
            for loop in f.loops:
                loop[uv].uv = p.project(f.normal, loop.vert.co)
        p.add(p.m["rusty_key"], bm)
    p.gcyl("rusty_key", 0.02, 0.03, (-0.075, 0, 0), axis="x", segments=8)
    # The bit: a plate down the shank's end, with two wards cut in it.
    p.gbox("rusty_key", (0.05, 0.02, 0.055), (0.085, 0, 0.035), bevel=0.003)
    p.gbox("hole", (0.012, 0.022, 0.025), (0.08, 0, 0.05))
    p.gbox("hole", (0.012, 0.022, 0.02), (0.098, 0, 0.052))
    p.write()


def bottle():
    """An empty green bottle 0.26 high with a stained label, as a Cylinder (0.08, 0.13, 0.08)."""
    p = Pickup("bottle", (0.08, 0.13, 0.08))
    p.gcyl("glass", 0.038, 0.16, (0, -0.05, 0), segments=14, cap_top=False)
    p.gcyl("glass", 0.038, 0.05, (0, 0.055, 0), segments=14, radius_top=0.015, cap_top=False, cap_bottom=False)
    p.gcyl("glass", 0.015, 0.045, (0, 0.1025, 0), segments=10, cap_bottom=False, cap_top=False)
    p.gcyl("glass", 0.018, 0.01, (0, 0.125, 0), segments=10)
    p.gcyl("old_label", 0.0385, 0.065, (0, -0.055, 0), segments=14, cap_top=False, cap_bottom=False)
    p.write()


def tin_can():
    """An old opened tin 0.1 across, rusting through its label, as a Cylinder (0.1, 0.06, 0.1)."""
    p = Pickup("tin_can", (0.1, 0.06, 0.1))
    p.gcyl("rust", 0.05, 0.118, (0, 0, 0), segments=14, cap_top=False)
    p.gcyl("tin_inside", 0.047, 0.112, (0, 0.004, 0), segments=14, cap_top=False)
    p.gcyl("old_label", 0.0505, 0.06, (0, -0.01, 0), segments=14, cap_top=False, cap_bottom=False)
    for y in (-0.055, 0.057):
        p.gcyl("skin_steel", 0.0508, 0.006, (0, y, 0), segments=14, cap_top=False, cap_bottom=False)
    # The lid, cut round and bent up.
    p.flat("skin_steel", [(-0.04, -0.045), (0.04, -0.045), (0.042, -0.03), (-0.042, -0.03)], 0.06, 0.062)
    p.write()


def brick():
    """A worn brick, 0.22 x 0.1 x 0.11, its frog on top."""
    p = Pickup("brick", (0.22, 0.1, 0.11))
    p.gbox("brick", (0.218, 0.098, 0.108), (0, 0, 0), bevel=0.01, segments=2)
    p.gbox("mortar", (0.12, 0.004, 0.05), (0, 0.048, 0))
    p.gbox("mortar", (0.05, 0.03, 0.111), (0.08, -0.036, 0.0), bevel=0.01)
    p.write()


def pickaxe():
    """A pick lying flat: a wooden haft along x, its iron head across it at +x, 0.3 tip to tip."""
    p = Pickup("pickaxe", (0.5, 0.08, 0.12))
    p.gcyl("handle", 0.018, 0.47, (-0.015, 0, 0), axis="x", segments=8)
    p.gcyl("handle", 0.022, 0.05, (-0.225, 0, 0), axis="x", segments=8)
    p.flat("iron", [(0.205, -0.15), (0.232, -0.05), (0.236, 0.0), (0.232, 0.05), (0.215, 0.15), (0.2, 0.06),
                    (0.178, 0.025), (0.178, -0.025), (0.195, -0.06)], -0.02, 0.02)
    p.gbox("iron", (0.05, 0.048, 0.05), (0.2, 0, 0), bevel=0.006)
    p.write()


def lever():
    """The vault's broken lever: a steel bar 0.5 long along z, its red grip at +z, the
    snapped pivot block at -z."""
    p = Pickup("lever", (0.08, 0.08, 0.5))
    p.gcyl("steel", 0.022, 0.38, (0, 0, -0.01), axis="z", segments=8)
    p.gcyl("red", 0.036, 0.11, (0, 0, 0.19), axis="z", segments=10, bevel=0.008)
    p.gbox("iron", (0.07, 0.07, 0.06), (0, 0, -0.215), bevel=0.006)
    p.flat("iron", [(-0.035, -0.245), (-0.01, -0.262), (0.012, -0.248), (0.035, -0.258), (0.035, -0.245)],
           -0.035, 0.035)
    p.write()


def valve():
    """A valve's hand wheel lying flat, 0.3 across: rim, spokes and hub."""
    p = Pickup("valve", (0.3, 0.06, 0.3))
    n, r = 14, 0.135
    for i in range(n):
        a = 2 * math.pi * (i + 0.5) / n
        length = 2 * r * math.sin(math.pi / n) + 0.008
        # Each rim piece laid along its chord.
        p.flat("blue", rim_piece(r, a, length), -0.012, 0.012)
    p.gbox("blue", (0.27, 0.016, 0.02), (0, 0, 0))
    p.gbox("blue", (0.02, 0.016, 0.27), (0, 0, 0))
    p.gcyl("iron", 0.03, 0.05, (0, 0, 0), segments=10)
    p.write()


def rim_piece(r, a, length, width=0.024):
    """The outline (x, z) of a rim segment of a wheel of radius r at angle a."""
    cx, cz = r * math.cos(a), r * math.sin(a)
    tx, tz = -math.sin(a), math.cos(a)
    nx, nz = math.cos(a), math.sin(a)
    h, w = length / 2, width / 2
    return [(cx - tx * h - nx * w, cz - tz * h - nz * w), (cx + tx * h - nx * w, cz + tz * h - nz * w),
            (cx + tx * h + nx * w, cz + tz * h + nz * w), (cx - tx * h + nx * w, cz - tz * h + nz * w)]


def code_note():
    """The code note: a sheet 0.21 x 0.3 with lines in ink, as a Box (0.21, 0.01, 0.3)."""
    p = Pickup("code_note", (0.21, 0.01, 0.3))
    p.gbox("paper", (0.21, 0.003, 0.3), (0, -0.002, 0))
    # Four digits written large, and a line under them.
    for i in range(4):
        x = -0.07 + i * 0.047
        p.gbox("ink", (0.006, 0.001, 0.05), (x + 0.008, 0.0, 0.06))
        p.gbox("ink", (0.022, 0.001, 0.005), (x, 0.0, 0.085 - 0.022 * (i % 2)))
    p.gbox("ink", (0.17, 0.001, 0.004), (0, 0.0, 0.02))
    for k in range(4):
        p.gbox("ink", (0.15 - 0.03 * (k % 2), 0.001, 0.003), (-0.01, 0.0, -0.03 - 0.035 * k))
    p.write()


if __name__ == "__main__":
    can("can_tomatoes", "tomatoes")
    can("can_beans", "beans")
    bread()
    pizza()
    noodle_cup()
    chips()
    milk()
    key("staff_key", (0.06, 0.02, 0.14), "brass_key")
    flashlight()
    key("lab_key", (0.07, 0.03, 0.16), "brass_key")
    key("storage_key", (0.07, 0.03, 0.16), "steel_key")
    key("vault_key", (0.09, 0.04, 0.2), "brass_key")
    rusty_key()
    bottle()
    tin_can()
    brick()
    pickaxe()
    lever()
    valve()
    code_note()
    print("models written to", os.path.normpath(OUT))
