"""Builds the basement's creature in Blender, by code: its body, its
armature and weights, and its clips, exported together to
content/models/creature.glb.

    blender -b --factory-startup --python tools/models/build_creature.py

A gaunt figure 2.25 m tall, stooped, with long arms whose fingers reach its
knees, a narrow skull with deep dark sockets, pale eyes and a wide mouth
whose jaw drops. Its skin is pale so that a flashlight picks it out of the
dark. It stands on its origin (z = 0) facing -Y like the props, so in the
game it faces its object's forward.

Every vertex is weighted by hand to the bones of the piece it belongs to
(at most four), from its distance to each bone: the pieces are not closed
together, which automatic weights need.

The clips are keyed by code from functions of time. The feet of the walk
and the run are placed by a two-bone solve along a stance that moves back at
the clip's ground speed, so a clip played at agent_speed / ground_speed
keeps its planted foot still. Each clip's ground speed and the times of its
foot contacts ("Footstep" events) go into the glTF animation's extras, where
the engine reads them.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import bmesh  # noqa: E402
import bpy  # noqa: E402
from mathutils import Euler, Matrix, Quaternion, Vector  # noqa: E402

import blender_kit as kit  # noqa: E402
import glb_textures  # noqa: E402

OUT = os.path.join(glb_textures.CONTENT, "models", "creature.glb")
FPS = 30

# ------------------------------------------------------------------ skeleton
# name: (parent, head, tail). Left is +X (the figure faces -Y).
HIP_Z = 1.12
BONES = {
    "root": (None, (0, 0, 0), (0, 0, 0.2)),
    "hips": ("root", (0, 0.02, 1.04), (0, 0.02, 1.16)),
    "spine1": ("hips", (0, 0.02, 1.16), (0, 0.03, 1.32)),
    "spine2": ("spine1", (0, 0.03, 1.32), (0, 0.02, 1.48)),
    "chest": ("spine2", (0, 0.02, 1.48), (0, -0.01, 1.72)),
    "neck": ("chest", (0, -0.01, 1.72), (0, -0.07, 1.88)),
    "head": ("neck", (0, -0.07, 1.88), (0, -0.08, 2.16)),
    "jaw": ("head", (0, -0.06, 1.95), (0, -0.17, 1.87)),
}
for side, sx in (("L", 1), ("R", -1)):
    BONES.update({
        "shoulder." + side: ("chest", (sx * 0.03, 0.0, 1.70), (sx * 0.21, 0.01, 1.72)),
        "upperarm." + side: ("shoulder." + side, (sx * 0.21, 0.01, 1.72), (sx * 0.25, 0.02, 1.26)),
        "forearm." + side: ("upperarm." + side, (sx * 0.25, 0.02, 1.26), (sx * 0.27, -0.0, 0.84)),
        "hand." + side: ("forearm." + side, (sx * 0.27, -0.0, 0.84), (sx * 0.275, -0.01, 0.72)),
        "fingers." + side: ("hand." + side, (sx * 0.275, -0.01, 0.72), (sx * 0.28, -0.02, 0.54)),
        # Straight down, so that the legs swing square to the way it walks.
        "thigh." + side: ("hips", (sx * 0.105, 0.02, HIP_Z), (sx * 0.105, 0.02, 0.60)),
        "shin." + side: ("thigh." + side, (sx * 0.105, 0.02, 0.60), (sx * 0.105, 0.02, 0.09)),
        "foot." + side: ("shin." + side, (sx * 0.105, 0.02, 0.09), (sx * 0.105, -0.15, 0.03)),
        "toe." + side: ("foot." + side, (sx * 0.105, -0.15, 0.03), (sx * 0.105, -0.25, 0.02)),
    })
THIGH = 0.52
SHIN = 0.51
ANKLE_Z = 0.09


def armature():
    arm = bpy.data.armatures.new("CreatureRig")
    rig = bpy.data.objects.new("CreatureRig", arm)
    bpy.context.scene.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    for name, (parent, head, tail) in BONES.items():
        b = arm.edit_bones.new(name)
        b.head, b.tail, b.roll = head, tail, 0
        if parent:
            b.parent = arm.edit_bones[parent]
            b.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in rig.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return rig


# ---------------------------------------------------------------------- body
class Body:
    """One bmesh per material; each vertex keeps the bones it may follow."""

    def __init__(self):
        self.parts = {}

    def part(self, mat):
        if mat.name not in self.parts:
            bm = bmesh.new()
            self.parts[mat.name] = (bm, mat, {})
        return self.parts[mat.name]

    def tube(self, mat, rings, bones, segments=12, cap=(True, True), lumps=None):
        """rings: (centre, radius across x, radius across y) along a line; each
        ring lies square to the line. lumps(ring, angle) scales a radius."""
        bm, _, influence = self.part(mat)
        verts = []
        n = len(rings)
        for i, (c, rx, ry) in enumerate(rings):
            c = Vector(c)
            a = Vector(rings[max(i - 1, 0)][0])
            b = Vector(rings[min(i + 1, n - 1)][0])
            axis = (b - a).normalized()
            ref = Vector((0, -1, 0)) if abs(axis.y) < 0.9 else Vector((0, 0, 1))
            u = axis.cross(ref).normalized()
            v = u.cross(axis).normalized()
            # u runs across x for upright pieces: keep its sign steady.
            if u.x < 0:
                u, v = -u, -v
            ring = []
            for k in range(segments):
                t = 2 * math.pi * k / segments
                s = lumps(i, t) if lumps else 1.0
                p = c + u * (math.cos(t) * rx * s) + v * (math.sin(t) * ry * s)
                vert = bm.verts.new(p)
                influence[vert] = bones
                ring.append(vert)
            verts.append(ring)
        for i in range(n - 1):
            for k in range(segments):
                k2 = (k + 1) % segments
                bm.faces.new((verts[i][k], verts[i][k2], verts[i + 1][k2], verts[i + 1][k]))
        for end, flip in ((0, True), (n - 1, False)):
            if not cap[0 if end == 0 else 1]:
                continue
            c = sum((v.co for v in verts[end]), Vector()) / segments
            tip = Vector(rings[end][0]) + (c - Vector(rings[end][0]))
            centre = bm.verts.new(tip)
            influence[centre] = bones
            for k in range(segments):
                k2 = (k + 1) % segments
                f = (verts[end][k], verts[end][k2], centre)
                bm.faces.new(f[::-1] if flip else f)

    def blob(self, mat, centre, radii, bones, segments=16, rings=10, shape=None):
        """A deformed sphere; shape(x, y, z on the unit sphere) -> offset vector."""
        bm, _, influence = self.part(mat)
        made = bmesh.ops.create_uvsphere(bm, u_segments=segments, v_segments=rings, radius=1.0)
        for v in made["verts"]:
            p = v.co.copy()
            q = Vector((p.x * radii[0], p.y * radii[1], p.z * radii[2]))
            if shape:
                q += shape(p)
            v.co = Vector(centre) + q
            influence[v] = bones


def segment_distance(p, a, b):
    ab = b - a
    t = max(0.0, min(1.0, (p - a).dot(ab) / max(ab.length_squared, 1e-9)))
    return (p - (a + ab * t)).length


def build_body():
    skin = kit.material("plain/creature_skin", (0.66, 0.62, 0.56, 1), roughness=0.58)
    dark = kit.material("plain/creature_dark", (0.05, 0.02, 0.018, 1), roughness=0.8)
    wet = kit.material("plain/creature_mouth", (0.22, 0.04, 0.035, 1), roughness=0.25)
    teeth = kit.material("plain/creature_teeth", (0.72, 0.68, 0.52, 1), roughness=0.35)
    eye = kit.material("plain/creature_eye", (1.0, 0.9, 0.7, 1), roughness=0.2, emission=(1.0, 0.82, 0.5))
    body = Body()

    # Torso: a narrow, deep-chested trunk, the ribs standing out in ridges.
    torso = []
    profile = [(1.02, 0.15, 0.10, 0.03), (1.12, 0.16, 0.11, 0.025), (1.24, 0.12, 0.085, 0.03),
               (1.34, 0.115, 0.08, 0.03), (1.44, 0.14, 0.095, 0.025), (1.52, 0.16, 0.11, 0.02),
               (1.60, 0.175, 0.115, 0.012), (1.68, 0.18, 0.105, 0.0), (1.74, 0.12, 0.08, -0.02),
               (1.78, 0.06, 0.055, -0.03)]
    for z, rx, ry, y in profile:
        torso.append(((0, y, z), rx, ry))

    def ribs(i, t):
        # Ridges across the chest and a sunken belly.
        z = profile[i][0]
        ridge = 1.0
        if 1.42 < z < 1.66:
            ridge += 0.06 * (1 if i % 2 else -0.3)
        if 1.2 < z < 1.4 and math.sin(t) < 0:
            ridge -= 0.08
        return ridge

    body.tube(skin, torso, ["hips", "spine1", "spine2", "chest", "neck"], segments=16, lumps=ribs)
    # The spine's knuckles down the back.
    for k in range(9):
        z = 1.22 + k * 0.055
        body.blob(skin, (0, 0.105 + 0.01 * math.sin(k), z), (0.02, 0.018, 0.022), ["spine1", "spine2", "chest"],
                  segments=6, rings=4)
    # Neck: thin and long, thrust forward.
    body.tube(skin, [((0, -0.02, 1.72), 0.05, 0.05), ((0, -0.05, 1.82), 0.038, 0.04),
                     ((0, -0.07, 1.92), 0.04, 0.045)], ["chest", "neck", "head"], segments=10, cap=(False, False))

    # Head: a long narrow skull, the brow over deep sockets, a jutting jaw.
    def skull(p):
        off = Vector()
        if p.y < -0.3 and p.z > -0.1:  # brow ridge
            off.y -= 0.012
        if p.z < -0.2:  # narrower lower face
            off.x -= p.x * 0.03
        return off

    body.blob(skin, (0, -0.085, 2.03), (0.095, 0.12, 0.15), ["head"], segments=18, rings=12, shape=skull)
    # The jaw: long, under the skull's front, dropping open in the catch.
    body.blob(skin, (0, -0.13, 1.905), (0.075, 0.085, 0.045), ["jaw"], segments=14, rings=8)
    # Inside of the mouth, seen when the jaw drops.
    body.blob(wet, (0, -0.15, 1.935), (0.06, 0.07, 0.035), ["head", "jaw"], segments=12, rings=6)
    for side, sx in (("L", 1), ("R", -1)):
        # Deep sockets, and a pale eye far back in each.
        body.blob(dark, (sx * 0.042, -0.19, 2.045), (0.03, 0.02, 0.024), ["head"], segments=10, rings=6)
        body.blob(eye, (sx * 0.042, -0.205, 2.043), (0.011, 0.008, 0.011), ["head"], segments=8, rings=5)
        # Cheekbones pulled tight.
        body.blob(skin, (sx * 0.07, -0.16, 1.99), (0.025, 0.03, 0.02), ["head"], segments=8, rings=5)
    # Teeth: a long uneven row above and below.
    for k in range(9):
        x = (k - 4) * 0.012
        y = -0.2 + 0.004 * abs(k - 4) ** 1.5
        length = 0.018 + 0.008 * ((k * 7) % 3)
        body.tube(teeth, [((x, y, 1.952), 0.005, 0.004), ((x, y, 1.952 - length), 0.001, 0.001)], ["head"],
                  segments=5)
        body.tube(teeth, [((x, y + 0.005, 1.925), 0.004, 0.0035), ((x, y + 0.005, 1.925 + length * 0.8), 0.001,
                                                                     0.001)], ["jaw"], segments=5)
    # Ears: small, flat to the skull.
    for sx in (1, -1):
        body.blob(skin, (sx * 0.093, -0.06, 2.03), (0.012, 0.025, 0.035), ["head"], segments=8, rings=5)

    for side, sx in (("L", 1), ("R", -1)):
        sh, ua, fa, hd, fg = ("shoulder." + side, "upperarm." + side, "forearm." + side, "hand." + side,
                              "fingers." + side)
        # Shoulder knob and a long bony arm, the elbow a knot.
        body.blob(skin, (sx * 0.2, 0.01, 1.72), (0.055, 0.05, 0.05), ["chest", sh, ua], segments=10, rings=6)
        body.tube(skin, [((sx * 0.13, 0.0, 1.74), 0.045, 0.04), ((sx * 0.21, 0.01, 1.72), 0.05, 0.045),
                         ((sx * 0.23, 0.015, 1.5), 0.04, 0.038), ((sx * 0.25, 0.02, 1.28), 0.03, 0.03),
                         ((sx * 0.26, 0.01, 1.05), 0.032, 0.03), ((sx * 0.27, 0.0, 0.86), 0.022, 0.02)],
                  ["chest", sh, ua, fa, hd], segments=10)
        body.blob(skin, (sx * 0.252, 0.035, 1.26), (0.03, 0.03, 0.035), [ua, fa], segments=8, rings=5)
        # Hand: a narrow palm and four long fingers.
        body.blob(skin, (sx * 0.275, -0.005, 0.78), (0.018, 0.04, 0.065), [fa, hd, fg], segments=10, rings=6)
        for f in range(4):
            y = -0.035 + f * 0.022
            x0 = sx * (0.278 + 0.002 * f)
            spread = (f - 1.5) * 0.012
            body.tube(skin, [((x0, y, 0.72), 0.009, 0.009), ((x0 + sx * 0.004, y + spread, 0.64), 0.007, 0.007),
                             ((x0 + sx * 0.008, y + spread * 1.6, 0.56 + 0.02 * abs(f - 1.5)), 0.004, 0.004)],
                      [hd, fg], segments=6)
        # Thumb.
        body.tube(skin, [((sx * 0.265, -0.04, 0.77), 0.008, 0.008), ((sx * 0.255, -0.07, 0.70), 0.005, 0.005)],
                  [hd, fg], segments=6)

        th, sn, ft, to = "thigh." + side, "shin." + side, "foot." + side, "toe." + side
        # Legs: thin thighs, a bony knee, shins like sticks.
        body.tube(skin, [((sx * 0.095, 0.02, 1.14), 0.075, 0.075), ((sx * 0.105, 0.02, 0.95), 0.06, 0.06),
                         ((sx * 0.11, 0.02, 0.62), 0.045, 0.045), ((sx * 0.11, 0.025, 0.4), 0.04, 0.042),
                         ((sx * 0.11, 0.025, 0.15), 0.028, 0.03), ((sx * 0.11, 0.02, 0.08), 0.03, 0.032)],
                  ["hips", th, sn, ft], segments=10)
        body.blob(skin, (sx * 0.11, -0.02, 0.60), (0.04, 0.035, 0.045), [th, sn], segments=8, rings=5)
        # Long feet with clawed toes.
        body.tube(skin, [((sx * 0.11, 0.05, 0.05), 0.035, 0.035), ((sx * 0.11, -0.05, 0.035), 0.045, 0.025),
                         ((sx * 0.11, -0.16, 0.025), 0.045, 0.018)], [sn, ft, to], segments=8)
        for t in range(4):
            x = sx * (0.11 + (t - 1.5) * 0.022)
            body.tube(skin, [((x, -0.16, 0.022), 0.009, 0.008), ((x, -0.23 - 0.01 * (t == 1), 0.012), 0.006, 0.005),
                             ((x, -0.27, 0.003), 0.002, 0.002)], [ft, to], segments=6)
    return body


def finish_body(body, rig):
    """One object per material, parented to the rig with its weights."""
    heads = {n: Vector(h) for n, (_, h, _) in BONES.items()}
    tails = {n: Vector(t) for n, (_, _, t) in BONES.items()}
    objects = []
    for name, (bm, mat, influence) in body.parts.items():
        bm.verts.index_update()
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        weights = []
        for v in bm.verts:
            bones = influence.get(v, ["head"])
            scored = []
            for b in bones:
                d = segment_distance(v.co, heads[b], tails[b])
                scored.append((1.0 / (d ** 4 + 1e-7), b))
            scored.sort(reverse=True)
            scored = scored[:4]
            total = sum(s for s, _ in scored)
            weights.append([(b, s / total) for s, b in scored if s / total > 0.01])
        mesh = bpy.data.meshes.new("Creature_" + name.replace("/", "_"))
        bm.to_mesh(mesh)
        bm.free()
        mesh.materials.append(mat)
        for poly in mesh.polygons:
            poly.use_smooth = True
        obj = bpy.data.objects.new(mesh.name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        for b in BONES:
            obj.vertex_groups.new(name=b)
        for i, ws in enumerate(weights):
            total = sum(w for _, w in ws)
            for b, w in ws:
                obj.vertex_groups[b].add([i], w / total, "REPLACE")
        obj.parent = rig
        mod = obj.modifiers.new("Armature", "ARMATURE")
        mod.object = rig
        objects.append(obj)
    return objects


# --------------------------------------------------------------------- poses
def q(x=0.0, y=0.0, z=0.0):
    """A bone's rotation in its own axes, degrees. For a bone hanging down, -x
    swings it forward; for one pointing up, +x leans it forward, y twists it
    about itself and z tilts it to the side."""
    return Euler((math.radians(x), math.radians(y), math.radians(z)), "XYZ").to_quaternion()


def leg_solve(hip, ankle):
    """Forward angles (from straight down, toward -Y) of thigh and shin that put
    the ankle at ankle; both points are (forward, up)."""
    df, dz = ankle[0] - hip[0], hip[1] - ankle[1]
    d = min(math.hypot(df, dz), (THIGH + SHIN) * 0.9995)
    alpha = math.atan2(df, dz)
    beta = math.acos(max(-1.0, min(1.0, (THIGH ** 2 + d ** 2 - SHIN ** 2) / (2 * THIGH * d))))
    thigh = alpha + beta  # the knee ahead of the line
    knee = (hip[0] + THIGH * math.sin(thigh), hip[1] - THIGH * math.cos(thigh))
    shin = math.atan2(ankle[0] - knee[0], knee[1] - ankle[1])
    return thigh, shin


def cycle_foot(phase, duty, stance_length, lift):
    """Where a foot is in a gait cycle (forward of the hips, height of the
    ankle above its rest), and its pitch; phase 0 is heel strike."""
    if phase < duty:
        s = phase / duty
        return stance_length * (0.5 - s), 0.0, -8 * s if s > 0.7 else 0.0
    s = (phase - duty) / (1 - duty)
    forward = -stance_length * 0.5 + stance_length * (0.5 - 0.5 * math.cos(math.pi * s))
    return forward, lift * math.sin(math.pi * s) ** 0.8, 20 * math.sin(math.pi * s) - 10 * s


class Clip:
    def __init__(self, name, seconds, loop=True, ground_speed=0.0):
        self.name = name
        self.frames = int(round(seconds * FPS))
        self.loop = loop
        self.ground_speed = ground_speed
        self.events = []


def pose(rig, frame, rotations, hips_offset=(0, 0, 0)):
    """Keys every bone's rotation, and the hips moved by (aside, up, forward)."""
    for pb in rig.pose.bones:
        pb.rotation_quaternion = rotations.get(pb.name, Quaternion())
        pb.location = (0, 0, 0)
        pb.keyframe_insert("rotation_quaternion", frame=frame)
    hips = rig.pose.bones["hips"]
    # hips_offset is (aside, up, forward); the hips bone points up, so its own
    # y is world up and its z the way the figure faces (-Y).
    hips.location = hips_offset
    hips.keyframe_insert("location", frame=frame)


