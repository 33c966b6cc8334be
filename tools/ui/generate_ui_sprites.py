#!/usr/bin/env python3
"""UI pictures of Gunsight: the health bar, the tap-to-start button, dialog panels, ribbons and
buttons with their icons, the scene-transition cover and the window icon.

Every picture is drawn from signed-distance shapes with 3 × 3 samples a pixel and written as an
RGBA PNG with the standard library only, so a run always writes the same bytes:

    python3 tools/ui/generate_ui_sprites.py [resources folder]
"""

import math
import os
import struct
import sys
import zlib

SAMPLES = 3


def write_png(path, width, height, rows):
    """`rows` top to bottom, each a bytes object of RGBA."""
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def render(path, width, height, shade):
    """`shade(x, y)` gives (r, g, b, a) in 0..1 for a point in pixels, y down."""
    rows = []
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    for py in range(height):
        row = bytearray()
        for px in range(width):
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    cr, cg, cb, ca = shade(px + ox, py + oy)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            n = SAMPLES * SAMPLES
            if a > 0:
                r, g, b = r / a, g / a, b / a
            row += bytes(int(max(0, min(1, v)) * 255 + 0.5) for v in (r, g, b, a / n))
        rows.append(bytes(row))
    write_png(path, width, height, rows)


# --- Shapes: signed distances, negative inside ------------------------------------------------

def rounded_rect(x, y, cx, cy, hw, hh, radius):
    dx = abs(x - cx) - hw + radius
    dy = abs(y - cy) - hh + radius
    outside = math.hypot(max(dx, 0), max(dy, 0))
    return outside + min(max(dx, dy), 0) - radius


def circle(x, y, cx, cy, radius):
    return math.hypot(x - cx, y - cy) - radius


