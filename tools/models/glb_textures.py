"""Gives an exported .glb the texture sets its materials name.

Blender writes the geometry and each material's factors; a material named
"pbr/<set>" then gets the set's pictures from content/textures/pbr as
outside images (content names, shared by every model, never copied into
one): <set>_color.png as base colour, <set>_normal.png as normal map and
<set>_orm.png as occlusion and metallic-roughness. The factors go to white
where a picture carries the colour. Only the JSON chunk changes.
"""
import json
import os
import struct

CONTENT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "content"))


def read_glb(path):
    data = open(path, "rb").read()
    magic, version, length = struct.unpack_from("<III", data, 0)
    assert magic == 0x46546C67 and version == 2, path + " is not a glTF 2 binary"
    chunks, at = [], 12
    while at < length:
        size, kind = struct.unpack_from("<II", data, at)
        chunks.append((kind, data[at + 8:at + 8 + size]))
        at += 8 + size
    doc = json.loads(chunks[0][1].decode("utf-8"))
    return doc, [c for c in chunks[1:]]


def write_glb(path, doc, rest):
    text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
    text += b" " * ((4 - len(text) % 4) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text
    for kind, payload in rest:
        payload += b"\0" * ((4 - len(payload) % 4) % 4)
        body += struct.pack("<II", len(payload), kind) + payload
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body)


def attach(path):
    doc, rest = read_glb(path)
    images, textures = doc.setdefault("images", []), doc.setdefault("textures", [])
    doc.setdefault("samplers", [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}])

    def texture(uri):
        if not os.path.exists(os.path.join(CONTENT, uri)):
            return None
        for i, t in enumerate(textures):
            if images[t["source"]].get("uri") == uri:
                return i
        images.append({"uri": uri})
        textures.append({"sampler": 0, "source": len(images) - 1})
        return len(textures) - 1

    for mat in doc.get("materials", []):
        name = mat.get("name", "")
        if not name.startswith("pbr/"):
            continue
        base = "textures/pbr/" + name[4:]
        pbr = mat.setdefault("pbrMetallicRoughness", {})
        color = texture(base + "_color.png")
        if color is not None:
            pbr["baseColorTexture"] = {"index": color}
        orm = texture(base + "_orm.png")
        if orm is not None:
            pbr["metallicRoughnessTexture"] = {"index": orm}
            pbr["metallicFactor"] = 1.0
            pbr["roughnessFactor"] = 1.0
            mat["occlusionTexture"] = {"index": orm}
        normal = texture(base + "_normal.png")
        if normal is not None:
            mat["normalTexture"] = {"index": normal}
    if not images:
        for key in ("images", "textures", "samplers"):
            doc.pop(key, None)
    write_glb(path, doc, rest)