def gait_pose(phase, duty, stance, lift, drop, lean, arm_swing, bob, speed_bias):
    """The legs placed by the solve, the rest swinging with them."""
    r = {}
    hip_z = HIP_Z - drop - bob * (0.5 + 0.5 * math.cos(4 * math.pi * phase))
    for side, off, sx in (("L", 0.0, 1), ("R", 0.5, -1)):
        p = (phase + off) % 1.0
        forward, up, pitch = cycle_foot(p, duty, stance, lift)
        thigh, shin = leg_solve((0.0, hip_z), (forward, ANKLE_Z + up))
        r["thigh." + side] = q(-math.degrees(thigh))
        r["shin." + side] = q(-math.degrees(shin - thigh))
        # The foot kept at the pitch asked for in the world, against the shin's swing.
        r["foot." + side] = q(pitch - math.degrees(shin))
        swing = -math.cos(2 * math.pi * (p - duty * 0.5))
        # Arms swing against the legs; the forearm hangs bent.
        r["upperarm." + side] = q(arm_swing * swing - 6 * speed_bias, 0, -sx * 6)
        r["forearm." + side] = q(-18 - 20 * speed_bias - 8 * max(0, -swing), 0, 0)
        r["fingers." + side] = q(-10 - 15 * speed_bias)
    twist = 6 * math.sin(2 * math.pi * phase)
    r["spine1"] = q(lean * 0.3, twist * 0.5)
    r["spine2"] = q(lean * 0.3, twist * 0.5)
    r["chest"] = q(lean * 0.4, -twist * 1.2)
    # The head held level, looking ahead, against the lean.
    r["neck"] = q(-lean * 0.3 + 6, -twist * 0.3)
    r["head"] = q(-lean * 0.5 - 4, 0, 3 * math.sin(2 * math.pi * phase))
    return r, (0, hip_z - HIP_Z, 0)


