#!/usr/bin/env python3
"""UI pictures of Gunsight: the health bar, the tap-to-start button, dialog panels, ribbons and
buttons with their icons, the window icon, the splash and
loading pictures, the hangar door that covers scene changes, the settings toggles with their on
and off states and the language button's picture in each language.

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
        if kind == "video":
            screen = abs(rounded_rect(x, y, 48, 48, 38, 28, 8)) - 5
            play = polygon(x, y, [(40, 32), (64, 48), (40, 64)])
            return min(screen, play)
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


def round_button(base, symbol, crossed):
    """A round settings button: a coloured disc with a white symbol, struck through when off."""
    face_colour = base if not crossed else (0.45, 0.47, 0.5)
    light = mix(face_colour, (1, 1, 1), 0.35)
    dark = mix(face_colour, (0, 0, 0), 0.45)

    def shade(x, y):
        d = circle(x, y, 56, 56, 52)
        if d > 0:
            return (0, 0, 0, 0.3) if circle(x, y - 3, 56, 56, 52) <= 0 else TRANSPARENT
        if d > -5:
            return dark + (1.0,)
        c = mix(light, face_colour, (y - 8) / 60) + (1.0,)
        if y < 50 and circle(x, y, 56, 40, 34) <= 0:
            c = mix(c[:3], (1, 1, 1), 0.15) + (1.0,)
        if crossed and segment(x, y, 26, 26, 86, 86, 11) <= 0:
            return (0.9, 0.22, 0.18, 1.0)
        if symbol(x, y) <= 0:
            return (1, 1, 1, 1.0)
        return c
    return shade


def note_symbol(x, y):
    heads = min(circle(x, y, 42, 76, 10), circle(x, y, 72, 70, 10))
    stems = min(segment(x, y, 50, 76, 50, 34, 6), segment(x, y, 80, 70, 80, 28, 6))
    beam = polygon(x, y, [(47, 30), (83, 24), (83, 36), (47, 42)])
    return min(heads, stems, beam)


def speaker_symbol(x, y):
    body = polygon(x, y, [(30, 46), (44, 46), (62, 30), (62, 82), (44, 66), (30, 66)])
    waves = min(max(abs(circle(x, y, 62, 56, 14)) - 3, 64 - x),
                max(abs(circle(x, y, 62, 56, 26)) - 3, 64 - x))
    return min(body, waves)


def vibrate_symbol(x, y):
    phone = abs(rounded_rect(x, y, 56, 56, 15, 26, 5)) - 3.5
    screen_dot = circle(x, y, 56, 74, 3.5)
    buzz = min(segment(x, y, 30, 44, 30, 68, 5), segment(x, y, 22, 50, 22, 62, 5),
               segment(x, y, 82, 44, 82, 68, 5), segment(x, y, 90, 50, 90, 62, 5))
    return min(phone, screen_dot, buzz)


def pause_symbol(x, y):
    return min(rounded_rect(x, y, 44, 56, 8, 24, 3), rounded_rect(x, y, 68, 56, 8, 24, 3))


def invert_symbol(x, y):
    """An up-and-down arrow: the inverted vertical steering."""
    shaft = segment(x, y, 56, 38, 56, 74, 7)
    up = polygon(x, y, [(56, 20), (76, 42), (36, 42)])
    down = polygon(x, y, [(36, 70), (76, 70), (56, 92)])
    return min(shaft, up, down)


def slider_knob(x, y):
    d = circle(x, y, 28, 28, 24)
    if d > 0:
        return (0, 0, 0, 0.3) if circle(x, y - 2, 28, 28, 24) <= 0 else TRANSPARENT
    if d > -4:
        return (0.55, 0.35, 0.08, 1.0)
    return mix((1, 0.92, 0.6), (0.98, 0.7, 0.2), y / 56) + (1.0,)


def letters_en(x, y):
    """"EN" in block strokes: the English language button."""
    e = min(segment(x, y, 30, 36, 30, 76, 8), segment(x, y, 30, 36, 50, 36, 8),
            segment(x, y, 30, 56, 47, 56, 8), segment(x, y, 30, 76, 50, 76, 8))
    n = min(segment(x, y, 62, 36, 62, 76, 8), segment(x, y, 62, 36, 82, 76, 8),
            segment(x, y, 82, 36, 82, 76, 8))
    return min(e, n)


def glyph_zhong(x, y):
    """中, the first character of the language's name: a box with a stroke through it."""
    box = abs(rounded_rect(x, y, 56, 54, 24, 14, 2)) - 4
    stroke = segment(x, y, 56, 26, 56, 88, 8)
    return min(box, stroke)


