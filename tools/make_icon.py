#!/usr/bin/env python3
"""Draws the game's icon: a store's back door ajar at night, warm light spilling
out onto the floor, and two eyes watching from the dark beside it.

Writes packaging/icons/example.errand_game.Errand.svg and, with rsvg-convert
(Debian's librsvg2-bin), the PNGs of the hicolor theme's sizes beside it. The
small sizes drop the eyes' glow and the door's panels, which only blur there.
Run it after changing the drawing and commit what it writes.
"""
import pathlib
import subprocess
import sys

APP_ID = "example.errand_game.Errand"
SIZES = [16, 22, 24, 32, 48, 64, 128, 256, 512]
OUT = pathlib.Path(__file__).resolve().parent.parent / "packaging" / "icons"


def svg(detailed: bool) -> str:
    # A 256-unit canvas: a rounded night-blue tile, the doorway on the left half
    # of centre, the light as a wedge widening towards the viewer.
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        "<defs>",
        '<linearGradient id="night" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#1b2233"/><stop offset="1" stop-color="#07090f"/></linearGradient>',
        '<linearGradient id="spill" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#ffd27a" stop-opacity="0.85"/>'
        '<stop offset="1" stop-color="#ffd27a" stop-opacity="0"/></linearGradient>',
        '<radialGradient id="glow"><stop offset="0" stop-color="#ff3b2f" stop-opacity="0.7"/>'
        '<stop offset="1" stop-color="#ff3b2f" stop-opacity="0"/></radialGradient>',
        "</defs>",
        '<rect x="8" y="8" width="240" height="240" rx="36" fill="url(#night)"/>',
        # The wall's edge and the floor line.
        '<path d="M8 176 H248 V212 Q248 248 212 248 H44 Q8 248 8 212 Z" fill="#0c0f17"/>',
        # The lit doorway and the light it throws on the floor.
        '<rect x="60" y="64" width="64" height="112" fill="#ffe3a3"/>',
        '<path d="M60 176 L124 176 L176 240 L24 240 Z" fill="url(#spill)"/>',
        # The door leaf swung in, dark against the light.
        '<path d="M60 64 L92 74 L92 170 L60 176 Z" fill="#2a2f3d"/>',
    ]
    if detailed:
        parts += [
            '<path d="M66 84 L86 89 L86 118 L66 115 Z" fill="#353b4c"/>',
            '<path d="M66 126 L86 128 L86 158 L66 161 Z" fill="#353b4c"/>',
            '<circle cx="176" cy="120" r="30" fill="url(#glow)"/>',
            '<circle cx="208" cy="120" r="30" fill="url(#glow)"/>',
        ]
    # The eyes: two narrow slits, large enough to survive 16 pixels.
    parts += [
        '<ellipse cx="176" cy="120" rx="14" ry="7" fill="#ff4a3a"/>',
        '<ellipse cx="208" cy="120" rx="14" ry="7" fill="#ff4a3a"/>',
        "</svg>",
        "",
    ]
    return "\n".join(parts)


def main() -> int:
    OUT.mkdir(parents=True, exist_ok=True)
    scalable = OUT / f"{APP_ID}.svg"
    scalable.write_text(svg(detailed=True))
    small = OUT / "small.svg.tmp"
    small.write_text(svg(detailed=False))
    try:
        for size in SIZES:
            folder = OUT / f"{size}x{size}"
            folder.mkdir(exist_ok=True)
            source = small if size < 48 else scalable
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                            str(folder / f"{APP_ID}.png"), str(source)], check=True)
    finally:
        small.unlink()
    print(f"wrote {scalable} and {len(SIZES)} PNGs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