def gait(rig, clip, duty, lift, drop, lean, arm_swing, bob, speed_bias, extra=None):
    cycle = clip.frames / FPS
    stance = clip.ground_speed * duty * cycle
    for f in range(clip.frames + 1):
        phase = (f / clip.frames) % 1.0
        r, hips = gait_pose(phase, duty, stance, lift, drop, lean, arm_swing, bob, speed_bias)
        if extra:
            extra(f / FPS, r)
        pose(rig, f, r, hips)
    # Heel strikes: the left foot at 0, the right half a cycle on.
    clip.events = [{"time": 0.0, "method": "Footstep"}, {"time": round(cycle * 0.5, 4), "method": "Footstep"}]
    return stance


def smooth(x):
    x = max(0.0, min(1.0, x))
    return x * x * (3 - 2 * x)


def pulse(t, start, rise, hold, fall):
    return smooth((t - start) / rise) * (1 - smooth((t - start - rise - hold) / fall))


def idle_pose(t, period):
    breath = math.sin(2 * math.pi * t / period)
    twitch = pulse(t, 1.9, 0.06, 0.12, 0.35)
    r = {
        "spine1": q(6), "spine2": q(8 + 1.5 * breath), "chest": q(10 + 2.5 * breath),
        "neck": q(6 - 2 * breath, 0, 0), "head": q(-4 + 1.5 * breath, 25 * twitch, 28 * twitch),
        "jaw": q(-4 - 3 * (0.5 + 0.5 * breath) - 10 * twitch),
    }
    for side, sx in (("L", 1), ("R", -1)):
        r["shoulder." + side] = q(0, 0, sx * 3 * breath)
        r["upperarm." + side] = q(-4 - 2 * breath, 0, -sx * 5)
        r["forearm." + side] = q(-14)
        r["hand." + side] = q(-6)
        r["fingers." + side] = q(-20 - 35 * twitch * (1 if side == "R" else 0.4))
        r["thigh." + side] = q(-14)
        r["shin." + side] = q(26)
        r["foot." + side] = q(-12)
    return r, (0, -0.03 - 0.006 * breath, 0)