def segment(x, y, ax, ay, bx, by, width):
    vx, vy = bx - ax, by - ay
    t = max(0, min(1, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(x - ax - vx * t, y - ay - vy * t) - width / 2


def polygon(x, y, points):
    """Distance to a simple polygon, negative inside (even-odd)."""
    d = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        d = min(d, segment(x, y, ax, ay, bx, by, 0))
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(top, bottom):
    """Paints `top` (rgba) over `bottom` (rgba)."""
    ta = top[3]
    a = ta + bottom[3] * (1 - ta)
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple((top[i] * ta + bottom[i] * bottom[3] * (1 - ta)) / a for i in range(3)) + (a,)


def fill(d, colour):
    """Colour inside a shape; samples land inside or not, the supersampling smooths edges."""
    return colour + (1.0,) if d <= 0 else (0, 0, 0, 0)


TRANSPARENT = (0, 0, 0, 0)


# --- Pictures ------------------------------------------------------------------------------------

def button(base):
    light = mix(base, (1, 1, 1), 0.35)
    dark = mix(base, (0, 0, 0), 0.45)

    def shade(x, y):
        d = rounded_rect(x, y, 128, 48, 124, 44, 30)
        if d > 0:
            return TRANSPARENT
        if d > -5:
            return dark + (1.0,)
        # A top-lit face with a glossy upper half.
        face = mix(light, base, (y - 8) / 50)
        if y < 44 and rounded_rect(x, y, 128, 28, 110, 18, 18) <= 0:
            face = mix(face, (1, 1, 1), 0.18)
        return face + (1.0,)
    return shade


def icon(kind):
    white = (1, 1, 1)

    def shape(x, y):
        if kind == "next":
            return polygon(x, y, [(30, 18), (78, 48), (30, 78)])
        if kind == "close":
            return min(segment(x, y, 24, 24, 72, 72, 14), segment(x, y, 72, 24, 24, 72, 14))
        if kind == "retry":
            r = abs(circle(x, y, 48, 50, 28)) - 7
            gap = polygon(x, y, [(48, 50), (96, 0), (96, 40)])
            arc = max(r, -gap)
            head = polygon(x, y, [(60, 6), (84, 26), (56, 36)])
            return min(arc, head)
        if kind == "home":
            roof = polygon(x, y, [(48, 14), (84, 46), (12, 46)])
            house = rounded_rect(x, y, 48, 62, 26, 20, 3)
            door = rounded_rect(x, y, 48, 70, 7, 12, 2)
            return max(min(roof, house), -door)
        raise ValueError(kind)

    def shade(x, y):
        d = shape(x, y)
        shadow = shape(x - 2, y - 3)
        if d <= 0:
            return white + (1.0,)
        if shadow <= 0:
            return (0, 0, 0, 0.35)
        return TRANSPARENT
    return shade


def panel(x, y):
    d = rounded_rect(x, y, 256, 200, 250, 194, 36)
    if d > 0:
        return TRANSPARENT
    if d > -8:
        return (0.86, 0.9, 0.96, 1.0)
    if d > -12:
        return (0.1, 0.14, 0.24, 1.0)
    body = mix((0.16, 0.24, 0.4), (0.08, 0.12, 0.22), y / 400)
    if y < 74:
        body = mix(body, (0.25, 0.38, 0.6), 0.6)
    return body + (1.0,)


def ribbon(x, y):
    band = polygon(x, y, [(40, 16), (360, 16), (340, 48), (360, 80), (40, 80), (60, 48)])
    tails = min(polygon(x, y, [(0, 30), (70, 30), (70, 92), (0, 92), (18, 61)]),
                polygon(x, y, [(400, 30), (330, 30), (330, 92), (400, 92), (382, 61)]))
    if band <= 0:
        c = mix((0.95, 0.7, 0.15), (0.85, 0.45, 0.08), (y - 16) / 64)
        return (c + (1.0,)) if band < -3 else (0.55, 0.28, 0.05, 1.0)
    if tails <= 0:
        return (0.7, 0.35, 0.06, 1.0) if tails < -3 else (0.45, 0.2, 0.04, 1.0)
    return TRANSPARENT


def tap_to_start(x, y):
    d = rounded_rect(x, y, 192, 64, 186, 58, 58)
    if d > 0:
        return (0, 0, 0, 0.3) if rounded_rect(x, y - 4, 192, 64, 186, 58, 58) <= 0 else TRANSPARENT
    if d > -5:
        return (1, 1, 1, 1.0)
    base = mix((1.0, 0.62, 0.18), (0.92, 0.36, 0.08), (y - 6) / 116)
    # A fingertip with two ripples on the left: "tap".
    finger = min(rounded_rect(x, y, 72, 78, 12, 30, 12), circle(x, y, 72, 52, 12))
    ripple = min(abs(circle(x, y, 72, 48, 26)) - 3, abs(circle(x, y, 72, 48, 40)) - 3)
    if finger <= 0:
        return (1, 1, 1, 1.0)
    if ripple <= 0 and y < 60:
        return mix(base, (1, 1, 1), 0.7) + (1.0,)
    # Three chevrons pointing right, the call to go.
    for i in range(3):
        cx = 200 + i * 44
        chevron = min(segment(x, y, cx - 14, 36, cx + 8, 64, 12), segment(x, y, cx + 8, 64, cx - 14, 92, 12))
        if chevron <= 0:
            return mix((1, 1, 1), base, i * 0.25) + (1.0,)
    return base + (1.0,)


def health_back(x, y):
    d = rounded_rect(x, y, 128, 16, 126, 14, 14)
    if d > 0:
        return TRANSPARENT
    if d > -3:
        return (0.95, 0.95, 0.95, 1.0)
    return (0.1, 0.1, 0.12, 0.85)


def health_fill(x, y):
    d = rounded_rect(x, y, 128, 16, 122, 10, 10)
    if d > 0:
        return TRANSPARENT
    c = mix((0.55, 0.95, 0.35), (0.2, 0.7, 0.15), (y - 6) / 20)
    return c + (1.0,)


def jet(x, y, cx, cy, s, angle):
    """A jet silhouette centred at (cx, cy), nose toward `angle` (radians, 0 = up)."""
    ca, sa = math.cos(angle), math.sin(angle)
    lx = ((x - cx) * ca + (y - cy) * sa) / s
    ly = (-(x - cx) * sa + (y - cy) * ca) / s
    body = polygon(lx, ly, [(0, -1.0), (0.12, -0.6), (0.14, 0.55), (0.08, 0.8), (-0.08, 0.8),
                            (-0.14, 0.55), (-0.12, -0.6)])
    wings = polygon(lx, ly, [(0, -0.25), (0.95, 0.3), (0.95, 0.42), (0.1, 0.3), (-0.1, 0.3),
                             (-0.95, 0.42), (-0.95, 0.3)])
    tail = polygon(lx, ly, [(0, 0.45), (0.42, 0.82), (0.42, 0.9), (-0.42, 0.9), (-0.42, 0.82)])
    return min(body, wings, tail) * s


def cover(x, y):
    w, h = 640, 360
    sky = mix((0.2, 0.42, 0.78), (0.78, 0.86, 0.94), y / (h * 0.72))
    sun = circle(x, y, 470, 120, 34)
    c = sky + (1.0,)
    glow = max(0, 1 - (math.hypot(x - 470, y - 120) - 34) / 120)
    c = mix(c[:3], (1, 0.95, 0.8), glow * 0.5) + (1.0,)
    if sun <= 0:
        c = (1, 0.97, 0.85, 1.0)
    # Two ranges of hills, far and near.
    far = h * 0.7 + 18 * math.sin(x / 47) + 10 * math.sin(x / 19 + 1)
    near = h * 0.8 + 22 * math.sin(x / 71 + 2) + 8 * math.sin(x / 23)
    if y > far:
        c = mix((0.45, 0.58, 0.55), (0.35, 0.5, 0.4), (y - far) / 60) + (1.0,)
    if y > near:
        c = mix((0.28, 0.45, 0.2), (0.18, 0.32, 0.14), (y - near) / 60) + (1.0,)
    # A fighter diving past a target, with its contrail.
    trail = segment(x, y, 60, 300, 250, 150, 10)
    if trail <= 0:
        c = over((1, 1, 1, 0.55), c)
    hero = jet(x, y, 300, 118, 70, math.radians(52))
    foe = jet(x, y, 520, 230, 30, math.radians(-120))
    if hero <= 0:
        c = (0.14, 0.18, 0.26, 1.0)
    if foe <= 0:
        c = (0.55, 0.14, 0.1, 1.0)
    # The sight over the enemy.
    ring = abs(circle(x, y, 520, 230, 44)) - 2.5
    ticks = min(segment(x, y, 520, 176, 520, 196, 4), segment(x, y, 520, 264, 520, 284, 4),
                segment(x, y, 466, 230, 486, 230, 4), segment(x, y, 554, 230, 574, 230, 4))
    if min(ring, ticks) <= 0:
        c = (1, 0.3, 0.2, 1.0)
    # A darker frame so a title set over it reads.
    edge = min(x, y, w - x, h - y)
    if edge < 24:
        c = mix(c[:3], (0, 0, 0), (24 - edge) / 60) + (1.0,)
    return c


def app_icon(x, y):
    d = circle(x, y, 64, 64, 60)
    if d > 0:
        return TRANSPARENT
    if d > -6:
        return (1, 1, 1, 1.0)
    c = mix((0.25, 0.5, 0.9), (0.1, 0.25, 0.55), y / 128) + (1.0,)
    if jet(x, y, 64, 66, 44, math.radians(35)) <= 0:
        c = (1, 1, 1, 1.0)
    if abs(circle(x, y, 64, 64, 38)) - 2 <= 0 and jet(x, y, 64, 66, 48, math.radians(35)) > 0:
        c = (1, 0.35, 0.25, 1.0)
    return c


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
    pictures = [
        ("UI/HealthBarBack", 256, 32, health_back),
        ("UI/HealthBarFill", 256, 32, health_fill),
        ("UI/TapToStart", 384, 128, tap_to_start),
        ("UI/DialogPanel", 512, 400, panel),
        ("UI/DialogRibbon", 400, 96, ribbon),
        ("UI/ButtonGreen", 256, 96, button((0.3, 0.72, 0.25))),
        ("UI/ButtonBlue", 256, 96, button((0.2, 0.5, 0.9))),
        ("UI/ButtonRed", 256, 96, button((0.85, 0.25, 0.2))),
        ("UI/ButtonGrey", 256, 96, button((0.55, 0.57, 0.6))),
        ("UI/IconNext", 96, 96, icon("next")),
        ("UI/IconRetry", 96, 96, icon("retry")),
        ("UI/IconHome", 96, 96, icon("home")),
        ("UI/IconClose", 96, 96, icon("close")),
        ("UI/Cover", 640, 360, cover),
        ("Icon", 128, 128, app_icon),
    ]
    only = set(sys.argv[2:])
    for path, w, h, shade in pictures:
        if only and path not in only:
            continue
        render(os.path.join(root, path + ".png"), w, h, shade)
        print(f"{path}: {w}x{h}")


if __name__ == "__main__":
    main()