def sky(x, y):
    """A dawn sky that can be stretched over any screen: only the height carries detail."""
    t = y / 256
    c = mix((0.08, 0.16, 0.36), (0.32, 0.52, 0.8), t / 0.7)
    if t > 0.7:
        c = mix((0.32, 0.52, 0.8), (0.96, 0.74, 0.5), (t - 0.7) / 0.22)
    if t > 0.92:
        c = mix((0.96, 0.74, 0.5), (0.3, 0.36, 0.3), (t - 0.92) / 0.08)
    return c + (1.0,)


def emblem(x, y):
    """The game's roundel: a fighter in the gunsight, wings across a star."""
    cx, cy = 160, 160
    d = circle(x, y, cx, cy, 150)
    if d > 0:
        return (0, 0, 0, 0.35) if circle(x, y - 6, cx, cy, 150) <= 0 else TRANSPARENT
    if d > -10:
        return (0.95, 0.78, 0.3, 1.0)
    if d > -16:
        return (0.35, 0.2, 0.05, 1.0)
    c = mix((0.18, 0.3, 0.52), (0.06, 0.1, 0.22), math.hypot(x - cx, y - cy) / 140) + (1.0,)
    star = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        r = 118 if i % 2 == 0 else 48
        star.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    if polygon(x, y, star) <= 0:
        c = mix(c[:3], (0.85, 0.22, 0.18), 0.75) + (1.0,)
    if jet(x, y, cx, cy + 6, 96, 0) <= 0:
        return (0.96, 0.96, 0.98, 1.0)
    if jet(x, y, cx + 4, cy + 12, 96, 0) <= 0:
        c = mix(c[:3], (0, 0, 0), 0.5) + (1.0,)
    ring = abs(circle(x, y, cx, cy, 120)) - 3
    ticks = min(segment(x, y, cx, 26, cx, 60, 6), segment(x, y, cx, 260, cx, 294, 6),
                segment(x, y, 26, cy, 60, cy, 6), segment(x, y, 260, cy, 294, cy, 6))
    if min(ring, ticks) <= 0:
        return (1, 0.4, 0.25, 1.0)
    return c


def cover_door(inner_right):
    """One leaf of the hangar door that closes over the screen between levels; stretched to
    half the screen, so only its inner edge carries detail."""
    def shade(x, y):
        return door_leaf(x if inner_right else 255 - x, y)
    return shade


def door_leaf(x, y):
    c = mix((0.3, 0.34, 0.38), (0.2, 0.23, 0.27), y / 512)
    # Horizontal panel seams.
    if int(y) % 128 < 3:
        c = mix(c, (0.1, 0.12, 0.14), 0.8)
    if int(y) % 128 in (3, 4):
        c = mix(c, (0.6, 0.64, 0.7), 0.4)
    # The inner edge: a yellow and black hazard band.
    if x > 216:
        stripe = int((x + y) / 18) % 2 == 0
        c = (0.95, 0.75, 0.1) if stripe else (0.08, 0.08, 0.08)
    if 208 < x <= 216:
        c = (0.12, 0.13, 0.15)
    return c + (1.0,)


def bar_back(x, y):
    d = rounded_rect(x, y, 256, 20, 252, 16, 16)
    if d > 0:
        return TRANSPARENT
    if d > -3:
        return (0.95, 0.95, 0.98, 1.0)
    return (0.05, 0.08, 0.15, 0.85)


def bar_fill(x, y):
    d = rounded_rect(x, y, 256, 20, 246, 10, 10)
    if d > 0:
        return TRANSPARENT
    c = mix((1.0, 0.82, 0.35), (0.95, 0.5, 0.1), (y - 10) / 20)
    return c + (1.0,)