def build_clips(rig):
    clips = []
    rig.animation_data_create()

    def action(clip):
        a = bpy.data.actions.new(clip.name)
        rig.animation_data.action = a
        bpy.context.scene.frame_start, bpy.context.scene.frame_end = 0, clip.frames
        return a

    def keep(clip, a):
        track = rig.animation_data.nla_tracks.new()
        track.name = clip.name
        track.strips.new(clip.name, 0, a)
        rig.animation_data.action = None
        clips.append(clip)

    # Idle: slow deep breaths, the jaw working, and one sudden twitch of the head.
    c = Clip("Idle", 3.0)
    a = action(c)
    for f in range(c.frames + 1):
        r, hips = idle_pose(f / FPS, 3.0)
        pose(rig, f, r, hips)
    keep(c, a)

    # Walk: a long, stooped, stiff-kneed stride.
    c = Clip("Walk", 1.0, ground_speed=2.0)
    a = action(c)
    gait(rig, c, duty=0.55, lift=0.12, drop=0.19, lean=22, arm_swing=18, bob=0.03, speed_bias=0.0)
    keep(c, a)

    # Run: bent low, arms thrown forward, a short flight between strides.
    c = Clip("Run", 0.72, ground_speed=4.0)
    a = action(c)

    def reach(t, r):
        for side in ("L", "R"):
            r["upperarm." + side] = r["upperarm." + side] @ q(-30)

    gait(rig, c, duty=0.36, lift=0.2, drop=0.17, lean=38, arm_swing=34, bob=0.05, speed_bias=1.0, extra=reach)
    keep(c, a)

    # Search: stands and turns head and torso from side to side, sniffing.
    c = Clip("Search", 4.0)
    a = action(c)
    for f in range(c.frames + 1):
        t = f / FPS
        r, hips = idle_pose(t * 0.0, 3.0)
        look = math.sin(2 * math.pi * t / 4.0)
        jerk = math.sin(2 * math.pi * t / 4.0 * 3) * 0.25
        r["spine2"] = q(10, 12 * look)
        r["chest"] = q(12, 16 * look)
        r["neck"] = q(10 + 6 * pulse(t % 2.0, 0.6, 0.2, 0.3, 0.4), 22 * look)
        r["head"] = q(-6, 30 * look + 10 * jerk, 8 * look)
        pose(rig, f, r, hips)
    keep(c, a)

    # Door: one reach forward with the right arm and a shove, walking on.
    c = Clip("Door", 1.0, loop=False, ground_speed=2.0)
    a = action(c)

    def shove(t, r):
        k = pulse(t, 0.1, 0.3, 0.25, 0.4)
        r["upperarm.R"] = q(-85 * k + 10 * (1 - k), 0, 6 * k + 6)
        r["forearm.R"] = q(-20 * (1 - k) - 8 * k)
        r["hand.R"] = q(30 * k)
        r["fingers.R"] = q(-10 + 20 * k)
        r["chest"] = r["chest"] @ q(6 * k, -14 * k)

    gait(rig, c, duty=0.55, lift=0.12, drop=0.19, lean=22, arm_swing=18, bob=0.03, speed_bias=0.0, extra=shove)
    c.events = []  # The door's clip is not looped: the walk's steps take over.
    keep(c, a)

    # Catch: the lunge. It drops and throws itself at the camera, the arms
    # coming up on either side, the head thrust forward and up with the jaw
    # hanging open, then holds there shaking.
    c = Clip("Catch", 2.5, loop=False)
    a = action(c)
    for f in range(c.frames + 1):
        t = f / FPS
        k = smooth(t / 0.35)
        shake = math.sin(t * 53) * 0.6 + math.sin(t * 31) * 0.4
        hold = smooth((t - 0.35) / 0.3)
        r = {
            "spine1": q(CATCH_LEAN[0] * k), "spine2": q(CATCH_LEAN[1] * k),
            "chest": q(CATCH_LEAN[2] * k + 2 * shake * hold),
            "neck": q(CATCH_LEAN[3] * k, 2 * shake * hold),
            "head": q(CATCH_LEAN[4] * k + 3 * shake * hold, 4 * shake * hold, 6 * k),
            "jaw": q(-4 - 34 * smooth((t - 0.15) / 0.3)),
        }
        for side, sx in (("L", 1), ("R", -1)):
            r["shoulder." + side] = q(0, 0, sx * 10 * k)
            r["upperarm." + side] = q(-100 * k, 0, -sx * 35 * k)
            r["forearm." + side] = q(-30 * k)
            r["hand." + side] = q(20 * k)
            r["fingers." + side] = q(-30 * k + 8 * shake * hold)
            r["thigh." + side] = q(-30 * k if side == "L" else 8 * k)
            r["shin." + side] = q(30 * k if side == "L" else 14 * k)
            r["foot." + side] = q(0 if side == "L" else -22 * k)
        pose(rig, f, r, (0, -0.1 * k, CATCH_REACH * k))
    keep(c, a)
    return clips


