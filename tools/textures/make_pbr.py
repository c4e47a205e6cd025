#!/usr/bin/env python3
"""Makes the game's PBR texture sets from code: numpy noise, Pillow for the
labels' lettering. Writes content/textures/pbr/<set>_color.png, _normal.png
and _orm.png (occlusion in red, roughness in green, metallic in blue, as glTF
reads them), the pack label atlas and the store's signs (content/textures/signs).
Every set tiles; the same seed gives the same files.

    python3 tools/textures/make_pbr.py [--out content/textures/pbr]
"""
import argparse
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SIZE = 512
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def value_noise(rng, size, cells):
    """Tileable value noise: a random grid of cells x cells, smoothly interpolated."""
    grid = rng.random((cells, cells))
    t = np.arange(size) * cells / size
    i0 = np.floor(t).astype(int)
    f = t - i0
    f = f * f * (3 - 2 * f)
    i1 = (i0 + 1) % cells
    rows0 = grid[i0][:, i0] * (1 - f)[None, :] + grid[i0][:, i1] * f[None, :]
    rows1 = grid[i1][:, i0] * (1 - f)[None, :] + grid[i1][:, i1] * f[None, :]
    return rows0 * (1 - f)[:, None] + rows1 * f[:, None]


def fractal(rng, size, base_cells, octaves, falloff=0.5):
    total = np.zeros((size, size))
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        total += value_noise(rng, size, base_cells * 2 ** o) * amp
        norm += amp
        amp *= falloff
    return total / norm