def propeller(x, y):
    """A three-bladed propeller that spins on the loading screen."""
    blades = float("inf")
    for i in range(3):
        a = math.radians(i * 120)
        tip = (64 + 56 * math.sin(a), 64 - 56 * math.cos(a))
        blades = min(blades, segment(x, y, 64, 64, tip[0], tip[1], 16))
    hub = circle(x, y, 64, 64, 14)
    if hub <= 0:
        return (0.95, 0.3, 0.2, 1.0)
    if blades <= 0:
        return (0.95, 0.95, 0.98, 1.0)
    return TRANSPARENT


def star(on):
    """A five-pointed star: gold with a dark rim when earned, a dim outline when not."""
    points = []
    for i in range(10):
        r = 44 if i % 2 == 0 else 19
        a = -math.pi / 2 + i * math.pi / 5
        points.append((48 + r * math.cos(a), 51 + r * math.sin(a)))
    gold, rim = (1.0, 0.82, 0.2), (0.55, 0.32, 0.05)
    dim, dim_rim = (0.25, 0.27, 0.35), (0.1, 0.11, 0.16)

    def shade(x, y):
        d = polygon(x, y, points)
        if d > 0:
            return TRANSPARENT
        if d > -4:
            return (rim if on else dim_rim) + (1.0,)
        if not on:
            return dim + (0.85,)
        # Lit from the top left.
        return mix(mix(gold, (1, 1, 1), 0.35), gold, (x + y - 40) / 70) + (1.0,)
    return shade


def touch(x, y):
    """A fingertip on the screen with the rings of its touch: the help's picture of a drag."""
    if circle(x, y, 64, 64, 20) <= 0:
        return (1, 1, 1, 1.0)
    for radius in (34, 48):
        if abs(circle(x, y, 64, 64, radius)) <= 3:
            return (1, 1, 1, 0.6 if radius == 34 else 0.35)
    return TRANSPARENT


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
        ("UI/IconVideo", 96, 96, icon("video")),
        ("Icon", 128, 128, app_icon),
        ("UI/Sky", 64, 256, sky),
        ("UI/Emblem", 320, 320, emblem),
        ("UI/CoverDoorLeft", 256, 512, cover_door(True)),
        ("UI/CoverDoorRight", 256, 512, cover_door(False)),
        ("UI/BarBack", 512, 40, bar_back),
        ("UI/BarFill", 512, 40, bar_fill),
        ("UI/Propeller", 128, 128, propeller),
        ("UI/ToggleMusicOn", 112, 112, round_button((0.2, 0.55, 0.9), note_symbol, False)),
        ("UI/ToggleMusicOff", 112, 112, round_button((0.2, 0.55, 0.9), note_symbol, True)),
        ("UI/ToggleSoundOn", 112, 112, round_button((0.2, 0.55, 0.9), speaker_symbol, False)),
        ("UI/ToggleSoundOff", 112, 112, round_button((0.2, 0.55, 0.9), speaker_symbol, True)),
        ("UI/ToggleVibrateOn", 112, 112, round_button((0.2, 0.55, 0.9), vibrate_symbol, False)),
        ("UI/ToggleVibrateOff", 112, 112, round_button((0.2, 0.55, 0.9), vibrate_symbol, True)),
        ("UI/ButtonPause", 112, 112, round_button((0.2, 0.55, 0.9), pause_symbol, False)),
        ("UI/ToggleInvertOn", 112, 112, round_button((0.2, 0.55, 0.9), invert_symbol, False)),
        ("UI/ToggleInvertOff", 112, 112, round_button((0.2, 0.55, 0.9), invert_symbol, True)),
        ("UI/SliderKnob", 56, 56, slider_knob),
        ("UI/StarOn", 96, 96, star(True)),
        ("UI/StarOff", 96, 96, star(False)),
        ("UI/Touch", 128, 128, touch),
        ("Localization/Image/English/language_icon", 112, 112,
         round_button((0.95, 0.6, 0.15), letters_en, False)),
        ("Localization/Image/Chinese/language_icon", 112, 112,
         round_button((0.95, 0.6, 0.15), glyph_zhong, False)),
    ]
    only = set(sys.argv[2:])
    for path, w, h, shade in pictures:
        if only and path not in only:
            continue
        render(os.path.join(root, path + ".png"), w, h, shade)
        print(f"{path}: {w}x{h}")


if __name__ == "__main__":
    main()
