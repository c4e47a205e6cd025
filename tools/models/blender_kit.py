"""What every prop script shares: bevelled boxes and cylinders built with
bmesh, unwrapped by projection in metres (so a texture set tiles the same on
every prop), materials named after the texture sets of
content/textures/pbr, and the export to .glb.

Blender's axes are kept: Z up, a prop's front facing -Y. The exporter turns
them into glTF's, and the engine's loader into its own.
"""
import math
import os

import bmesh
import bpy
from mathutils import Matrix, Vector

# Metres per texture repeat of the tiling sets.
TILE_METRES = 1.0


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def material(name, color=(1, 1, 1, 1), metallic=0.0, roughness=0.5, emission=None):
    """A material whose name is a texture set ("pbr/wood") or a plain one ("plain/black")."""
    m = bpy.data.materials.get(name)
    if m:
        return m
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = color
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    if emission:
        bsdf.inputs["Emission"].default_value = (*emission, 1)
        if "Emission Strength" in bsdf.inputs:
            bsdf.inputs["Emission Strength"].default_value = 1.0
    return m


class Builder:
    """Collects geometry per material into one bmesh each, and makes one
    object per material at the end (the engine merges by material anyway)."""

    def __init__(self, name):
        self.name = name
        self.meshes = {}

    def bm(self, mat):
        if mat.name not in self.meshes:
            self.meshes[mat.name] = (bmesh.new(), mat)
        return self.meshes[mat.name][0]

    def add(self, mat, piece):
        """Appends a finished piece (a bmesh of its own) to its material's mesh."""
        scratch = bpy.data.meshes.get("_scratch") or bpy.data.meshes.new("_scratch")
        piece.to_mesh(scratch)
        piece.free()
        self.bm(mat).from_mesh(scratch)

    def box(self, mat, size, center, bevel=0.0, segments=1, uv=None):
        """A box of size (x, y, z) about center; edges bevelled by bevel metres.
        uv: None for projection in metres, else a function (face normal, local
        point in 0..1 of the box) -> (u, v)."""
        bm = bmesh.new()
        bmesh.ops.create_cube(bm, size=1.0)
        for v in bm.verts:
            v.co = Vector((v.co.x * size[0], v.co.y * size[1], v.co.z * size[2]))
        if bevel > 0:
            bmesh.ops.bevel(bm, geom=list(bm.edges) + list(bm.verts), offset=min(bevel, min(size) * 0.45),
                            segments=segments, affect="EDGES", profile=0.5)
        for v in bm.verts:
            v.co += Vector(center)
        bm.normal_update()
        self.unwrap(bm, bm.faces, size, center, uv)
        self.add(mat, bm)

    def cylinder(self, mat, radius, height, center, segments=12, bevel=0.0, uv=None, cap_top=True,
                 cap_bottom=True, radius_top=None, seam=math.pi):
        """uv: a function ("side", (a, b)) or ("cap", (x, y)) -> (u, v); a runs
        0..1 round the side from the seam angle (about z, from +x)."""
        bm = bmesh.new()
        bmesh.ops.create_cone(bm, cap_ends=True, cap_tris=False, segments=segments, radius1=radius,
                              radius2=radius if radius_top is None else radius_top, depth=height)
        bm.normal_update()
        if not cap_bottom or not cap_top:
            drop = [f for f in bm.faces if abs(f.normal.z) > 0.99 and
                    ((f.normal.z < 0 and not cap_bottom) or (f.normal.z > 0 and not cap_top))]
            bmesh.ops.delete(bm, geom=drop, context="FACES_ONLY")
        if bevel > 0:
            rims = [e for e in bm.edges
                    if len(e.link_faces) == 2 and abs(e.link_faces[0].normal.z - e.link_faces[1].normal.z) > 0.5]
            bmesh.ops.bevel(bm, geom=rims, offset=bevel, segments=1, affect="EDGES", profile=0.5)
        for v in bm.verts:
            v.co += Vector(center)
        bm.normal_update()
        uv_layer = bm.loops.layers.uv.verify()
        for f in bm.faces:
            # The wrap's seam: a face across it keeps its corners on one side.
            first = None
            for loop in f.loops:
                p = loop.vert.co - Vector(center)
                if uv and abs(f.normal.z) < 0.7:
                    a = ((math.atan2(p.y, p.x) - seam) / (2 * math.pi)) % 1.0
                    if first is None:
                        first = a
                    elif a - first > 0.5:
                        a -= 1.0
                    elif first - a > 0.5:
                        a += 1.0
                    loop[uv_layer].uv = uv("side", (a, p.z / height + 0.5))
                elif uv:
                    loop[uv_layer].uv = uv("cap", (p.x / (2 * radius) + 0.5, p.y / (2 * radius) + 0.5))
                else:
                    loop[uv_layer].uv = self.project(f.normal, loop.vert.co)
        self.add(mat, bm)

    def cylinder_along(self, mat, axis, radius, length, center, segments=12, bevel=0.0, radius_end=None):
        """A cylinder lying along "x" or "y" (a wheel, a pipe, a handle rail), its
        faces unwrapped by projection in metres like a box."""
        bm = bmesh.new()
        bmesh.ops.create_cone(bm, cap_ends=True, cap_tris=False, segments=segments, radius1=radius,
                              radius2=radius if radius_end is None else radius_end, depth=length)
        if bevel > 0:
            bm.normal_update()
            rims = [e for e in bm.edges
                    if len(e.link_faces) == 2 and abs(e.link_faces[0].normal.z - e.link_faces[1].normal.z) > 0.5]
            bmesh.ops.bevel(bm, geom=rims, offset=bevel, segments=1, affect="EDGES", profile=0.5)
        turn = Matrix.Rotation(math.pi / 2, 4, "Y" if axis == "x" else "X")
        bmesh.ops.transform(bm, matrix=Matrix.Translation(Vector(center)) @ turn, verts=bm.verts)
        bm.normal_update()
        uv_layer = bm.loops.layers.uv.verify()
        for f in bm.faces:
            for loop in f.loops:
                loop[uv_layer].uv = self.project(f.normal, loop.vert.co)
        self.add(mat, bm)

    def polygon_prism(self, mat, outline, y0, y1):
        """A prism from an outline of (x, z) points (counter-clockwise seen from
        -y) swept from y0 to y1: a gable roof, a ramp, a wedge."""
        bm = bmesh.new()
        front = [bm.verts.new((x, y0, z)) for x, z in outline]
        back = [bm.verts.new((x, y1, z)) for x, z in outline]
        bm.faces.new(front)
        bm.faces.new(list(reversed(back)))
        n = len(outline)
        for i in range(n):
            j = (i + 1) % n
            bm.faces.new((front[j], front[i], back[i], back[j]))
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        bm.normal_update()
        uv_layer = bm.loops.layers.uv.verify()
        for f in bm.faces:
            for loop in f.loops:
                loop[uv_layer].uv = self.project(f.normal, loop.vert.co)
        self.add(mat, bm)

    @staticmethod
    def project(normal, co):
        n = normal
        if abs(n.z) >= abs(n.x) and abs(n.z) >= abs(n.y):
            return (co.x / TILE_METRES, co.y / TILE_METRES)
        if abs(n.x) >= abs(n.y):
            return (co.y / TILE_METRES, co.z / TILE_METRES)
        return (co.x / TILE_METRES, co.z / TILE_METRES)

    def unwrap(self, bm, faces, size, center, uv):
        uv_layer = bm.loops.layers.uv.verify()
        for f in faces:
            for loop in f.loops:
                if uv:
                    local = [(loop.vert.co[i] - center[i]) / size[i] + 0.5 for i in range(3)]
                    loop[uv_layer].uv = uv(f.normal, local)
                else:
                    loop[uv_layer].uv = self.project(f.normal, loop.vert.co)

    def collider_box(self, name, size, center):
        """A node the engine takes as a collider (its name ends in _collider)."""
        bm = bmesh.new()
        new = bmesh.ops.create_cube(bm, size=1.0)
        for v in new["verts"]:
            v.co = Vector((v.co.x * size[0] + center[0], v.co.y * size[1] + center[1], v.co.z * size[2] + center[2]))
        mesh = bpy.data.meshes.new(name)
        bm.to_mesh(mesh)
        bm.free()
        obj = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        return obj

    def finish(self):
        root = bpy.data.objects.new(self.name, None)
        bpy.context.scene.collection.objects.link(root)
        for mat_name, (bm, mat) in self.meshes.items():
            bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-5)
            mesh = bpy.data.meshes.new(self.name + "_" + mat_name.replace("/", "_"))
            bm.to_mesh(mesh)
            bm.free()
            mesh.materials.append(mat)
            for poly in mesh.polygons:
                poly.use_smooth = True
            # Smooth across the bevels, sharp at real corners.
            mesh.use_auto_smooth = True
            mesh.auto_smooth_angle = math.radians(40)
            obj = bpy.data.objects.new(mesh.name, mesh)
            bpy.context.scene.collection.objects.link(obj)
            obj.parent = root
        return root


def export(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    kwargs = dict(filepath=path, export_format="GLB", export_apply=True, export_texcoords=True,
                  export_normals=True, export_tangents=False, export_materials="EXPORT", export_colors=False,
                  export_cameras=False, export_lights=False, export_yup=True)
    try:
        bpy.ops.export_scene.gltf(**kwargs, export_image_format="NONE")
    except TypeError:
        bpy.ops.export_scene.gltf(**kwargs)
