#!/usr/bin/env python3
"""Draws the combat HUD pictures into resources/Combat/Sprites as RGBA PNGs.

The sight in its three states, the hit and missile-hit overlays, the hit-zone marker and
arrow, and the bullet dot. Every pixel comes from a small distance function with 4x4
supersampling, so running it again writes the same files byte for byte.

    python3 tools/sprites/generate_combat_sprites.py [output folder]
"""

import math
import struct
import sys
import zlib
from pathlib import Path

SAMPLES = 4


def png(path, width, height, pixel):
    """Writes `pixel(x, y) -> (r, g, b, a)` floats in 0..1, y up, as an RGBA PNG."""
    rows = bytearray()
    for row in range(height):
        rows.append(0)
        y = height - 1 - row
        for x in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = x + (sx + 0.5) / SAMPLES
                    py = y + (sy + 0.5) / SAMPLES
                    r, g, b, a = pixel(px / width, py / height)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            colour = [c / acc[3] if acc[3] > 0 else 0.0 for c in acc[:3]]
            for c in colour + [alpha]:
                rows.append(max(0, min(255, int(round(c * 255)))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def sight(colour, dot):
    """A ring with four ticks pointing inward; `dot` adds a filled centre."""

    def pixel(u, v):
        x, y = u - 0.5, v - 0.5
        r = math.hypot(x, y)
        on = abs(r - 0.36) < 0.03
        on |= abs(x) < 0.02 and 0.18 < abs(y) < 0.48
        on |= abs(y) < 0.02 and 0.18 < abs(x) < 0.48
        if dot:
            on |= r < 0.05
        return (*colour, 1.0 if on else 0.0)

    return pixel


def vignette(colour, strength):
    """Clear in the middle, tinted toward the edges: a full-screen hit flash."""

    def pixel(u, v):
        x, y = (u - 0.5) * 2, (v - 0.5) * 2
        edge = max(0.0, min(1.0, (math.hypot(x, y) - 0.55) / 0.85))
        return (*colour, strength * edge * edge)

    return pixel


def marker(u, v):
    """Four corner brackets around the zone, red with a thin dark rim so they read against
    bright sky and dark ground alike. Drawn large: the marker grows as its zone comes near,
    up to about three times its base size, and a picture drawn small would blur."""
    x, y = abs(u - 0.5), abs(v - 0.5)
    frame = 0.40 < max(x, y) < 0.47
    corner = x > 0.22 and y > 0.22
    if frame and corner:
        return (1.0, 0.25, 0.2, 1.0)
    rim = 0.385 < max(x, y) < 0.485 and x > 0.205 and y > 0.205
    return (0.15, 0.02, 0.02, 0.55 if rim else 0.0)


def arrow(u, v):
    """A triangle pointing down at the zone."""
    inside = v > 0.1 and abs(u - 0.5) < (v - 0.1) * 0.5
    return (1.0, 0.3, 0.2, 1.0 if inside and v < 0.9 else 0.0)


def bullet(u, v):
    r = math.hypot(u - 0.5, v - 0.5)
    return (1.0, 0.9, 0.4, max(0.0, min(1.0, (0.5 - r) / 0.2)))


def main():
    root = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "Combat" / "Sprites"
    out.mkdir(parents=True, exist_ok=True)
    png(out / "sightNormal.png", 64, 64, sight((1.0, 1.0, 1.0), False))
    png(out / "sightAim.png", 64, 64, sight((1.0, 0.85, 0.2), False))
    png(out / "sightAttack.png", 64, 64, sight((1.0, 0.2, 0.15), True))
    png(out / "hitEffect.png", 64, 64, vignette((0.9, 0.05, 0.05), 0.8))
    png(out / "missileHit.png", 64, 64, vignette((1.0, 0.55, 0.1), 1.0))
    png(out / "zhunxin.png", 128, 128, marker)
    png(out / "arrow.png", 32, 32, arrow)
    png(out / "bullet.png", 8, 8, bullet)


if __name__ == "__main__":
    main()
