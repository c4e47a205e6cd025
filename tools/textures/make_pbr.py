#!/usr/bin/env python3
"""Makes the game's PBR texture sets from code: numpy noise, Pillow for the
labels' lettering. Writes content/textures/pbr/<set>_color.png, _normal.png
and _orm.png (occlusion in red, roughness in green, metallic in blue, as glTF
reads them), and the pack label atlas. Every set tiles; the same seed gives
the same files.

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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "content", "textures", "pbr"))
    args = ap.parse_args()
    for i, make in enumerate([painted_metal, wood, laminate, plastic, brushed_steel, cardboard, labels, pegboard]):
        make(np.random.default_rng(1000 + i), args.out)
    # Seeded apart from the store's, so adding a set to either list changes no other.
    for i, make in enumerate([basement_concrete, basement_plaster, basement_tiles, rusted_metal, basement_dirt,
                              book_spines, newsprint]):
        make(np.random.default_rng(3000 + i), args.out)
    print("textures written to", os.path.normpath(args.out))


if __name__ == "__main__":
    main()