# The lunge: forward lean of spine1, spine2, chest, then neck and head (which
# lift the face back up to look ahead), and how far the hips come forward.
CATCH_LEAN = (6, 7, 10, -2, -16)
CATCH_REACH = 0.6
# Where the catch camera is (the creature's CatchCamera in the basement, in
# this script's axes), and where the lunge must bring the face before it.
CATCH_CAMERA = Vector((0, -1.5, 1.8))


def check_catch(rig):
    """The face at the end of the lunge: before the catch camera, at its height."""
    rig.animation_data.action = bpy.data.actions["Catch"]
    bpy.context.scene.frame_set(int(0.8 * FPS))
    head = rig.pose.bones["head"]
    rest = rig.data.bones["head"].matrix_local
    face = rig.matrix_world @ head.matrix @ rest.inverted() @ Vector((0, -0.2, 2.03))
    rig.animation_data.action = None
    return face


def check_feet(rig, clip_name, frames, speed):
    """The largest drift of a planted foot over the ground, once the body's
    own travel is added: what a player would see slide."""
    rig.animation_data.action = bpy.data.actions[clip_name]
    worst = 0.0
    for side in ("L", "R"):
        planted = None
        for f in range(frames + 1):
            bpy.context.scene.frame_set(f)
            ankle = rig.matrix_world @ rig.pose.bones["foot." + side].head
            world = Vector((ankle.x, ankle.y - speed * f / FPS, ankle.z))
            if ankle.z < ANKLE_Z + 0.002:
                if planted is None:
                    planted = world
                worst = max(worst, (world - planted).length)
            else:
                planted = None
    rig.animation_data.action = None
    return worst