def normal_from_height(h, strength):
    dx = (np.roll(h, -1, axis=1) - np.roll(h, 1, axis=1)) * 0.5 * strength
    dy = (np.roll(h, -1, axis=0) - np.roll(h, 1, axis=0)) * 0.5 * strength
    n = np.stack([-dx, dy, np.ones_like(h)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    return ((n * 0.5 + 0.5) * 255).round().astype(np.uint8)


def save(out, name, color, height, strength, roughness, metallic, occlusion=None, maps=("normal", "orm")):
    """Writes the set's pictures. Each map costs the game's software
    rasteriser a fetch for every pixel of it, so a set whose relief or
    roughness would not show leaves that map out (maps), and its material
    gives the value as a factor instead."""
    os.makedirs(out, exist_ok=True)
    c = np.clip(color * 255, 0, 255).round().astype(np.uint8)
    Image.fromarray(c, "RGB").save(os.path.join(out, name + "_color.png"), optimize=True)
    if "normal" in maps:
        Image.fromarray(normal_from_height(height, strength), "RGB").save(
            os.path.join(out, name + "_normal.png"), optimize=True)
    if "orm" not in maps:
        return
    occ = np.ones_like(height) if occlusion is None else occlusion
    orm = np.stack([occ, np.broadcast_to(roughness, height.shape), np.broadcast_to(metallic, height.shape)], -1)
    Image.fromarray(np.clip(orm * 255, 0, 255).round().astype(np.uint8), "RGB").save(
        os.path.join(out, name + "_orm.png"), optimize=True)


def tint(rgb, shade):
    return np.asarray(rgb)[None, None, :] * shade[..., None]


def painted_metal(rng, out):
    # Shop-fitting paint: an orange-peel surface, a few chips showing darker metal.
    peel = fractal(rng, SIZE, 32, 3)
    chips = fractal(rng, SIZE, 8, 4) > 0.8
    shade = 0.92 + 0.08 * peel
    color = tint((0.80, 0.81, 0.80), shade)
    color[chips] = color[chips] * 0.8
    rough = 0.42 + 0.1 * peel
    rough = np.where(chips, 0.6, rough)
    metal = np.where(chips, 1.0, 0.0)
    save(out, "painted_metal", color, peel * 0.6 - chips * 0.4, 2.0, rough, metal, maps=("orm",))


def pegboard(rng, out):
    # The gondolas' back panels: painted steel punched every 25 mm (40 holes a
    # metre, at one repeat a metre).
    peel = fractal(rng, SIZE, 32, 3)
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    pitch = SIZE / 40
    d = np.hypot((x % pitch) - pitch / 2, (y % pitch) - pitch / 2)
    hole = d < pitch * 0.2
    rim = np.clip(1 - (d - pitch * 0.2) / (pitch * 0.12), 0, 1) * ~hole
    color = tint((0.80, 0.81, 0.80), 0.92 + 0.08 * peel - 0.08 * rim)
    color[hole] = (0.08, 0.08, 0.09)
    save(out, "pegboard", color, peel * 0.3 - hole * 1.0 - rim * 0.3, 3.0, np.where(hole, 1.0, 0.45), 0.0,
         np.where(hole, 0.2, 1.0 - 0.3 * rim), maps=())


def wood(rng, out):
    # Varnished planks along u: grain stripes bent by noise, seams between planks.
    y, x = np.mgrid[0:SIZE, 0:SIZE] / SIZE
    warp = fractal(rng, SIZE, 4, 3)
    grain = np.sin((y * 38 + warp * 6) * np.pi * 2) * 0.5 + 0.5
    fine = fractal(rng, SIZE, 64, 2)
    plank = (np.floor(y * 4) % 2)
    shade = 0.72 + 0.18 * grain + 0.08 * fine - 0.06 * plank
    seam = (np.abs((y * 4) % 1 - 0.5) > 0.49)
    shade = np.where(seam, 0.35, shade)
    color = tint((0.55, 0.36, 0.20), shade)
    height = grain * 0.3 - seam * 1.0
    save(out, "wood", color, height, 3.0, 0.55 - 0.1 * grain, 0.0, np.where(seam, 0.5, 1.0))


def laminate(rng, out):
    # The counter's pale grey laminate, with a fine speckle.
    speck = fractal(rng, SIZE, 128, 2)
    blot = fractal(rng, SIZE, 8, 3)
    shade = 0.9 + 0.06 * speck + 0.04 * blot
    save(out, "laminate", tint((0.74, 0.74, 0.72), shade), speck * 0.2, 1.0, 0.5 + 0.1 * blot, 0.0, maps=())


def plastic(rng, out):
    # Dark textured plastic of the register.
    grain = fractal(rng, SIZE, 96, 2)
    save(out, "plastic", tint((0.16, 0.17, 0.18), 0.9 + 0.1 * grain), grain, 1.5, 0.45 + 0.1 * grain, 0.0,
         maps=("orm",))


def brushed_steel(rng, out):
    # Streaks along u, as a brushed steel trim.
    streak = rng.random((SIZE, 1)) * np.ones((1, SIZE))
    streak = 0.7 * streak + 0.3 * fractal(rng, SIZE, 64, 2)
    save(out, "brushed_steel", tint((0.78, 0.79, 0.80), 0.85 + 0.15 * streak), streak * 0.3, 1.0,
         0.3 + 0.15 * streak, 1.0, maps=("orm",))


def cardboard(rng, out):
    # Brown board with faint flutes under the liner, and scuffs.
    y, x = np.mgrid[0:SIZE, 0:SIZE] / SIZE
    flute = np.sin(x * 64 * np.pi * 2) * 0.5 + 0.5
    scuff = fractal(rng, SIZE, 16, 4)
    shade = 0.85 + 0.05 * flute + 0.12 * (scuff - 0.5)
    save(out, "cardboard", tint((0.62, 0.47, 0.30), shade), flute * 0.15 + scuff * 0.2, 1.5, 0.85, 0.0, maps=())


# The basements' sets. Their colour maps stay near white on average, so the
# scene's tint of a wall or floor still sets its colour. Walls and floors draw
# the colour map alone, and the props made of them light well enough on their
# materials' factors, so these sets are colour maps only: every map a model
# samples costs the software rasteriser a fetch for every pixel it covers.

def basement_concrete(rng, out):
    # Cast concrete: a blotchy cement shade, pores, shuttering seams every half metre, damp stains.
    blot = fractal(rng, SIZE, 4, 4)
    fine = fractal(rng, SIZE, 64, 2)
    pores = fractal(rng, SIZE, 128, 1) > 0.86
    y, x = np.mgrid[0:SIZE, 0:SIZE] / SIZE
    seam = np.abs((y * 2) % 1 - 0.5) > 0.495
    stain = np.clip((fractal(rng, SIZE, 2, 3) - 0.55) * 3, 0, 1)
    shade = 0.86 + 0.12 * (blot - 0.5) + 0.08 * (fine - 0.5) - 0.25 * pores - 0.18 * seam - 0.22 * stain
    color = tint((0.97, 0.96, 0.93), shade)
    height = fine * 0.4 - pores * 0.6 - seam * 0.5
    save(out, "basement_concrete", color, height, 2.0, 0.85 + 0.1 * stain, 0.0, maps=())


def basement_plaster(rng, out):
    # Painted plaster gone damp: trowel marks, flaking paint showing grey render, mould blooms.
    trowel = fractal(rng, SIZE, 8, 3)
    flake = fractal(rng, SIZE, 12, 4) > 0.72
    mould = np.clip((fractal(rng, SIZE, 3, 4) - 0.5) * 2.5, 0, 1)
    speck = fractal(rng, SIZE, 128, 1)
    shade = 0.9 + 0.06 * (trowel - 0.5) + 0.04 * (speck - 0.5)
    color = tint((0.98, 0.97, 0.92), shade)
    color[flake] = tint((0.70, 0.69, 0.66), shade)[flake]
    color = color * (1 - 0.45 * mould[..., None]) + np.asarray((0.35, 0.38, 0.3)) * 0.45 * mould[..., None]
    save(out, "basement_plaster", color, trowel * 0.3 - flake * 0.3, 1.5, 0.8, 0.0, maps=())


def basement_tiles(rng, out):
    # Glazed 12.5 cm tiles (eight a metre) with dark grout, grime in the joints, a few cracked.
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    pitch = SIZE / 8
    gx, gy = x % pitch, y % pitch
    grout = (np.minimum(gx, pitch - gx) < 2.5) | (np.minimum(gy, pitch - gy) < 2.5)
    cell = (x // pitch).astype(int) * 8 + (y // pitch).astype(int)
    per_tile = rng.random(64)[cell]
    grime = fractal(rng, SIZE, 6, 4)
    cracked = rng.random(64)[cell] > 0.88
    crack = (np.abs(fractal(rng, SIZE, 16, 3) - 0.5) < 0.004) & cracked
    shade = 0.93 + 0.05 * (per_tile - 0.5) - 0.15 * np.clip(grime - 0.55, 0, 1)
    color = tint((0.95, 0.97, 0.96), shade)
    color[grout] = tint((0.42, 0.41, 0.37), 0.8 + 0.4 * grime)[grout]
    color[crack & ~grout] *= 0.55
    height = np.where(grout, -1.0, 0.0) - crack * 0.5
    save(out, "basement_tiles", color, height, 3.0, np.where(grout, 0.9, 0.18 + 0.2 * grime), 0.0,
         np.where(grout, 0.6, 1.0), maps=())


def rusted_metal(rng, out):
    # Grey-green paint on steel, rusted through in patches and streaked down (v) from them.
    paint = fractal(rng, SIZE, 24, 3)
    patch = fractal(rng, SIZE, 6, 5)
    rust = np.clip((patch - 0.52) * 6, 0, 1)
    streak = np.clip(rust + 0.35 * np.roll(rust, SIZE // 12, axis=0) * fractal(rng, SIZE, 64, 1), 0, 1)
    pit = fractal(rng, SIZE, 96, 2)
    base = tint((0.56, 0.60, 0.56), 0.9 + 0.1 * paint)
    rust_col = tint((0.55, 0.28, 0.12), 0.75 + 0.35 * pit)
    color = base * (1 - streak[..., None]) + rust_col * streak[..., None]
    height = -rust * 0.4 + pit * 0.3 * rust
    save(out, "rusted_metal", color, height, 2.5, 0.55 + 0.4 * rust, 0.3 * (1 - rust), maps=())


def basement_dirt(rng, out):
    # Packed earth with grit and small stones: the cell's and the tunnel's floor.
    clump = fractal(rng, SIZE, 8, 5)
    grit = fractal(rng, SIZE, 128, 1)
    stones = fractal(rng, SIZE, 48, 2) > 0.78
    shade = 0.8 + 0.25 * (clump - 0.5) + 0.1 * (grit - 0.5) + 0.15 * stones
    save(out, "basement_dirt", tint((0.98, 0.93, 0.84), shade), clump * 0.4 + stones * 0.5, 2.0, 0.95, 0.0,
         maps=())


def book_spines(rng, out):
    # Rows of book spines, 16 books across a repeat, four rows: cloth colours,
    # bands and a title block; a shelf's book boxes take a row each.
    w = 512
    img = np.zeros((w, w, 3))
    palette = np.array([(0.45, 0.12, 0.1), (0.12, 0.2, 0.35), (0.15, 0.3, 0.18), (0.5, 0.4, 0.2),
                        (0.3, 0.25, 0.2), (0.55, 0.5, 0.42), (0.2, 0.18, 0.16), (0.38, 0.1, 0.22)])
    y, x = np.mgrid[0:w, 0:w]
    for row in range(4):
        y0, y1 = row * w // 4, (row + 1) * w // 4
        edges = np.sort(np.concatenate([[0, w], rng.choice(np.arange(12, w - 12, 4), 15, replace=False)]))
        for a, b in zip(edges[:-1], edges[1:]):
            c = palette[rng.integers(len(palette))] * rng.uniform(0.8, 1.2)
            top = y0 + int(rng.uniform(0, 0.2) * (y1 - y0))
            img[top:y1, a:b] = c
            img[y0:top, a:b] = (0.04, 0.035, 0.03)
            for band in rng.choice([0.2, 0.3, 0.75, 0.85], 2, replace=False):
                yb = top + int(band * (y1 - top))
                img[yb:yb + 3, a + 1:b - 1] = (0.75, 0.62, 0.3)
            yt = top + int(0.4 * (y1 - top))
            img[yt:yt + int(0.2 * (y1 - top)), a + 3:b - 3] = c * 0.6 + 0.25
            img[y0:y1, a:a + 1] *= 0.4
    wear = fractal(rng, w, 64, 2)
    img *= (0.85 + 0.2 * wear)[..., None]
    os.makedirs(out, exist_ok=True)
    Image.fromarray(np.clip(img * 255, 0, 255).round().astype(np.uint8), "RGB").save(
        os.path.join(out, "book_spines_color.png"), optimize=True)


def newsprint(rng, out):
    # A folded local paper's front page: masthead, a headline bar and columns of grey lines.
    w = 512
    img = Image.new("RGB", (w, w), (222, 214, 192))
    d = ImageDraw.Draw(img)
    d.text((24, 14), "THE EVENING POST", font=ImageFont.truetype(FONT, 40), fill=(30, 28, 26))
    d.rectangle([20, 70, w - 20, 73], fill=(40, 38, 34))
    d.text((24, 84), "STORE CLOSED AFTER", font=ImageFont.truetype(FONT, 30), fill=(20, 18, 16))
    d.text((24, 122), "NIGHT DISAPPEARANCE", font=ImageFont.truetype(FONT, 30), fill=(20, 18, 16))
    d.rectangle([24, 170, 230, 320], fill=(120, 116, 106))
    for col in range(4):
        x0 = 24 + col * 120
        for line in range(30):
            yl = 170 + line * 11 if col > 1 or line > 14 else 330 + (line % 15) * 11
            if yl > w - 20:
                continue
            d.rectangle([x0, yl, x0 + rng.integers(70, 108), yl + 4], fill=(110, 106, 98))
    arr = np.asarray(img).astype(np.float64) / 255 * (0.92 + 0.08 * fractal(rng, w, 16, 3))[..., None]
    os.makedirs(out, exist_ok=True)
    Image.fromarray(np.clip(arr * 255, 0, 255).round().astype(np.uint8), "RGB").save(
        os.path.join(out, "newsprint_color.png"), optimize=True)


# The label atlas: a 4 x 2 grid of cells, one product each, read by the
# models' packs from their cell (the model script knows the grid).
LABELS = [
    # name, background, stripe, text, lettering colour
    ("tomatoes", (178, 32, 28), (240, 200, 60), "TOMATOES", (255, 255, 255)),
    ("noodles", (238, 160, 20), (180, 30, 20), "NOODLES", (255, 255, 255)),
    ("cereal", (40, 90, 170), (250, 210, 40), "CORN FLAKES", (255, 255, 255)),
    ("bread", (226, 196, 140), (150, 90, 40), "BREAD", (90, 50, 20)),
    ("cola", (150, 16, 20), (240, 240, 240), "COLA", (255, 255, 255)),
    ("water", (90, 170, 220), (255, 255, 255), "WATER", (20, 60, 120)),
    ("soap", (90, 170, 90), (255, 255, 255), "SOAP", (20, 80, 30)),
    ("pizza", (200, 40, 30), (250, 240, 220), "PIZZA", (255, 240, 200)),
]


def labels(rng, out):
    cols, rows, cell = 4, 2, 256
    img = Image.new("RGB", (cols * cell, rows * cell))
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, 34)
    for i, (name, bg, stripe, text, ink) in enumerate(LABELS):
        x0, y0 = (i % cols) * cell, (i // cols) * cell
        draw.rectangle([x0, y0, x0 + cell - 1, y0 + cell - 1], fill=bg)
        draw.rectangle([x0, y0 + cell * 0.62, x0 + cell - 1, y0 + cell * 0.72], fill=stripe)
        # A round badge, as a brand mark.
        cx, cy = x0 + cell // 2, y0 + int(cell * 0.33)
        draw.ellipse([cx - 40, cy - 40, cx + 40, cy + 40], fill=stripe, outline=ink, width=4)
        if name == "tomatoes":
            draw.ellipse([cx - 26, cy - 22, cx + 26, cy + 26], fill=(210, 30, 25))
            draw.polygon([(cx - 10, cy - 22), (cx, cy - 34), (cx + 10, cy - 22)], fill=(40, 140, 40))
        w = draw.textlength(text, font=font)
        if w > cell - 16:
            small = ImageFont.truetype(FONT, int(34 * (cell - 16) / w))
            w = draw.textlength(text, font=small)
            draw.text((x0 + (cell - w) / 2, y0 + cell * 0.78), text, font=small, fill=ink)
        else:
            draw.text((x0 + (cell - w) / 2, y0 + cell * 0.76), text, font=font, fill=ink)
    noise = fractal(rng, cols * cell, 64, 2)[:rows * cell, :]
    arr = np.asarray(img).astype(np.float64) / 255 * (0.94 + 0.06 * noise[..., None])
    os.makedirs(out, exist_ok=True)
    Image.fromarray(np.clip(arr * 255, 0, 255).round().astype(np.uint8), "RGB").save(
        os.path.join(out, "labels_color.png"), optimize=True)
    # Printed card is evenly glossy: its material gives the roughness.


def grout_grid(size, cells, width):
    """A square grid of cells x cells tiles; True on the grout lines of width (in cell fractions)."""
    y, x = np.mgrid[0:size, 0:size] * cells / size
    fx, fy = x % 1, y % 1
    return (fx < width) | (fx > 1 - width) | (fy < width) | (fy > 1 - width), np.floor(x), np.floor(y)


def concrete(rng, out):
    # Poured concrete of the pavements and the back rooms: blotches, pores, a faint trowel swirl.
    blot = fractal(rng, SIZE, 6, 4)
    pores = fractal(rng, SIZE, 128, 1) > 0.82
    shade = 0.78 + 0.22 * blot - 0.12 * pores
    save(out, "concrete", tint((0.56, 0.55, 0.53), shade), blot, 1.0, 0.9, 0.0, maps=())


def asphalt(rng, out):
    # The car park: dark aggregate, lighter chips, worn patches.
    grit = fractal(rng, SIZE, 160, 1)
    wear = fractal(rng, SIZE, 5, 3)
    chips = grit > 0.78
    shade = 0.6 + 0.25 * wear + 0.15 * grit + 0.25 * chips
    save(out, "asphalt", tint((0.22, 0.22, 0.23), shade), grit, 1.0, 0.9, 0.0, maps=())


def plaster(rng, out):
    # Painted plaster of the store's walls: off-white emulsion over a soft roller stipple.
    stipple = fractal(rng, SIZE, 96, 2)
    cloud = fractal(rng, SIZE, 4, 3)
    shade = 0.9 + 0.05 * stipple + 0.05 * cloud
    save(out, "painted_plaster", tint((0.86, 0.84, 0.78), shade), stipple, 1.0, 0.8, 0.0, maps=())


def wall_tiles(rng, out):
    # Glazed white wall tiles of the toilet, 4 x 4 a metre (25 cm), grey grout.
    grout, tx, ty = grout_grid(SIZE, 4, 0.02)
    per_tile = rng.random((4, 4))[ty.astype(int) % 4, tx.astype(int) % 4]
    glaze = fractal(rng, SIZE, 32, 2)
    shade = 0.9 + 0.06 * per_tile + 0.04 * glaze
    color = tint((0.86, 0.9, 0.9), shade)
    color[grout] = (0.55, 0.55, 0.52)
    save(out, "wall_tiles", color, -1.0 * grout, 2.0, np.where(grout, 0.9, 0.2), 0.0, maps=())


def floor_tiles(rng, out):
    # The shop floor: speckled terrazzo-like squares, 3 x 3 a metre, dark grout, scuffs.
    grout, tx, ty = grout_grid(SIZE, 3, 0.012)
    per_tile = rng.random((3, 3))[ty.astype(int) % 3, tx.astype(int) % 3]
    speck = fractal(rng, SIZE, 128, 1)
    scuff = fractal(rng, SIZE, 8, 3)
    shade = 0.82 + 0.06 * per_tile + 0.1 * (speck > 0.7) - 0.08 * speck + 0.1 * scuff
    color = tint((0.74, 0.73, 0.69), shade)
    color[grout] = (0.32, 0.31, 0.3)
    save(out, "floor_tiles", color, -1.0 * grout, 2.0, np.where(grout, 0.9, 0.45), 0.0, maps=())


def linoleum(rng, out):
    # The staff room's sheet floor: a mottled green-grey with fine marbling.
    mottle = fractal(rng, SIZE, 16, 4)
    vein = np.abs(np.sin((fractal(rng, SIZE, 4, 3) * 9) * np.pi))
    shade = 0.84 + 0.12 * mottle + 0.06 * (vein < 0.08)
    save(out, "linoleum", tint((0.48, 0.54, 0.48), shade), mottle, 1.0, 0.55, 0.0, maps=())


def glass(rng, out):
    # Shop-window glass: near-even pale blue-green, faint smears (the material makes it see-through).
    smear = fractal(rng, SIZE, 6, 3)
    shade = 0.93 + 0.07 * smear
    save(out, "glass", tint((0.82, 0.9, 0.92), shade), smear * 0.0, 1.0, 0.1, 0.0, maps=())


def brick(rng, out):
    # The street's houses: running-bond brick, 4 courses of 25 cm ... seen from the road a metre
    # holds 13 courses; each brick its own shade, pale mortar.
    y, x = np.mgrid[0:SIZE, 0:SIZE] / SIZE
    courses, per_row = 13, 4
    row = np.floor(y * courses)
    u = x * per_row + 0.5 * (row % 2)
    col = np.floor(u)
    mortar = ((y * courses) % 1 < 0.14) | (u % 1 < 0.035)
    ids = (row.astype(int) * 7 + col.astype(int) * 13) % 97
    shades = rng.random(97)
    grain = fractal(rng, SIZE, 64, 2)
    shade = 0.7 + 0.25 * shades[ids] + 0.1 * grain
    color = tint((0.55, 0.29, 0.22), shade)
    color[mortar] = tint((0.62, 0.6, 0.56), 0.9 + 0.1 * grain)[mortar]
    save(out, "brick", color, -1.0 * mortar, 2.0, 0.85, 0.0, maps=())


def roof_tiles(rng, out):
    # Slate-grey roof tiles in staggered rows, darker at each row's lower lip.
    y, x = np.mgrid[0:SIZE, 0:SIZE] / SIZE
    rows = 5
    row = np.floor(y * rows)
    fy = (y * rows) % 1
    u = x * 4 + 0.5 * (row % 2)
    gap = (u % 1) < 0.03
    ids = (row.astype(int) * 5 + np.floor(u).astype(int) * 3) % 41
    shades = rng.random(41)
    shade = (0.7 + 0.2 * shades[ids]) * (0.75 + 0.25 * fy) * np.where(gap, 0.5, 1.0)
    save(out, "roof_tiles", tint((0.3, 0.31, 0.34), shade), fy - 1.0 * gap, 2.0, 0.7, 0.0, maps=())


def grass(rng, out):
    # The verges: a dark lawn at night, clumps and bare patches.
    blades = fractal(rng, SIZE, 192, 1)
    clumps = fractal(rng, SIZE, 12, 3)
    shade = 0.55 + 0.3 * blades + 0.25 * clumps
    color = tint((0.2, 0.32, 0.15), shade)
    bare = clumps < 0.32
    color[bare] = tint((0.33, 0.28, 0.2), shade)[bare]
    save(out, "grass", color, blades, 1.0, 0.95, 0.0, maps=())


def sign(out, name, text, bg, ink, size=(512, 128), band=None, font_size=64):
    """A printed or lit sign's face: lettering centred on a plain ground,
    an optional band top and bottom."""
    w, h = size
    img = Image.new("RGB", size, bg)
    draw = ImageDraw.Draw(img)
    if band:
        draw.rectangle([0, 0, w - 1, h // 14], fill=band)
        draw.rectangle([0, h - 1 - h // 14, w - 1, h - 1], fill=band)
    font = ImageFont.truetype(FONT, font_size)
    while draw.textlength(text, font=font) > w * 0.9:
        font_size -= 2
        font = ImageFont.truetype(FONT, font_size)
    tw = draw.textlength(text, font=font)
    top, bottom = font.getbbox(text)[1], font.getbbox(text)[3]
    draw.text(((w - tw) / 2, (h - (bottom + top)) / 2), text, font=font, fill=ink)
    return img


def signs(out):
    """The store's signs: the fascia's lit panel, read from the car park, and
    the aisle, door and window signs inside."""
    os.makedirs(out, exist_ok=True)
    fascia = sign(out, "store", "CORNER STORE", (214, 52, 34), (255, 248, 232), (1024, 128), (250, 236, 210), 84)
    draw = ImageDraw.Draw(fascia)
    small = ImageFont.truetype(FONT, 30)
    for x0, word in ((24, "OPEN"), (1024 - 24 - draw.textlength("LATE", font=small), "LATE")):
        draw.text((x0, 46), word, font=small, fill=(255, 214, 120))
    fascia.save(os.path.join(out, "store.png"), optimize=True)
    for name, text, bg in (("canned", "CANNED FOOD", (192, 57, 43)), ("bakery", "BREAD & BAKERY", (212, 160, 42)),
                           ("frozen", "FROZEN FOOD", (42, 120, 192)), ("noodles", "SNACKS & NOODLES", (58, 160, 80))):
        sign(out, name, text, bg, (255, 255, 255), (512, 136), (240, 240, 236)).save(
            os.path.join(out, name + ".png"), optimize=True)
    sign(out, "staff", "STAFF ONLY", (176, 32, 32), (255, 255, 255), (384, 106)).save(
        os.path.join(out, "staff.png"), optimize=True)
    sign(out, "wc", "WC", (32, 96, 176), (255, 255, 255), (256, 112)).save(os.path.join(out, "wc.png"), optimize=True)
    sign(out, "open", "OPEN 24 HOURS", (16, 60, 30), (120, 255, 160), (384, 134)).save(
        os.path.join(out, "open.png"), optimize=True)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "content", "textures", "pbr"))
    args = ap.parse_args()
    for i, make in enumerate([painted_metal, wood, laminate, plastic, brushed_steel, cardboard, labels, pegboard]):
        make(np.random.default_rng(1000 + i), args.out)
    # The street's and the rooms' sets, added after the first ones so those keep their seeds.
    for i, make in enumerate([concrete, asphalt, plaster, wall_tiles, floor_tiles, linoleum, glass, brick,
                              roof_tiles, grass]):
        make(np.random.default_rng(2000 + i), args.out)
    signs(os.path.join(args.out, "..", "signs"))
    # Seeded apart from the store's, so adding a set to either list changes no other.
    for i, make in enumerate([basement_concrete, basement_plaster, basement_tiles, rusted_metal, basement_dirt,
                              book_spines, newsprint]):
        make(np.random.default_rng(3000 + i), args.out)
    print("textures written to", os.path.normpath(args.out))


if __name__ == "__main__":
    main()
