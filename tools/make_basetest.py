#!/usr/bin/env python3
"""Writes the main basement "BASETEST" (standard library only).

Out: content/scenes/BASETEST.scene.json, its animation clips and controllers in
content/animations/, and the dial faces' digit pictures in content/textures/dials/.
The level is built from primitives in plan coordinates (x right, z forward, y up):

  ground floor (y 0, ceiling 3): the crashed elevator (x 12..16, z 0.5..5) opens
  on a corridor loop round a solid middle block (outer x 5..23, z 5..17); off
  it the bathroom and the library (west), the lab behind "LabDoor" and the
  vault room (north), the room under the storage and the stairs (east).
  Upstairs (floor 3.25): the landing with the office desk and, behind
  "StorageDoor", the storage room with its locker. Through the vault door: the
  vault with the lever and valve holders, the inner gates, the rock's tunnel,
  the bookshelf and the ladder room.

Run again after changing the layout and commit what it writes.
"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

H = 3.0  # ground floor wall height
UP = 3.25  # upper floor level
UPH = 2.75  # upper wall height
T = 0.2  # wall thickness

WALL = "#5a5750"
WALL_UP = "#54585a"
FLOOR = "#4a4843"

# The tiling sets of content/textures/pbr (tools/textures/make_pbr.py) the
# walls, floors and ceilings are drawn with, one repeat every two metres
# (the tiles' every metre); the colours above tint them.
CONCRETE = "textures/pbr/basement_concrete_color.png"
PLASTER = "textures/pbr/basement_plaster_color.png"
TILES = "textures/pbr/basement_tiles_color.png"
RUST = "textures/pbr/rusted_metal_color.png"
DIRT = "textures/pbr/basement_dirt_color.png"
PLANKS = "textures/pbr/wood_color.png"
STEEL = "textures/pbr/brushed_steel_color.png"
PAINT = "textures/pbr/painted_metal_color.png"
REPEAT = {TILES: 1.0}


def comp(cls, **fields):
    d = {"class": cls}
    d.update(fields)
    return d


def obj(name, pos=None, euler=None, scale=None, tag=None, layer=None, active=None, components=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    tr = {}
    if pos is not None:
        tr["position"] = [round(v, 3) for v in pos]
    if euler is not None:
        tr["euler"] = [round(v, 3) for v in euler]
    if scale is not None:
        tr["scale"] = [round(v, 3) for v in scale]
    if tr:
        o["transform"] = tr
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh(color, kind="Box", **extra):
    return comp("MeshRenderer", mesh=kind, color=color, **extra)


def hidden(color, kind="Box", **extra):
    """The primitive a model now draws: kept, switched off, so the object
    keeps what it was made of and nothing draws it twice."""
    return mesh(color, kind, enabled=False, **extra)


def surface(texture, sx, sy, sz):
    """A box's texture and its tiling in metres: a box's faces across x and z
    take u along their long side and v up, its top and bottom x and z."""
    metres = REPEAT.get(texture, 2.0)
    if sy <= min(sx, sz):
        tiling = [sx / metres, sz / metres]
    else:
        tiling = [max(sx, sz) / metres, sy / metres]
    return {"texture": texture, "texture_tiling": [round(max(t, 0.25), 3) for t in tiling]}


def block(name, x0, y0, z0, x1, y1, z1, color, tag=None, collider=True, drawn=True, surf=None, **mesh_extra):
    """An axis-aligned box between two corners. drawn=False: its look is a
    model's (see hidden); surf: a tiling set (see surface)."""
    if surf:
        mesh_extra.update(surface(surf, abs(x1 - x0), abs(y1 - y0), abs(z1 - z0)))
    cs = [(mesh if drawn else hidden)(color, **mesh_extra)]
    if collider:
        cs.append(comp("BoxCollider"))
    return obj(name, pos=[(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2],
               scale=[abs(x1 - x0), abs(y1 - y0), abs(z1 - z0)], tag=tag, components=cs)


def interactable(o, **fields):
    """The object with an Interactable: a prompt and what a press says."""
    o["components"].append(comp("Interactable", **fields))
    return o


def model(name, path, pos, yaw=0, color=None):
    """An object that only draws a model of content/models (its colliders are boxes of their own)."""
    fields = {"model": path}
    if color:
        fields["color"] = color
    return obj(name, pos=pos, euler=[0, yaw, 0] if yaw else None, components=[comp("ModelRenderer", **fields)])


# Doorway widths that have a frame model (tools/models/build_basement_props.py).
TRIMS = {1.0: "trim_1_0", 1.2: "trim_1_2", 1.4: "trim_1_4", 1.6: "trim_1_6", 2.0: "trim_2_0", 2.4: "trim_2_4",
         3.9: "trim_3_9"}
TRIM_COLOR = "#8a8a84"


def trim(name, a, b, y0, at, along_z, door_h):
    """The steel frame round a doorway from a to b along a wall."""
    w = round(b - a, 2)
    if w not in TRIMS or abs(door_h - 2.2) > 1e-6:
        return []
    mid = (a + b) / 2
    pos = [at, y0, mid] if along_z else [mid, y0, at]
    return [model(name, "basement/" + TRIMS[w], pos, 90 if along_z else 0, TRIM_COLOR)]


def wall_x(name, x, z0, z1, y0=0.0, h=H, gaps=(), color=WALL, door_h=2.2, surf=CONCRETE, trims=True):
    """A wall along z at x, with door openings (za, zb), a header and a frame over each."""
    out, z, i = [], z0, 0
    for za, zb in sorted(gaps):
        if za > z:
            out.append(block(f"{name}{i}", x - T / 2, y0, z, x + T / 2, y0 + h, za, color, surf=surf))
            i += 1
        out.append(block(f"{name}{i}", x - T / 2, y0 + door_h, za, x + T / 2, y0 + h, zb, color, surf=surf))
        if trims:
            out += trim(f"{name}Trim{i}", za, zb, y0, x, True, door_h)
        i += 1
        z = zb
    if z1 > z:
        out.append(block(f"{name}{i}", x - T / 2, y0, z, x + T / 2, y0 + h, z1, color, surf=surf))
    return out


def wall_z(name, z, x0, x1, y0=0.0, h=H, gaps=(), color=WALL, door_h=2.2, surf=CONCRETE, trims=True):
    """A wall along x at z, with door openings (xa, xb), a header and a frame over each."""
    out, x, i = [], x0, 0
    for xa, xb in sorted(gaps):
        if xa > x:
            out.append(block(f"{name}{i}", x, y0, z - T / 2, xa, y0 + h, z + T / 2, color, surf=surf))
            i += 1
        out.append(block(f"{name}{i}", xa, y0 + door_h, z - T / 2, xb, y0 + h, z + T / 2, color, surf=surf))
        if trims:
            out += trim(f"{name}Trim{i}", xa, xb, y0, z, False, door_h)
        i += 1
        x = xb
    if x1 > x:
        out.append(block(f"{name}{i}", x, y0, z - T / 2, x1, y0 + h, z + T / 2, color, surf=surf))
    return out


def floor(name, x0, z0, x1, z1, y=0.0, tag="Concrete", color=FLOOR, surf=CONCRETE):
    """A walkable slab whose top is at y."""
    return obj(name, pos=[(x0 + x1) / 2, y - 0.1, (z0 + z1) / 2], scale=[x1 - x0, 0.2, z1 - z0], tag=tag,
               components=[mesh(color, **surface(surf, x1 - x0, 0.2, z1 - z0)), comp("BoxCollider")])


def lamp(name, pos, color="#ffd9a0", intensity=0.9, rng=7.0, active=True):
    """A failing ceiling lamp: a dim point light under a bulb."""
    return obj(name, pos=pos, active=active, children=[
        obj("Light", pos=[0, -0.25, 0], components=[comp("Light", type="Point", color=color, intensity=intensity,
                                                         range=rng)]),
        obj("Bulb", scale=[0.22, 0.08, 0.22], components=[mesh("#fff0c8", "Cylinder", unlit=True)]),
    ])


def sound(name, clip, pos=None, active=False, volume=0.8, loop=False, spatial=True):
    return obj(name, pos=pos, active=active,
               components=[comp("AudioSource", clip=clip, volume=volume, loop=loop, spatial=spatial)])


def source(name, clip, pos=None, volume=0.8):
    """An audio source played by code (not on activation)."""
    return obj(name, pos=pos, components=[comp("AudioSource", clip=clip, volume=volume, play_on_activate=False,
                                               spatial=True)])


def hinge_door(name, hinge, closed, opened, width, tag="Door", cls="DoorManager", locked=False, key="",
               color="#d8c8b8", height=2.1, speed=120, look=None):
    """A door leaf along its local +x from the hinge; it turns about world Y."""
    fields = dict(rotationSpeed=speed, currentRotation=closed, OpenRotation=opened, CloseRotation=closed,
                  IsLocked=locked, ItemToUnlock=key, OpenSound=f"{name}/OpenSound#AudioSource",
                  CloseSound=f"{name}/CloseSound#AudioSource")
    return obj(name, pos=hinge, euler=[0, closed, 0], tag=tag, components=[
        comp("BoxCollider", center=[width / 2, height / 2, 0], size=[width, height, 0.08]),
        comp(cls, **fields)], children=[
        source("OpenSound", "door_open", pos=[width / 2, 1.2, 0]),
        source("CloseSound", "door_close", pos=[width / 2, 1.2, 0]),
        # The leaf and its handle keep their places; the model is their look.
        obj("Leaf", pos=[width / 2, height / 2, 0], scale=[width, height, 0.05], components=[hidden("#5a4634")]),
        obj("Handle", pos=[width - 0.15, 1.0, -0.06], scale=[0.12, 0.03, 0.04], components=[hidden("#b0b4b8")]),
        model("Model", look or f"basement/door_{str(width).replace('.', '_')}", [0, 0, 0], color=color),
    ])


# ---------------------------------------------------------------- the items and their spots

# Spot positions (item centres) and where a player stands to reach each.
SPOTS = {
    "LibraryShelf": ([-1.55, 1.24, 14.0], [-0.2, 0, 14.0]),
    "LibraryTable": ([1.8, 0.83, 12.6], [3.0, 0, 12.0]),
    "LibraryFloor": ([3.2, 0.06, 15.6], [3.6, 0, 14.4]),
    "LibraryBookShelf": ([0.4, 1.54, 16.55], [0.4, 0, 15.2]),
    "LabDesk": ([6.2, 0.88, 21.0], [7.4, 0, 20.4]),
    "LabFallenDrawer": ([13.6, 0.27, 21.8], [12.6, 0, 20.8]),
    "LabFloor": ([12.4, 0.06, 18.6], [11.4, 0, 18.4]),
    "UnderStorageFloor": ([26.5, 0.06, 6.2], [25.6, 0, 7.2]),
    "underStorageShelf": ([28.45, 1.24, 9.2], [27.2, 0, 9.0]),
    "BathroomSink": ([0.45, 0.93, 8.9], [1.6, 0, 8.5]),
    "BathroomWC": ([1.0, 0.5, 5.55], [1.8, 0, 6.6]),
    "UpDesk": ([31.1, UP + 0.83, 14.2], [29.9, UP, 14.2]),
    "UpStorageFloor": ([26.2, UP + 0.06, 5.6], [26.6, UP, 7.0]),
    "UpStorageLocker": ([23.55, UP + 1.02, 8.0], [25.0, UP, 8.0]),
}

ITEMS = [
    # name, ItemRandomize field, look-at name, colour, size (the box it collides with), the model that draws it
    # (tools/models/build_pickups.py, made for that size)
    ("Lab Key", "LabKey", "Lab Key", "#d8b840", [0.07, 0.03, 0.16], "pickups/lab_key"),
    ("Storage Key", "StorageKey", "Storage Key", "#b8c0c8", [0.07, 0.03, 0.16], "pickups/storage_key"),
    ("Vault Key", "VaultKey", "Vault Key", "#e0a020", [0.09, 0.04, 0.2], "pickups/vault_key"),
    ("PickAxe", "PickAxe", "PickAxe", "#707070", [0.5, 0.08, 0.12], "pickups/pickaxe"),
    ("Lever", "BrokenLever", "Lever", "#a02020", [0.08, 0.08, 0.5], "pickups/lever"),
    ("Valve", "Valve", "Valve", "#2a6ab0", [0.3, 0.06, 0.3], "pickups/valve"),
]

# Other places the walks go to.
STANDS = {
    "Start": [14.0, 0, 2.6],
    "CorridorSouth": [14.0, 0, 6.3],
    "CorridorWest": [6.3, 0, 11.0],
    "CorridorNorth": [14.0, 0, 15.8],
    "CorridorEast": [21.8, 0, 11.0],
    "LabDoorStand": [10.7, 0, 15.6],
    "BathroomDoorStand": [6.4, 0, 7.7],
    "StairsBottom": [22.6, 0, 13.2],
    "StorageDoorStand": [29.8, UP, 12.4],
    "CodeLockStand": [16.6, 0, 22.7],
    "KeyHolderStand": [21.0, 0, 22.6],
    "VaultStand": [18.8, 0, 22.4],
    "VaultRoomEntrance": [18.7, 0, 17.8],
    "LeverHolderStand": [17.8, 0, 26.0],
    "ValveHolderStand": [19.8, 0, 26.0],
    "Gates": [18.8, 0, 27.6],
    "RockStand": [18.8, 0, 29.2],
    "BookShelfStand": [18.8, 0, 31.8],
    "BookShelfAside": [21.3, 0, 33.9],
    "LadderStand": [18.8, 0, 35.6],
}


def dial_faces(dial):
    """Ten faces round a drum that turns about its up axis: face k sits where a
    turn of k steps (36 degrees each about local -Y) brings it to the front (-z)."""
    faces = []
    r = 0.15
    for k in range(10):
        a = 180 + 36 * k
        rad = math.radians(a)
        faces.append(obj(f"Number{dial}v{k}", pos=[r * math.sin(rad), 0, r * math.cos(rad)], euler=[0, a, 0],
                         scale=[0.09, 0.1, 0.02], tag=f"CodePuzzleSlot{dial}",
                         components=[mesh("#ffffff", texture=f"textures/dials/digit{k}.png"), comp("BoxCollider")]))
    return faces


def bookcase(name, x0, z0, x1, z1, back, boards, color="#4a3020", height=2.2, look=None, tint=None):
    """An open case with its back against a wall ("x": the wall at x0, "-x": at
    x1, "z": at z1) and boards whose tops are at the given heights. Its boxes
    collide; look is the model that draws it (its back toward the model's +z)."""
    parts = [model(f"{name}Model", look, [(x0 + x1) / 2, 0, (z0 + z1) / 2],
                   {"x": -90, "-x": 90, "z": 0}[back], tint)]
    # A back against a wall stands a board's thickness off it: two faces in
    # one plane flicker.
    if back in ("x", "-x"):
        bx = x0 + 0.05 if back == "x" else x1 - 0.05
        parts.append(block(f"{name}Back", bx, 0, z0, bx + 0.05, height, z1, color, drawn=False))
        parts.append(block(f"{name}SideA", x0, 0, z0, x1, height, z0 + 0.05, color, drawn=False))
        parts.append(block(f"{name}SideB", x0, 0, z1 - 0.05, x1, height, z1, color, drawn=False))
        for i, y in enumerate(boards):
            parts.append(block(f"{name}Board{i}", x0, y - 0.04, z0, x1, y, z1, "#6a4a30", drawn=False))
    else:  # back at z1, open toward -z
        parts.append(block(f"{name}Back", x0, 0, z1 - 0.1, x1, height, z1 - 0.05, color, drawn=False))
        parts.append(block(f"{name}SideA", x0, 0, z0, x0 + 0.05, height, z1, color, drawn=False))
        parts.append(block(f"{name}SideB", x1 - 0.05, 0, z0, x1, height, z1, color, drawn=False))
        for i, y in enumerate(boards):
            parts.append(block(f"{name}Board{i}", x0, y - 0.04, z0, x1, y, z1, "#6a4a30", drawn=False))
    parts.append(block(f"{name}Top", x0, height - 0.04, z0, x1, height, z1, color, drawn=False))
    return parts


def player():
    cam = "PlayerRig/Player/Camera"
    ui = "PlayerRig/PlayerUI"
    hub = comp(
        "PlayerRaycastBasementMain", Distance=2.7,
        InteractButtonObj=f"{ui}/InteractUI/ItemUI/InteractButton",
        interactText=f"{ui}/InteractUI/InteractText#Text",
        JstickImage=f"{ui}/ControllUI/JoystickBackground#Image",
        JstickInnerImage=f"{ui}/ControllUI/JoystickBackground/JoystickKnob#Image",
        ItemUIelements=f"{ui}/InteractUI/ItemUI",
        PauseUI="PlayerRig/PauseMenu/PauseButton",
        FootStepManager="PlayerRig/Player/FootStepManager",
        ItemSlot=f"{cam}/ItemSlot", target=f"{cam}/ItemTarget", smoothSpeed=20,
        DropItemButton=f"{ui}/InteractUI/ItemUI/DropButton",
        DropButton=f"{ui}/InteractUI/ItemUI/DropButton#Button",
        ItemLookatText=f"{ui}/InteractUI/ItemLookatText#Text",
        slot=f"{cam}/ItemSlot",
        CrosshairFeedback=f"{ui}/InteractUI/Crosshair/CrosshairFeedback",
        CodeRotateSlot1="VaultRoom/CodeLock/CodeDial1", CodeRotateSlot2="VaultRoom/CodeLock/CodeDial2",
        CodeRotateSlot3="VaultRoom/CodeLock/CodeDial3", CodeRotateSlot4="VaultRoom/CodeLock/CodeDial4",
        OriginalCodeRotation=[0, 0, 0],
        RockPuzzleObject="Rock", camerashake="PlayerRig/Player/Camera#CameraShake",
        BookShelfMove="BookShelf", BookShelfMoveSpeed=0.02, BookShelfMoveToPosition=[21.3, 0, 32.75],
        codeGen="Puzzles#RandomCodeGenerator",
        KeyHolderOBject="VaultRoom/KeyHolder", KeyHolder="VaultRoom/KeyHolder#Animator",
        puzzlecheck="Puzzles#PuzzleChecker",
        VaultObj="VaultDoor#Animator", VaultH="VaultDoor",
        LeverHolderObj="Vault/LeverHolder", ValveHolderObj="Vault/ValveHolder",
        UserLever="Items/Lever", UserValve="Items/Valve",
        GameLever="Vault/GameLever", GameValve="Vault/GameValve",
        GameLeverAnim="Vault/GameLever#Animator", GameValveAnim="Vault/GameValve#Animator",
        RotatePuzzleLockSFX1="VaultRoom/CodeLock/Click1#AudioSource",
        RotatePuzzleLockSFX2="VaultRoom/CodeLock/Click2#AudioSource",
        RotatePuzzleLockSFX3="VaultRoom/CodeLock/Click3#AudioSource",
        RotatePuzzleLockSFX4="VaultRoom/CodeLock/Click4#AudioSource",
        UsePickaxeSFX="Rock/Hit#AudioSource",
        RotateValveInsideSFX="Vault/GameValve/Turn#AudioSource",
        PullLeverInsideSFX="Vault/GameLever/Pull#AudioSource",
        MoveBookShelfSFX="BookShelf/Drag#AudioSource",
        EndFadeScreen="EndFadeScreen",
        ObjectiveTxt=f"{ui}/GeneralUI/ObjectiveText#Text")
    return {"prefab": "Player", "transform": {"position": STANDS["Start"], "euler": [0, 0, 0]},
            "overrides": {
                "Player/Camera#Camera": {"background": "#020203"},
                # The vignette and bleach are the dread's (Dread): off while the creature is far.
                "Player/Camera": {"components": [hub, comp("CameraShake"), comp("VignetteEffect", on=False, amount=0),
                                                 comp("BleachEffect", on=False, strength=0)], "children": [
                    # The flashlight the player brought down from the store.
                    obj("FlashlightPlayer", pos=[0.25, -0.25, 0.2], components=[
                        # It moves with the view: lit afresh every frame, never baked.
                        comp("Light", type="Spot", color="#fff2d0", intensity=2.6, range=16, dynamic=True,
                             spot_angle=44, soft_edge=0.5),
                        comp("FlashlightAim")])]},
                "PlayerUI/InteractUI/ItemUI/InteractButton#Button": {
                    "on_click": [{"target": "PlayerRig/Player/Camera#PlayerRaycastBasementMain",
                                  "method": "InteractButtonClick"}]},
                "PlayerUI/GeneralUI/ObjectiveText#Text": {"text": "Find a way out"},
            }}


def reverb_area(name, preset, x0, y0, z0, x1, y1, z1):
    """A room's reverb (an EFX preset name) over a box of its own: no physics object."""
    return obj(name, pos=[(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2], components=[
        comp("ReverbArea", preset=preset, size=[x1 - x0, y1 - y0, z1 - z0])])


def reverb_areas():
    """How each room sounds. The corridor loop's box holds the middle block and
    its doorways; where boxes meet, the smaller one wins."""
    return obj("ReverbAreas", children=[
        reverb_area("ElevatorReverb", "FACTORY_CUPBOARD", 12, 0, 0.5, 16, H, 5),
        reverb_area("CorridorReverb", "FACTORY_LONGPASSAGE", 5, 0, 5, 23, H, 17),
        reverb_area("BathroomReverb", "BATHROOM", 0, 0, 5, 5, H, 10),
        reverb_area("LibraryReverb", "CITY_LIBRARY", -2, 0, 10, 5, H, 17),
        reverb_area("LabReverb", "FACTORY_SMALLROOM", 5, 0, 17, 15, H, 23),
        reverb_area("VaultRoomReverb", "STONEROOM", 15, 0, 17, 23, H, 24),
        reverb_area("VaultReverb", "SPACESTATION_SMALLROOM", 16.5, 0, 24, 21, H, 29),
        reverb_area("TunnelReverb", "CAVE", 17.6, 0, 29, 20, H, 32.5),
        reverb_area("LadderRoomReverb", "CAVE", 15.5, 0, 32.5, 23, 6, 37),
        reverb_area("UnderStorageReverb", "FACTORY_SMALLROOM", 23, 0, 5, 29, H, 11.1),
        reverb_area("StairwellReverb", "STONECORRIDOR", 23, 0, 11.1, 28.6, UP + UPH, 15.2),
        reverb_area("StorageReverb", "DUSTYROOM", 23, UP, 4.9, 31, UP + UPH, 11.1),
        reverb_area("LandingReverb", "DUSTYROOM", 28.6, UP, 11.1, 32, UP + UPH, 16.5),
    ])


def creature(at):
    """The creature: a tall gaunt figure on its navigation agent, its
    origin half a metre up (what it sees from and catches from). Its catch
    camera and the catch's sounds are its children, switched on by the
    "Caught" clip of its animator; it comes before the player in the scene so
    that camera, while on, is the one the scene is drawn through."""
    # The body: content/models/creature.glb (tools/models/build_creature.py),
    # posed by the animator; its feet on the floor half a metre below the
    # origin. Its Head follows the skull's joint, at the face, for whatever
    # looks at it or frames it.
    model = obj("Model", pos=[0, -0.5, 0], components=[comp("ModelRenderer", model="creature")], children=[
        obj("Head", components=[comp("JointAttachment", joint="head", at=[0, 2.03, 0.16])])])
    waypoints = [f"Waypoints/Waypoint{i + 1}" for i in range(12)]
    return obj("Creature", pos=[at[0], at[1] + 0.5, at[2]], layer="Enemy", active=False, components=[
        # A thin pole, and stopping short of the player, so that in safe mode it stares
        # from arm's length without shoving the player or filling the corridor.
        comp("CapsuleCollider", center=[0, 0.6, 0], radius=0.08, height=2.2),
        comp("Rigidbody", is_kinematic=True, use_gravity=False),
        # Slower than the player at first; the first catch sets 3.8 against the player's 3.7.
        comp("NavMeshAgent", speed=3.0, angular_speed=300, acceleration=10, stopping_distance=1.3, base_offset=0.5),
        comp("AIController", waypoints=waypoints, waypointReachedThreshold=1, floorLayer=["Default"],
             floorDetectionDistance=2, waypointWaitTime=2, viewRadius=11, viewAngle=90,
             playerMask=["Ignore Raycast"], obstacleMask=["Default"], catchDistance=2, catchAngle=45,
             # Half a minute to find one's feet on arriving and after each catch,
             # the patrol kept to the far side of the level meanwhile.
             graceTime=30, graceDistance=12),
        # Ahead of the animator, so its parameters are this frame's when the
        # animator picks its state (a creature switched on again after a catch
        # must not go back into the catch).
        comp("MovementDetector", EnemyCharacteranimator="Creature#Animator", AIcontroll="Creature#AIController",
             EnemyFootstepPlayer="Creature/Footsteps", EnemyGargleSFX="Creature/Gargle",
             catchmanag="CatchManager#CatchManager"),
        comp("Animator", controller="Creature", model="Creature/Model#ModelRenderer"),
        # Its sight as debug drawing (F3): the same reach and opening as its own test.
        comp("Viewcone", viewRadius=11, viewDistance=11, viewAngle=90),
    ], children=[
        model,
        obj("DoorProbe", pos=[0, 0.8, 0.45], components=[comp("AIraycast", Distance=1.6,
                                                              aicontroll="Creature#AIController")]),
        obj("Footsteps", active=False, components=[
            comp("AudioSource", volume=0.9, play_on_activate=False, spatial=True, min_distance=2, max_distance=25),
            # No beat of their own: each step is a foot coming down in the walk.
            comp("EnemyFootsteps", SoundsTest=["creature_step_1", "creature_step_2", "creature_step_3"],
                 TimeBetweenSteps=0)]),
        obj("Gargle", active=False, components=[
            comp("AudioSource", clip="creature_gargle", volume=0.5, loop=True, spatial=True, min_distance=1.5,
                 max_distance=14)]),
        # Facing the creature's face from close by; above the player's camera,
        # so that it takes the view while the catch plays.
        obj("CatchCamera", tag="MainCamera", active=False, pos=[0, 1.3, 1.5], euler=[2, 180, 0], components=[
            comp("Camera", depth=1, field_of_view=55, near_clip=0.05, far_clip=30, background="#000000"),
            # While it is on, the catch rings on in a room of its own: a box about
            # this camera that holds the caught player's ear too, and is smaller
            # than the rooms the creature walks, so it wins.
            comp("ReverbArea", preset="DRUGGED", size=[4, 3, 4]),
            # The catch as the player sees it: a jolt at the boom (the clip's
            # event), colours torn apart and bled out, the picture rippling; the
            # cues keep them off while the player has screen effects reduced.
            comp("ShakeCam", cameraTransform="Creature/CatchCamera", shakeDuration=0.6, shakeMagnitude=0.05),
            comp("RGBShiftEffect", amount=0.012, speed=6),
            comp("ScreenEffectCue", EffectClass="RGBShiftEffect", WhileShown="Creature/CatchCamera"),
            comp("BleachEffect", strength=0.45),
            comp("ScreenEffectCue", EffectClass="BleachEffect", WhileShown="Creature/CatchCamera"),
            comp("RippleEffect", strength=0.006, amount=14, speed=8),
            comp("ScreenEffectCue", EffectClass="RippleEffect", WhileShown="Creature/CatchCamera")],
            children=[
            obj("FaceLight", pos=[0.3, 0.3, 0.1], components=[
                comp("Light", type="Point", color="#ffd0b0", intensity=2.6, range=3.5)])]),
        obj("CatchSounds", children=[
            obj("Boom", active=False, components=[comp("AudioSource", clip="catch_boom", volume=1.0)]),
            obj("HeartBeat", active=False, components=[comp("AudioSource", clip="catch_heartbeat", volume=0.9)]),
            obj("Scream", active=False, components=[comp("AudioSource", clip="catch_scream", volume=0.8)])]),
    ])


def scene():
    objects = []
    objects.append(obj("Settings", components=[
        comp("RenderSettings", fog_color="#030304", fog_density=0.05, ambient_color="#16171c"),
        comp("NavMeshSettings", agent_radius=0.3, agent_height=1.8, agent_climb=0.3, cell_size=0.1,
             cell_height=0.05)]))
    # Progress: the level to resume, the opening played, stage 4 unlocked; 60 fps.
    objects.append(obj("Flow", components=[comp("SceneSaver"), comp("SecondPlay"), comp("StageEnable", Level=4),
                                           comp("FrameLimit")]))
    objects.append(obj("PlayerOriginalPos", pos=STANDS["Start"]))
    player_rig = player()
    objects.append(player_rig)

    # The puzzle logic: items, code lock, code and vault.
    spot_fields = {k: f"ItemSpots/{k}" for k in SPOTS}
    item_fields = {field: f"Items/{name}" for name, field, *_ in ITEMS}
    item_fields["Code"] = "Items/CodeNote"
    lock = "VaultRoom/CodeLock"
    objects.append(obj("Puzzles", components=[
        comp("ItemRandomize", **item_fields, **spot_fields),
        comp("CodePuzzle"),
        comp("CheckCurrentCode", RaycastSlot1=f"{lock}/Probe1", RaycastSlot2=f"{lock}/Probe2",
             RaycastSlot3=f"{lock}/Probe3", RaycastSlot4=f"{lock}/Probe4", Distance=0.5),
        # After the reader in the frame, so a face read in one frame is judged two frames later.
        comp("RandomCodeGenerator"),
        comp("PuzzleChecker", checkcode="Puzzles#CheckCurrentCode",
             basementray="PlayerRig/Player/Camera#PlayerRaycastBasementMain",
             RotatingLights="Alarm/RotatingLights", DefaultLight="VaultRoom/Lamp", RedCLight="Alarm/RedLight",
             LeftGateInside="Vault/InnerGates/LeftGate#Animator", RightGateInside="Vault/InnerGates/RightGate#Animator",
             VaultOpenSFX="Alarm/VaultOpenSFX", VaultAlarmSFX="Alarm/VaultAlarmSFX",
             GateOpenInsideSFX="Vault/InnerGates/GateOpenSFX", RealAlarm="Alarm/RealAlarm"),
    ]))

    # The creature's three objects, switched on five seconds in: the creature,
    # a stall door that creaks open by itself, and a pale thing that drifts
    # along the north corridor.
    objects.append(obj("EnemyLoader", components=[comp("LoadEnemy", enem="Creature", enem2="CreakingDoor",
                                                       enem3="DriftingThing")]))
    enemy_at = [21.8, 0, 15.9]
    objects.append(obj("EnemyOriginalPos", pos=enemy_at))
    objects.insert(objects.index(player_rig), creature(enemy_at))
    objects.append(obj("CreakingDoor", active=False, pos=[2.4, 0, 7.2], components=[
        comp("BoxCollider", center=[0.4, 0.9, 0], size=[0.8, 1.8, 0.05]),
        comp("AudioSource", clip="door_open", volume=0.5, pitch=0.6, spatial=True),
        # Starts swinging as soon as it is switched on, slowly, to its 90 degrees.
        comp("secondt", rotationSpeed=12, targetRotation=90, isRotating=True)], children=[
        obj("Leaf", pos=[0.4, 0.9, 0], scale=[0.8, 1.8, 0.04], components=[mesh("#8a8e90", texture=PAINT)])]))
    objects.append(obj("DriftingThing", active=False, pos=[8.0, 2.2, 15.8],
                       components=[comp("RoadForward", CanMove=True, MoveSpeed=0.12)], children=[
        obj("Shape", scale=[0.3, 0.3, 0.3], components=[mesh("#b8bcc4", "Sphere", emissive="#303438")])]))
    # Round the loop, into the library, the vault room and the bathroom (its
    # door is opened on the way), and one behind the locked lab door, which
    # turns the creature away until the lab is opened.
    waypoints = [[6.3, 0, 6.3], [14.0, 0, 6.3], [21.8, 0, 6.3], [21.8, 0, 15.9], [14.0, 0, 15.9], [6.3, 0, 15.9],
                 [6.3, 0, 11.0], [21.8, 0, 11.0], [2.5, 0, 13.5], [19.0, 0, 20.0], [3.0, 0, 8.6], [9.0, 0, 20.0]]
    objects.append(obj("Waypoints", children=[obj(f"Waypoint{i + 1}", pos=p) for i, p in enumerate(waypoints)]))

    # The catch: the player held at the start, the black half second, both put back.
    objects.append(obj("CatchManager", components=[
        comp("CatchManager", aicontroll="Creature#AIController", EnemyObj="Creature", PlayerObj="PlayerRig/Player",
             EnemyOriginalPos="EnemyOriginalPos", PlayerOriginalPos="PlayerOriginalPos",
             EnemyCaughtCam="Creature/CatchCamera", EnemyCaughtBoomSFX="Creature/CatchSounds/Boom",
             EnemyCaughtHeartBeatSFX="Creature/CatchSounds/HeartBeat",
             EnemyCaughtScreamSFX="Creature/CatchSounds/Scream",
             basecast="PlayerRig/Player/Camera#PlayerRaycastBasementMain", BlackScreen="BlackScreen",
             playercontroll="PlayerRig/Player#PlayerController", PauseButton="PlayerRig/PauseMenu/PauseButton",
             InteractionUI="PlayerRig/PlayerUI/InteractUI",
             JstickImage="PlayerRig/PlayerUI/ControllUI/JoystickBackground#Image",
             JstickInnerImage="PlayerRig/PlayerUI/ControllUI/JoystickBackground/JoystickKnob#Image"),
        comp("ResetPosition", catchmang="CatchManager#CatchManager", PlayerObj="PlayerRig/Player",
             PlayerOriginalPos="PlayerOriginalPos")]))
    objects.append(obj("BlackScreen", active=False, components=[comp("Canvas", sort_order=15)], children=[
        obj("Black", components=[comp("UiRect", anchor_min=[0, 0], anchor_max=[1, 1], size=[0, 0]),
                                 comp("Image", color=[0, 0, 0, 1], raycast_target=True)])]))

    # A security camera over the vault room's door, watching the north corridor.
    objects.append(obj("SecurityCamera", pos=[22.6, 2.6, 16.6], euler=[12, 270, 0], components=[
        comp("Camera", field_of_view=40, near_clip=0.1, far_clip=14),
        comp("FOVcam", target="PlayerRig/Player", cam="SecurityCamera#Camera"),
        comp("FieldOfView", viewRadius=14, viewAngle=50, targetTag="Player", obstacleMask=["Default"])], children=[
        obj("Housing", pos=[0, 0, -0.12], scale=[0.14, 0.12, 0.3], components=[mesh("#4c4e50", texture=PAINT)]),
        obj("Led", pos=[0.04, 0.05, 0.04], scale=[0.02, 0.02, 0.02],
            components=[mesh("#ff2010", "Sphere", unlit=True)])]))

    # The stairs, for the creature's sense of where the player is.
    objects.append(obj("StairsTrigger", tag="Stairs", layer="Ignore Raycast", pos=[25.9, 1.8, 13.15],
                       components=[comp("BoxCollider", is_trigger=True, size=[5.4, 3.6, 3.7])]))

    objects.append(obj("Ambience", components=[comp("AudioSource", clip="ambience_basement", volume=0.5,
                                                    loop=True)]))

    # A stand is named for what it faces plus "Stand", so that no name of the
    # scene finds a stand instead of the thing itself.
    objects.append(obj("Stands", children=[obj(k, pos=v) for k, v in STANDS.items()] +
                       [obj(k + "Stand", pos=v[1]) for k, v in SPOTS.items()]))
    objects.append(obj("ItemSpots", children=[obj(k, pos=v[0]) for k, v in SPOTS.items()]))

    # ------------------------------------------------------------ the items (placed by ItemRandomize)
    items = []
    for name, _field, shown, color, size, look in ITEMS:
        items.append(obj(name, tag="PickupAble", pos=[14, 0.1, 3.5], scale=size, components=[
            hidden(color), comp("BoxCollider"), comp("Rigidbody", mass=0.5, is_kinematic=True),
            # Taken from the interaction ray's whole reach, not only dead under the crosshair.
            comp("ItemPickup", ItemName=shown, ReachSize=0.36), comp("Outline", width=2)],
            children=[model("Model", look, [0, 0, 0])]))
    items.append(obj("CodeNote", tag="StaticItem", pos=[14, 0.05, 3.5], scale=[0.21, 0.01, 0.3], components=[
        hidden("#ece6d0", unlit=False), comp("BoxCollider", size=[1, 4, 1]), comp("StaticItem", StaticItemName="Code")],
        children=[model("Model", "pickups/code_note", [0, 0, 0])]))
    objects.append(obj("Items", children=items))

    # ------------------------------------------------------------ geometry
    lv = []
    # Floors.
    lv.append(floor("FloorElevator", 12, 0.5, 16, 5, color="#8a8a84", surf=RUST))
    lv.append(floor("FloorCorridor", 5, 5, 23, 17, color="#6a6860"))
    lv.append(floor("FloorBathroom", 0, 5, 5, 10, color="#a8acaa", surf=TILES))
    lv.append(floor("FloorLibrary", -2, 10, 5, 17, color="#8a7a6a", surf=PLANKS))
    lv.append(floor("FloorLab", 5, 17, 15, 23, color="#8a9094", surf=TILES))
    lv.append(floor("FloorVaultRoom", 15, 17, 23, 24, color="#626058"))
    lv.append(floor("FloorUnderStorage", 23, 5, 29, 11.1, color="#66645c"))
    lv.append(floor("FloorStairwell", 23, 11.1, 28.6, 15.2, color="#66645c"))
    lv.append(floor("FloorVault", 16.5, 24, 21, 29, color="#7a7e84", surf=RUST))
    lv.append(floor("FloorTunnel", 17.6, 29, 20, 32.5, tag="Dirt", color="#6a5a48", surf=DIRT))
    lv.append(floor("FloorLadderRoom", 15.5, 32.5, 23, 37, tag="Dirt", color="#6a5a48", surf=DIRT))
    # Upstairs: the storage room (the ceiling of the room under it) and the landing.
    lv.append(floor("FloorStorage", 23, 4.9, 31, 11.1, y=UP, color="#7a6e60", surf=PLANKS))
    lv.append(floor("FloorLanding", 28.6, 11.1, 32, 16.5, y=UP, color="#7a6e60", surf=PLANKS))
    # Stairs up along +x, 13 steps of 0.25.
    for i in range(13):
        lv.append(block(f"Step{i}", 23.4 + 0.4 * i, 0, 11.1, 23.8 + 0.4 * i, 0.25 * (i + 1), 15.2, "#7a766e",
                        tag="Concrete", surf=CONCRETE))
    # The middle block of the loop: it breaks the creature's sight.
    lv.append(block("MiddleBlock", 7.6, 0, 7.6, 20.4, H, 14.4, "#6a6862", surf=CONCRETE))
    # Elevator: a crashed cage, tilted panels.
    lv += wall_x("ElevatorW", 12, 0.5, 5, color="#8a8c8a", surf=RUST)
    lv += wall_x("ElevatorE", 16, 0.5, 5, color="#8a8c8a", surf=RUST)
    lv += wall_z("ElevatorS", 0.5, 12, 16, color="#8a8c8a", surf=RUST)
    # Corridor's outer walls: damp painted plaster.
    lv += wall_z("CorridorS", 5, 5, 23, gaps=[(13, 15)], color="#7a776c", surf=PLASTER)
    lv += wall_x("CorridorW", 5, 5, 17, gaps=[(7, 8.4), (13, 14.4)], color="#7a776c", surf=PLASTER)
    lv += wall_z("CorridorN", 17, 5, 23, gaps=[(10, 11.4), (18, 19.4)], color="#7a776c", surf=PLASTER)
    lv += wall_x("CorridorE", 23, 5, 17, gaps=[(7, 8.4), (11.2, 15.1)], color="#7a776c", surf=PLASTER)
    # West rooms: the bathroom tiled, the library plastered.
    lv += wall_x("BathroomW", 0, 5, 10, color="#b0b4b2", surf=TILES)
    lv += wall_z("BathroomS", 5, 0, 5, color="#b0b4b2", surf=TILES)
    lv += wall_z("LibraryS", 10, -2, 5, color="#7e7462", surf=PLASTER)
    lv += wall_x("LibraryW", -2, 10, 17, color="#7e7462", surf=PLASTER)
    lv += wall_z("LibraryN", 17, -2, 5, color="#7e7462", surf=PLASTER)
    # North rooms: the lab tiled to the ceiling, the vault room bare concrete.
    lv += wall_x("LabW", 5, 17, 23, color="#a0aaa8", surf=TILES)
    lv += wall_z("LabN", 23, 5, 15, color="#a0aaa8", surf=TILES)
    lv += wall_x("LabE", 15, 17, 24, color="#76746c")
    lv += wall_x("VaultRoomE", 23, 17, 24, color="#76746c")
    # Its doorway is the vault's, framed by the vault's own steel.
    lv += wall_z("VaultRoomN", 24, 15, 23, gaps=[(18, 19.6)], color="#76746c", trims=False)
    # East: the room under the storage and the stairwell.
    lv += wall_z("UnderStorageS", 5, 23, 29, color="#76746c")
    lv += wall_x("UnderStorageE", 29, 5, 11.1, color="#76746c")
    # Up to the storage floor only: above it the storage room's own wall stands in the same place.
    lv += wall_z("StairwellS", 11.1, 23 + T / 2, 28.6, h=UP, color="#76746c")
    # Both from the corridor wall's face on, so the doorway's jambs are the corridor wall's alone.
    lv += wall_z("StairwellN", 15.2, 23 + T / 2, 28.6, h=UP + UPH, color="#76746c")
    # Its top stays under the landing's slab rather than in the landing's floor.
    lv += wall_x("StairwellE", 28.7, 11.1, 15.2, h=UP - 0.2, color="#76746c")
    # Upstairs walls: old plaster.
    up = dict(y0=UP, h=UPH, color="#767a72", surf=PLASTER)
    lv += wall_z("StorageS", 4.9, 23, 31, **up)
    lv += wall_x("StorageW", 23, 4.9, 11.1, **up)
    lv += wall_x("StorageE", 31, 4.9, 11.1, **up)
    lv += wall_z("StorageN", 11.1, 23, 32, gaps=[(29.2, 30.4)], **up)
    lv += wall_x("LandingE", 32, 11.1, 16.5, **up)
    lv += wall_z("LandingN", 16.5, 28.6, 32, **up)
    lv += wall_x("LandingW", 28.6, 15.2, 16.5, **up)
    # The vault, rusted steel plate; beyond it the rock.
    lv += wall_x("VaultW", 16.5, 24, 29, color="#8a8c8a", surf=RUST)
    lv += wall_x("VaultE", 21, 24, 29, color="#8a8c8a", surf=RUST)
    lv += wall_z("VaultN", 29, 16.5, 21, gaps=[(18, 19.6)], color="#8a8c8a", surf=RUST)
    rock = dict(color="#6a6258", surf=DIRT)
    lv += wall_x("TunnelW", 17.6, 29, 32.5, **rock)
    lv += wall_x("TunnelE", 20, 29, 32.5, **rock)
    lv += wall_z("LadderRoomS", 32.5, 15.5, 23, h=6, gaps=[(17.6, 20)], **rock)
    lv += wall_x("LadderRoomW", 15.5, 32.5, 37, h=6, **rock)
    lv += wall_x("LadderRoomE", 23, 32.5, 37, h=6, **rock)
    lv += wall_z("LadderRoomN", 37, 15.5, 23, h=6, **rock)
    objects.append(obj("Level", components=[comp("NavMeshSurface")], children=lv))

    # Ceilings (not walked on): the ground floor's, less the stairwell, and the upstairs'.
    ceil = [
        block("CeilingWest", -2, H, 5, 12, H + 0.2, 17, "#3e3d3a", surf=CONCRETE),
        block("CeilingMiddle", 12, H, 0.5, 16, H + 0.2, 17, "#3e3d3a", surf=CONCRETE),
        block("CeilingEast", 16, H, 5, 23, H + 0.2, 17, "#3e3d3a", surf=CONCRETE),
        block("CeilingNorth", 5, H, 17, 23, H + 0.2, 24, "#3e3d3a", surf=CONCRETE),
        block("CeilingVault", 15.5, H, 24, 23, H + 0.2, 32.5, "#3a3836", surf=CONCRETE),
        # The ladder goes up through a shaft.
        block("CeilingLadder", 15.5, 6, 32.5, 23, 6.2, 37, "#3a3836", surf=CONCRETE),
        block("CeilingUp", 23, UP + UPH, 4.9, 32, UP + UPH + 0.2, 16.5, "#3e3d3a", surf=CONCRETE),
    ]
    objects.append(obj("Ceilings", children=ceil))

    # ------------------------------------------------------------ furniture (blocks the mesh)
    # The boxes collide (and the navigation mesh is baked round them); the
    # models beside them are their look.
    props = [
        # Elevator wreck.
        block("ElevatorPanel", 12.2, 0, 0.7, 13.2, 2.4, 0.9, "#9a9a96", surf=STEEL),
        obj("FallenCable", pos=[15.2, 0.1, 2.0], euler=[0, 30, 90], scale=[0.06, 1.2, 0.06],
            components=[mesh("#303030", "Cylinder", texture=STEEL, texture_tiling=[3, 8])]),
        # Library: two open bookcases (a back, sides and boards), a table.
        *bookcase("Bookcase", -1.95, 12.5, -1.15, 15.5, "x", [0.4, 1.2, 1.8], look="basement/bookcase_west"),
        *bookcase("BookcaseNorth", -1.0, 16.15, 2.0, 16.95, "z", [0.4, 1.5, 1.9], look="basement/bookcase_north"),
        block("LibraryTableTop", 1.0, 0.74, 11.9, 2.6, 0.78, 13.1, "#6a4a30", drawn=False),
        block("LibraryTableLeg", 1.7, 0, 12.4, 1.9, 0.74, 12.6, "#3a2a20", drawn=False),
        model("LibraryTableModel", "basement/library_table", [1.8, 0, 12.5]),
        # Lab: desk, a fallen drawer, benches.
        block("LabDeskTop", 5.4, 0.78, 19.8, 6.8, 0.83, 22.2, "#8a8e90", drawn=False),
        block("LabDeskBase", 5.5, 0, 20.0, 6.7, 0.78, 22.0, "#5a5e60", drawn=False),
        model("LabDeskModel", "basement/lab_desk", [6.1, 0, 21.0]),
        block("LabDrawer", 13.2, 0, 21.5, 14.0, 0.22, 22.1, "#6a5a40", drawn=False),
        model("LabDrawerModel", "basement/fallen_drawer", [13.6, 0, 21.8]),
        block("LabBench", 8.0, 0, 22.2, 12.0, 0.9, 22.8, "#6a6e70", drawn=False),
        model("LabBenchModel", "basement/lab_bench", [10.0, 0, 22.5]),
        # Under the storage: a shelf.
        *bookcase("StorageShelf", 28.1, 8.0, 28.85, 10.5, "-x", [0.4, 1.2], color="#5a5040",
                  look="basement/storage_shelf", tint="#b0a8a0"),
        block("Crates", 24.0, 0, 9.6, 25.2, 0.9, 10.8, "#7a5a3a", drawn=False),
        model("CratesModel", "basement/crates", [24.6, 0, 10.2]),
        # Bathroom: sink and toilet.
        interactable(block("Sink", 0.1, 0.7, 8.5, 0.8, 0.88, 9.3, "#d8dcdc", drawn=False), Prompt="[ Turn Tap ]",
                     PressedText="Only rust-brown water comes out, then nothing."),
        block("SinkStand", 0.2, 0, 8.7, 0.6, 0.7, 9.1, "#b8bcbc", drawn=False),
        model("SinkModel", "basement/sink", [0.45, 0, 8.9]),
        block("Toilet", 0.7, 0, 5.2, 1.3, 0.45, 5.9, "#d8dcdc", drawn=False),
        block("Cistern", 0.6, 0.45, 5.1, 1.4, 1.0, 5.3, "#d0d4d4", drawn=False),
        model("ToiletModel", "basement/toilet", [1.0, 0, 5.28]),
        # Upstairs: the office desk on the landing.
        block("OfficeDesk", 30.6, UP, 13.2, 31.7, UP + 0.78, 15.2, "#6a5036", drawn=False),
        model("OfficeDeskModel", "basement/office_desk", [31.15, UP, 14.2]),
        block("OfficeChair", 30.0, UP, 13.9, 30.4, UP + 0.5, 14.4, "#2a2a2a", drawn=False),
        model("OfficeChairModel", "basement/office_chair", [30.2, UP, 14.15]),
        # Storage room: boxes and the locker body (open at +x, its door below).
        block("StorageBoxes", 29.0, UP, 5.2, 30.6, UP + 1.2, 6.8, "#7a5a3a", drawn=False),
        model("StorageBoxesModel", "basement/storage_boxes", [29.8, UP, 6.0]),
        block("LockerBack", 23.1, UP, 7.4, 23.2, UP + 2.0, 8.6, "#44505a", drawn=False),
        block("LockerLeft", 23.1, UP, 7.4, 24.0, UP + 2.0, 7.5, "#44505a", drawn=False),
        block("LockerRight", 23.1, UP, 8.5, 24.0, UP + 2.0, 8.6, "#44505a", drawn=False),
        block("LockerTop", 23.1, UP + 1.95, 7.4, 24.0, UP + 2.0, 8.6, "#44505a", drawn=False),
        block("LockerShelf", 23.2, UP + 0.95, 7.5, 23.95, UP + 0.99, 8.5, "#56606a", drawn=False),
        model("LockerModel", "basement/locker", [23.1, UP, 8.0], color="#7a8a96"),
    ]
    objects.append(obj("Furniture", components=[comp("NavMeshSurface", walkable=False)], children=props))

    # ------------------------------------------------------------ doors
    objects.append(hinge_door("BathroomDoor", [5, 0, 7], -90, -180, 1.4))
    objects.append(hinge_door("LabDoor", [10, 0, 17], 0, -90, 1.4, locked=True, key="Lab Key", color="#a8c0a8"))
    # Hinged on the east jamb, so the open leaf lies clear of the way to the stairs.
    objects.append(hinge_door("StorageDoor", [30.4, UP, 11.1], 180, 90, 1.2, locked=True, key="Storage Key",
                              color="#c0a890"))
    objects.append(hinge_door("StorageLocker", [24.0, UP, 7.5], -90, 0, 1.0, tag="LockerDoor",
                              cls="LockerDoorManager", color="#7a8a96", height=2.0, speed=160,
                              look="basement/locker_door"))

    # ------------------------------------------------------------ the vault room: code lock, key holder
    lock_children = [obj("Panel", pos=[0.6, 0, 0.12], scale=[1.7, 0.5, 0.1], components=[hidden("#303438")]),
                     model("PanelModel", "basement/lock_panel", [0.6, 0, 0.12])]
    for d in range(1, 5):
        x = 0.6 * 0 + (d - 1) * 0.4
        lock_children.append(obj(f"CodeDial{d}", pos=[x, 0, 0], children=[
            obj("Drum", scale=[0.26, 0.06, 0.26], components=[hidden("#1a1a1a", "Cylinder")]), model("DrumModel", "basement/dial_drum", [0, 0, 0])] +
            dial_faces(d)))
        lock_children.append(obj(f"Probe{d}", pos=[x, 0, -0.35]))
        lock_children.append(source(f"Click{d}", "click", pos=[x, 0, 0], volume=0.6))
    vault_room = [
        obj("CodeLock", pos=[16.0, 1.4, 23.55], children=lock_children),
        obj("KeyHolder", pos=[21.0, 1.3, 23.75], tag="VaultKeyHolder", components=[
            comp("BoxCollider", size=[0.4, 0.4, 0.2]), comp("Animator", controller="KeyHolder")], children=[
            obj("Plate", scale=[0.36, 0.36, 0.06], components=[mesh("#a08a50", texture=STEEL)]),
            obj("Slot", pos=[0, 0, -0.04], scale=[0.1, 0.2, 0.02], components=[mesh("#101010")]),
            obj("KeyInHolder", active=False, pos=[0, 0, -0.08], scale=[0.06, 0.18, 0.03],
                components=[mesh("#e0a020", emissive="#402000")]),
        ]),
        lamp("Lamp", [19.0, 2.9, 20.5], intensity=1.0, rng=8),
        # The steel frame round the vault's doorway (drawn by its model).
        block("VaultFrameLeft", 17.75, 0, 23.8, 18.0, 2.45, 23.9, "#3a3e44", collider=False, drawn=False),
        block("VaultFrameRight", 19.6, 0, 23.8, 19.85, 2.45, 23.9, "#3a3e44", collider=False, drawn=False),
        block("VaultFrameTop", 17.75, 2.2, 23.8, 19.85, 2.45, 23.9, "#3a3e44", collider=False, drawn=False),
        model("VaultFrameModel", "basement/vault_frame", [18.8, 0, 23.85], color="#8a9098"),
    ]
    objects.append(obj("VaultRoom", children=vault_room))
    # The vault door: a heavy leaf on a hinge at its west edge, swung by its clip.
    objects.append(obj("VaultDoor", tag="Vault", pos=[18.0, 0, 24.0], components=[
        comp("BoxCollider", center=[0.8, 1.1, 0], size=[1.6, 2.2, 0.25]),
        comp("Animator", controller="VaultDoor")], children=[
        obj("Leaf", pos=[0.8, 1.1, 0], scale=[1.6, 2.2, 0.22], components=[hidden("#6a7078", texture="noise")]),
        obj("Wheel", pos=[0.8, 1.2, -0.14], euler=[90, 0, 0], scale=[0.5, 0.04, 0.5],
            components=[hidden("#9aa0a8", "Cylinder")]),
        model("Model", "basement/vault_door", [0, 0, 0], color="#8a8e96"),
    ]))

    # ------------------------------------------------------------ inside the vault
    vault = [
        obj("LeverHolder", pos=[16.7, 1.3, 26.0], tag="VaultLeverHolder", components=[
            comp("BoxCollider", size=[0.2, 0.5, 0.4])], children=[
            obj("Plate", scale=[0.08, 0.5, 0.4], components=[hidden("#505458")]), model("Model", "basement/holder_plate", [0, 0, 0])]),
        obj("GameLever", pos=[16.85, 1.3, 26.0], tag="VaultLeverPlaced", active=False, components=[
            comp("BoxCollider", center=[0.15, 0, 0], size=[0.4, 0.7, 0.5]),
            comp("Animator", controller="GameLever")], children=[
            obj("Arm", children=[obj("Bar", pos=[0.2, 0.15, 0], scale=[0.06, 0.4, 0.06], components=[hidden("#a02020")]),
                                 model("Model", "basement/lever", [0, 0, 0])]),
            source("Pull", "breaker_lever")]),
        obj("ValveHolder", pos=[20.8, 1.3, 26.0], tag="VaultValveHolder", components=[
            comp("BoxCollider", size=[0.2, 0.5, 0.5])], children=[
            obj("Plate", scale=[0.08, 0.5, 0.5], components=[hidden("#505458")]), model("Model", "basement/holder_plate", [0, 0, 0])]),
        obj("GameValve", pos=[20.65, 1.3, 26.0], tag="VaultValvePlaced", active=False, components=[
            comp("BoxCollider", center=[-0.15, 0, 0], size=[0.4, 0.6, 0.6]),
            comp("Animator", controller="GameValve")], children=[
            obj("Wheel", euler=[0, 0, 90], children=[obj("Rim", scale=[0.4, 0.04, 0.4],
                                                         components=[hidden("#2a6ab0", "Cylinder")]),
                                                     model("Model", "basement/valve_wheel", [0, 0, 0])]),
            source("Turn", "door_slide")]),
        obj("InnerGates", children=[
            obj("LeftGate", pos=[18.4, 1.1, 28.85], components=[
                comp("BoxCollider", size=[0.8, 2.2, 0.1]), comp("Animator", controller="LeftGate")], children=[
                obj("Bars", scale=[0.8, 2.2, 0.06], components=[hidden("#5a5e62")]), model("Model", "basement/gate", [0, 0, 0])]),
            obj("RightGate", pos=[19.2, 1.1, 28.85], components=[
                comp("BoxCollider", size=[0.8, 2.2, 0.1]), comp("Animator", controller="RightGate")], children=[
                obj("Bars", scale=[0.8, 2.2, 0.06], components=[hidden("#5a5e62")]), model("Model", "basement/gate", [0, 0, 0])]),
            sound("GateOpenSFX", "door_slide", pos=[18.8, 1.2, 28.8]),
        ]),
        lamp("VaultLamp", [18.8, 2.9, 26.5], color="#c8d8ff", intensity=0.7, rng=6),
    ]
    objects.append(obj("Vault", children=vault))

    # The rock in the tunnel, the bookshelf at its end, the ladder beyond.
    objects.append(obj("Rock", tag="RockPuzzle", pos=[18.8, 1.2, 30.8], components=[
        comp("BoxCollider", size=[2.4, 2.4, 1.4])], children=[
        obj("Boulder", scale=[2.3, 2.3, 1.4], components=[hidden("#5a5048", "Sphere")]),
        obj("Chunk", pos=[0.6, -0.7, -0.4], scale=[0.9, 0.8, 0.8], components=[hidden("#4a4038", "Sphere")]),
        model("Model", "basement/rock", [0, 0, 0], color="#7a7066"),
        source("Hit", "pickaxe_hit", pos=[0, 0, -0.7])]))
    objects.append(obj("BookShelf", tag="BookShelfMover", pos=[18.8, 0, 32.75], components=[
        comp("BoxCollider", center=[0, 1.2, 0], size=[2.4, 2.4, 0.4])], children=[
        obj("Case", pos=[0, 1.2, 0], scale=[2.4, 2.4, 0.4], components=[hidden("#4a3020")]),
        model("Model", "basement/bookshelf", [0, 0, 0]),
        source("Drag", "stone_drag", pos=[0, 1, 0])]))
    objects.append(obj("Ladder", tag="Ladder", pos=[18.8, 0, 36.75], components=[
        comp("BoxCollider", center=[0, 1.5, 0], size=[0.9, 3.0, 0.3])], children=[
        obj("RailL", pos=[-0.35, 2.5, 0], scale=[0.06, 5, 0.06], components=[hidden("#8a8a80")]),
        obj("RailR", pos=[0.35, 2.5, 0], scale=[0.06, 5, 0.06], components=[hidden("#8a8a80")]),
        model("Model", "basement/ladder", [0, 0, 0]),
    ] + [obj(f"Rung{i}", pos=[0, 0.3 + 0.35 * i, 0], scale=[0.7, 0.04, 0.04], components=[hidden("#8a8a80")])
         for i in range(14)]))
    objects.append(lamp("LadderLight", [18.8, 5.5, 36.3], color="#d0e0ff", intensity=1.2, rng=7))

    # ------------------------------------------------------------ lamps and the alarm
    # Dim pools a player can steer by: one over every corner of the loop and
    # over every doorway off it, with darkness between. Ordinary scene lights
    # that never move or switch.
    objects.append(obj("Lamps", children=[
        # The loop's four corners.
        lamp("CorridorLampSW", [6.3, 2.9, 6.3], intensity=1.1, rng=6.5),
        lamp("CorridorLampSE", [21.8, 2.9, 6.3], color="#ffc890", intensity=1.0, rng=6.5),
        lamp("CorridorLampNE", [21.8, 2.9, 15.9], intensity=1.0, rng=6.5),
        lamp("CorridorLampNW", [6.3, 2.9, 15.9], color="#ffc890", intensity=0.9, rng=6),
        # Outside the elevator, so the first step out shows the corridor going both ways.
        lamp("CorridorLampS", [14.0, 2.9, 6.3], color="#ffc890", intensity=1.1, rng=7),
        # Between the doorways of the room under the storage and the stairs.
        lamp("CorridorLampE", [21.8, 2.9, 9.6], intensity=0.8, rng=6),
        # The doorways: the library's, the bathroom's, the stairs', the lab's and the vault room's.
        lamp("CorridorLampW", [6.3, 2.9, 13.7], color="#ffc890", intensity=0.8, rng=5.5),
        lamp("BathroomDoorLamp", [5.8, 2.9, 7.7], color="#e0f0ff", intensity=0.5, rng=4),
        lamp("StairsDoorLamp", [22.2, 2.9, 13.2], intensity=0.8, rng=5),
        lamp("LabDoorLamp", [10.7, 2.9, 16.2], color="#d0e8ff", intensity=0.8, rng=5),
        lamp("VaultDoorLamp", [18.7, 2.9, 16.2], color="#ffb080", intensity=0.8, rng=5),
        lamp("CorridorLampN", [14.0, 2.9, 15.9], color="#ffb080", intensity=0.5, rng=5),
        lamp("LibraryLamp", [1.5, 2.9, 13.5], intensity=0.7, rng=6),
        lamp("LabLamp", [10.0, 2.9, 20.0], color="#d0e8ff", intensity=0.6, rng=7),
        lamp("BathroomLamp", [2.5, 2.9, 7.5], color="#e0f0ff", intensity=0.6, rng=5),
        lamp("UnderStorageLamp", [26.0, 2.9, 8.0], intensity=0.6, rng=5),
        lamp("StairsLamp", [26.0, UP + UPH - 0.1, 13.2], intensity=0.6, rng=6),
        lamp("StorageLamp", [27.0, UP + UPH - 0.1, 8.0], intensity=0.6, rng=6),
        lamp("ElevatorLamp", [14.0, 2.9, 2.6], color="#ff9060", intensity=0.8, rng=5),
    ]))
    objects.append(obj("Alarm", children=[
        obj("RotatingLights", active=False, pos=[19.0, 2.8, 20.5], components=[
            comp("RotateLight", rotationSpeed=180)], children=[
            obj("BeamA", euler=[30, 0, 0], components=[comp("Light", type="Spot", color="#ff2010", intensity=3.0,
                                                             range=12, spot_angle=50)]),
            obj("BeamB", euler=[30, 180, 0], components=[comp("Light", type="Spot", color="#ff2010",
                                                               intensity=3.0, range=12, spot_angle=50)]),
            obj("Beacon", scale=[0.25, 0.2, 0.25], components=[mesh("#ff3020", "Cylinder", unlit=True)]),
        ]),
        obj("RedLight", active=False, pos=[19.0, 2.5, 22.0], components=[
            comp("Light", type="Point", color="#ff1a10", intensity=1.2, range=10)]),
        sound("VaultOpenSFX", "vault_open", pos=[18.8, 1.2, 24.0]),
        sound("VaultAlarmSFX", "alarm", pos=[19.0, 2.5, 20.5], volume=0.6),
        sound("RealAlarm", "alarm", pos=[14.0, 2.5, 11.0], volume=0.35, loop=True),
    ]))

    objects.append(reverb_areas())
    # The player's dread of the creature: a heartbeat, and the camera's vignette and bleach.
    objects.append(obj("Dread", components=[
        comp("Dread", Creature="Creature", Heartbeat="Dread/Heartbeat#AudioSource",
             Vignette="PlayerRig/Player/Camera#VignetteEffect", ColourShift="PlayerRig/Player/Camera#BleachEffect")],
        children=[obj("Heartbeat", components=[
            comp("AudioSource", clip="dread_heartbeat", volume=0, loop=True, play_on_activate=False)])]))

    # The closing fade over everything.
    objects.append(obj("EndFadeScreen", active=False, components=[comp("Canvas", sort_order=20)], children=[
        obj("Black", components=[comp("UiRect", anchor_min=[0, 0], anchor_max=[1, 1], size=[0, 0]),
                                 comp("Image", color=[0, 0, 0, 1])])]))
    return {"objects": objects}


# ---------------------------------------------------------------- clips and controllers

def clip(name, length, tracks, events=None):
    out = {"length": length, "tracks": tracks}
    if events:
        out["events"] = events
    return name, out


def one_state_controller(state):
    return {"states": [{"name": "Idle"}, {"name": state, "clip": state}], "default": "Idle"}


CLIPS = [
    clip("KeyHoldDown", 0.6, [
        {"path": "KeyInHolder", "property": "active", "keys": [[0, True]]},
        {"path": "Plate", "property": "position", "keys": [[0, [0, 0, 0]], [0.6, [0, -0.05, 0.02]]]}]),
    clip("VaultOpen", 3.0, [
        {"path": "", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.4, [0, -4, 0]], [3.0, [0, -105, 0]]]}]),
    clip("LeverPull", 0.6, [
        {"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.6, [0, 0, -70]]]}]),
    clip("ValveRotate", 1.2, [
        {"path": "Wheel", "property": "rotation",
         "keys": [[0, [0, 0, 90]], [0.4, [120, 0, 90]], [0.8, [240, 0, 90]], [1.2, [359, 0, 90]]]}]),
    clip("LeftGateOpen", 2.0, [
        {"path": "", "property": "position", "keys": [[0, [18.4, 1.1, 28.85]], [2.0, [17.5, 1.1, 28.85]]]}]),
    clip("RightGateOpen", 2.0, [
        {"path": "", "property": "position", "keys": [[0, [19.2, 1.1, 28.85]], [2.0, [20.1, 1.1, 28.85]]]}]),
]
# The creature's catch: the catch camera, its light and the three sounds come
# on while the model lunges at the camera (its "Catch" clip).
CLIPS += [
    clip("CreatureCaught", 2.5, [
        {"path": "CatchCamera", "property": "active", "keys": [[0, True]]},
        {"path": "CatchSounds/Boom", "property": "active", "keys": [[0, True]]},
        {"path": "CatchSounds/HeartBeat", "property": "active", "keys": [[0, False], [0.3, True]]},
        {"path": "CatchSounds/Scream", "property": "active", "keys": [[0, False], [0.5, True]]}],
        # One jolt of the catch camera at the boom. A method event fires once;
        # a key on the request flag would hold it for frames and start a shake
        # in each, every one from where the last had jolted the camera to.
        [{"time": 0, "target": "CatchCamera#ShakeCam", "method": "Shake"}]),
]
# The creature's states, each a clip of its model: at rest, walking its patrol,
# running a chase, looking about at a waypoint, shoving a door open, the catch.
# The patrol and the chase blend the walk and the run by the creature's speed
# (each full at its "at", in metres a second); the chase leans to the run.
LOCOMOTION_PATROL = [{"clip": "Walk", "at": 2.0}, {"clip": "Run", "at": 4.0}]
LOCOMOTION_CHASE = [{"clip": "Walk", "at": 1.0}, {"clip": "Run", "at": 3.0}]
CREATURE_CONTROLLER = {
    "states": [{"name": "Idle", "motion": "Idle", "loop": True, "fade": 0.3},
               {"name": "Walk", "motion": LOCOMOTION_PATROL, "loop": True, "fade": 0.25},
               {"name": "Run", "motion": LOCOMOTION_CHASE, "loop": True, "fade": 0.2},
               {"name": "Search", "motion": "Search", "loop": True, "fade": 0.4},
               {"name": "Door", "motion": "Door", "fade": 0.15},
               {"name": "Caught", "clip": "CreatureCaught", "motion": "Catch", "fade": 0.08}],
    "parameters": {"IsMoving": False, "IsCaught": False, "IsChasing": False, "IsSearching": False,
                   "OpensDoor": False},
    "transitions": [{"from": "*", "to": "Caught", "when": {"IsCaught": True}},
                    {"from": "Caught", "to": "Idle", "when": {"IsCaught": False}},
                    # A trigger: the door probe sets it as it opens a door.
                    {"from": "*", "to": "Door", "when": {"OpensDoor": True, "IsCaught": False}},
                    {"from": "Door", "to": "Run", "at_end": True, "when": {"IsMoving": True, "IsChasing": True}},
                    {"from": "Door", "to": "Walk", "at_end": True, "when": {"IsMoving": True}},
                    {"from": "Door", "to": "Idle", "at_end": True, "when": {}},
                    {"from": "Idle", "to": "Run", "when": {"IsMoving": True, "IsChasing": True}},
                    {"from": "Idle", "to": "Walk", "when": {"IsMoving": True}},
                    {"from": "Idle", "to": "Search", "when": {"IsSearching": True}},
                    {"from": "Search", "to": "Run", "when": {"IsMoving": True, "IsChasing": True}},
                    {"from": "Search", "to": "Walk", "when": {"IsMoving": True}},
                    {"from": "Search", "to": "Idle", "when": {"IsSearching": False}},
                    {"from": "Walk", "to": "Run", "when": {"IsMoving": True, "IsChasing": True}},
                    {"from": "Run", "to": "Walk", "when": {"IsMoving": True, "IsChasing": False}},
                    {"from": "Walk", "to": "Search", "when": {"IsMoving": False, "IsSearching": True}},
                    {"from": "Run", "to": "Search", "when": {"IsMoving": False, "IsSearching": True}},
                    {"from": "Walk", "to": "Idle", "when": {"IsMoving": False}},
                    {"from": "Run", "to": "Idle", "when": {"IsMoving": False}}],
    "default": "Idle",
}
CONTROLLERS = {
    "KeyHolder": "KeyHoldDown",
    "VaultDoor": "VaultOpen",
    "GameLever": "LeverPull",
    "GameValve": "ValveRotate",
    "LeftGate": "LeftGateOpen",
    "RightGate": "RightGateOpen",
}

# ---------------------------------------------------------------- digit pictures

SEGMENTS = {  # a b c d e f g
    0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc", 7: "abc", 8: "abcdefg",
    9: "abcdfg",
}


def digit_png(path, d, size=64):
    bg, fg = (216, 207, 168, 255), (32, 24, 16, 255)
    px = [[bg for _ in range(size)] for _ in range(size)]
    l, r, t, m, b, w = 18, 46, 8, 32, 56, 6

    def rect(x0, y0, x1, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = fg

    seg = {"a": (l, t, r, t + w), "g": (l, m - w // 2, r, m + w // 2), "d": (l, b - w, r, b),
           "f": (l, t, l + w, m), "b": (r - w, t, r, m), "e": (l, m, l + w, b), "c": (r - w, m, r, b)}
    for s in SEGMENTS[d]:
        rect(*seg[s])
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    with open(os.path.join(ROOT, "scenes", "BASETEST.scene.json"), "w") as f:
        f.write("// The main basement. Written by tools/make_basetest.py: change the layout there.\n")
        json.dump(scene(), f, indent=1)
        f.write("\n")
    for name, data in CLIPS:
        with open(os.path.join(ROOT, "animations", f"{name}.anim.json"), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
    for name, state in CONTROLLERS.items():
        with open(os.path.join(ROOT, "animations", f"{name}.controller.json"), "w") as f:
            json.dump(one_state_controller(state), f, indent=1)
            f.write("\n")
    with open(os.path.join(ROOT, "animations", "Creature.controller.json"), "w") as f:
        json.dump(CREATURE_CONTROLLER, f, indent=1)
        f.write("\n")
    os.makedirs(os.path.join(ROOT, "textures", "dials"), exist_ok=True)
    for d in range(10):
        digit_png(os.path.join(ROOT, "textures", "dials", f"digit{d}.png"), d)


if __name__ == "__main__":
    main()