def export(clips):
    kwargs = dict(filepath=OUT, export_format="GLB", export_apply=False, export_texcoords=False,
                  export_normals=True, export_tangents=False, export_materials="EXPORT", export_colors=False,
                  export_cameras=False, export_lights=False, export_yup=True, export_skins=True,
                  export_all_influences=False, export_animations=True, export_nla_strips=True,
                  export_force_sampling=True, export_frame_step=1, export_morph=False,
                  export_def_bones=False, export_current_frame=False)
    try:
        bpy.ops.export_scene.gltf(**kwargs, export_image_format="NONE")
    except TypeError:
        bpy.ops.export_scene.gltf(**kwargs)
    # The engine's extras: each clip's ground speed, whether it loops, and its events.
    doc, rest = glb_textures.read_glb(OUT)
    by_name = {c.name: c for c in clips}
    names = []
    for anim in doc.get("animations", []):
        c = by_name.get(anim["name"])
        assert c, "unexpected animation " + anim["name"]
        anim["extras"] = {"ground_speed": c.ground_speed, "loop": c.loop, "events": c.events}
        names.append(c.name)
    assert sorted(names) == sorted(by_name), "clips exported: %s" % names
    glb_textures.write_glb(OUT, doc, rest)


def main():
    kit.reset()
    bpy.context.scene.render.fps = FPS
    rig = armature()
    objects = finish_body(build_body(), rig)
    clips = build_clips(rig)
    for name, speed in (("Walk", 2.0), ("Run", 4.0)):
        frames = next(c.frames for c in clips if c.name == name)
        print("%s: planted foot drifts %.4f m at %.1f m/s" % (name, check_feet(rig, name, frames, speed), speed))
    face = check_catch(rig)
    print("catch: the face at (%.2f, %.2f, %.2f), %.2f m before the camera" %
          (face.x, face.y, face.z, (CATCH_CAMERA - face).length))
    tris = sum(sum(len(p.vertices) - 2 for p in o.data.polygons) for o in objects)
    print("creature: %d bones, %d triangles, %d clips" % (len(BONES), tris, len(clips)))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    export(clips)
    print("wrote " + OUT)


main()
