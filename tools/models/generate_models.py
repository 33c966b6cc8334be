#!/usr/bin/env python3
"""Low-poly models of Gunsight: the aircraft, the missile, ground targets, soldiers and terrain.

Writes mesh resources (packed .mesh files of positions, vertex colours and triangles, which the
engine's mesh loader reads before JSON) and the few materials they are drawn with. Everything is built from simple
solids with fixed numbers, so a run always writes the same files:

    python3 tools/models/generate_models.py [resources folder]

Space is left-handed, +Y up, +Z forward; a triangle is clockwise seen from its front. The
player's fighter points its nose down -Z (it flies opposite to its facing axis); everything
else faces +Z.
"""

import json
import math
import os
import random
import struct
import sys

# Colours, linear 0..1.
GREY = (0.62, 0.65, 0.68)
LIGHT_GREY = (0.8, 0.82, 0.84)
DARK = (0.16, 0.17, 0.19)
CANOPY = (0.15, 0.35, 0.55)
FLAME = (1.0, 0.55, 0.15)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def centroid(points):
    n = float(len(points))
    return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n,
            sum(p[2] for p in points) / n)


class Model:
    """Triangles with a colour each. Vertices are not shared, so every face keeps its own
    colour and the loader's averaged normals are the faces' own."""

    def __init__(self):
        self.triangles = []  # (a, b, c, colour)

    def solid(self, faces, colour, centre=None):
        """Adds a convex solid given as polygons (lists of points); each face is turned to
        wind clockwise seen from outside, judged against the solid's centre."""
        points = [p for f in faces for p in f]
        c = centre or centroid(points)
        for face in faces:
            colour_of = colour(face) if callable(colour) else colour
            for i in range(1, len(face) - 1):
                self.triangle(face[0], face[i], face[i + 1], colour_of, c)

    def triangle(self, a, b, c, colour, inside):
        n = cross(sub(b, a), sub(c, a))
        if dot(n, n) < 1e-12:
            return
        if dot(n, sub(centroid([a, b, c]), inside)) < 0:
            b, c = c, b
        self.triangles.append((a, b, c, colour))

    def extend(self, other):
        self.triangles.extend(other.triangles)

    def transformed(self, f):
        m = Model()
        m.triangles = [(f(a), f(b), f(c), col) for a, b, c, col in self.triangles]
        return m

    def mirrored_x(self):
        # Mirroring turns the winding over; swap two corners to keep the fronts outside.
        m = Model()
        flip = lambda p: (-p[0], p[1], p[2])
        m.triangles = [(flip(a), flip(c), flip(b), col) for a, b, c, col in self.triangles]
        return m

    def to_json(self):
        positions, colours, indices = [], [], []
        for a, b, c, col in self.triangles:
            for p in (a, b, c):
                indices.append(len(positions) // 3)
                positions.extend(round(v, 4) for v in p)
                colours.extend(round(v, 3) for v in col)
                colours.append(1)
        return {"positions": positions, "colors": colours, "indices": indices}

    def to_binary(self):
        """The packed mesh the engine loads before JSON (Mesh::fromBinary): the same numbers as
        to_json, converted as the loader converts that JSON's, each corner's position kept once
        and the triangles in vertex order, so no index list."""
        data = self.to_json()
        flat = data["positions"]
        table, which = {}, []
        for i in range(0, len(flat), 3):
            key = struct.pack("<3f", *flat[i:i + 3])
            which.append(table.setdefault(key, len(table)))
        vertices = len(which)
        out = [b"GSMESH1\n", struct.pack("<4I", vertices, len(table), vertices, COLOURS)]
        out.extend(table.keys())
        out.append(struct.pack(f"<{vertices}{'H' if len(table) <= 65536 else 'I'}", *which))
        out.append(bytes(colour_byte(v) for v in data["colors"]))
        return b"".join(out)


# The packed mesh's flag for per-vertex colours.
COLOURS = 4


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def colour_byte(v):
    """A colour channel as the engine rounds it to a byte, in single precision as it does."""
    return math.floor(f32(f32(min(max(f32(v), 0.0), 1.0) * 255.0) + 0.5))


# --- Solids ----------------------------------------------------------------------------------

def box(model, centre, size, colour):
    cx, cy, cz = centre
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    v = [(cx + sx * hx, cy + sy * hy, cz + sz * hz) for sx in (-1, 1) for sy in (-1, 1)
         for sz in (-1, 1)]
    faces = [[v[0], v[1], v[3], v[2]], [v[4], v[5], v[7], v[6]], [v[0], v[1], v[5], v[4]],
             [v[2], v[3], v[7], v[6]], [v[0], v[2], v[6], v[4]], [v[1], v[3], v[7], v[5]]]
    model.solid(faces, colour, centre)


def ring(z, rx, ry, sides, y=0.0, x=0.0, phase=0.0):
    return [(x + rx * math.cos(phase + 2 * math.pi * i / sides),
             y + ry * math.sin(phase + 2 * math.pi * i / sides), z) for i in range(sides)]


def loft(model, sections, sides, colour, axis_centre=None):
    """A body along z through cross-sections (z, half width, half height, y offset); a
    section of zero size is a point (a nose or a tail). `colour(i, upper)` may paint bands."""
    rings = [ring(z, max(rx, 0), max(ry, 0), sides, y, phase=math.pi / sides)
             for z, rx, ry, y in sections]
    for s in range(len(rings) - 1):
        a, b = rings[s], rings[s + 1]
        zc = (sections[s][0] + sections[s + 1][0]) / 2
        yc = (sections[s][3] + sections[s + 1][3]) / 2
        inside = axis_centre or (0, yc, zc)
        for i in range(sides):
            j = (i + 1) % sides
            upper = (a[i][1] + a[j][1]) / 2 > yc
            col = colour(s, upper) if callable(colour) else colour
            model.triangle(a[i], a[j], b[j], col, inside)
            model.triangle(a[i], b[j], b[i], col, inside)
    for end, inward in ((0, 1), (len(rings) - 1, -1)):
        r = rings[end]
        if sections[end][1] > 0 and sections[end][2] > 0:
            c = centroid(r)
            inside = (c[0], c[1], c[2] + inward * 0.1)
            col = colour(end, True) if callable(colour) else colour
            for i in range(sides):
                model.triangle(c, r[i], r[(i + 1) % sides], col, inside)


def wing(model, root, tip, thickness, colour):
    """A flat panel: `root` and `tip` are (x, y, z_front, z_back) chords; the panel is a
    prism `thickness` deep, thinning to half at the tip."""
    rx, ry, rf, rb = root
    tx, ty, tf, tb = tip
    t0, t1 = thickness / 2, thickness / 4
    top = [(rx, ry + t0, rf), (tx, ty + t1, tf), (tx, ty + t1, tb), (rx, ry + t0, rb)]
    bottom = [(rx, ry - t0, rf), (tx, ty - t1, tf), (tx, ty - t1, tb), (rx, ry - t0, rb)]
    faces = [top, bottom]
    for i in range(4):
        j = (i + 1) % 4
        faces.append([top[i], top[j], bottom[j], bottom[i]])
    model.solid(faces, colour)


def fin(model, base_front, base_back, top_front, top_back, x, thickness, colour):
    """A vertical panel at x: base chord along z at y 0, top chord at height."""
    (bf_z, bf_y), (bb_z, bb_y) = base_front, base_back
    (tf_z, tf_y), (tb_z, tb_y) = top_front, top_back
    h = thickness / 2
    left = [(x - h, bf_y, bf_z), (x - h, tf_y, tf_z), (x - h, tb_y, tb_z), (x - h, bb_y, bb_z)]
    right = [(x + h, p[1], p[2]) for p in left]
    faces = [left, right]
    for i in range(4):
        j = (i + 1) % 4
        faces.append([left[i], left[j], right[j], right[i]])
    model.solid(faces, colour)


def cylinder(model, centre, radius, height, sides, colour, axis="y"):
    cx, cy, cz = centre
    def at(angle, off):
        c, s = radius * math.cos(angle), radius * math.sin(angle)
        if axis == "y":
            return (cx + c, cy + off, cz + s)
        if axis == "z":
            return (cx + c, cy + s, cz + off)
        return (cx + off, cy + c, cz + s)
    angles = [2 * math.pi * (i + 0.5) / sides for i in range(sides)]
    lo = [at(a, -height / 2) for a in angles]
    hi = [at(a, height / 2) for a in angles]
    faces = [lo, hi]
    for i in range(sides):
        j = (i + 1) % sides
        faces.append([lo[i], lo[j], hi[j], hi[i]])
    model.solid(faces, colour, centre)


def symmetric(part):
    m = Model()
    m.extend(part)
    m.extend(part.mirrored_x())
    return m


# --- Aircraft --------------------------------------------------------------------------------

def fighter(body, accent, scale, nose_forward):
    """The player's fighter: a slim fuselage, swept wings, twin fins, a blue canopy. Built
    nose along +Z, then turned to point -Z when the nose must face backwards."""
    m = Model()
    sections = [(2.6, 0, 0, 0), (1.9, 0.18, 0.16, 0), (1.0, 0.32, 0.3, 0.02),
                (-0.2, 0.38, 0.32, 0.02), (-1.6, 0.36, 0.28, 0), (-2.2, 0.26, 0.22, 0)]
    loft(m, sections, 8, lambda s, up: accent if s == 0 else body)
    # The canopy: a small lofted bubble on top.
    canopy = [(1.5, 0, 0, 0.3), (1.1, 0.18, 0.14, 0.34), (0.3, 0.2, 0.16, 0.34),
              (-0.3, 0, 0, 0.3)]
    loft(m, canopy, 6, CANOPY)
    side = Model()
    wing(side, (0.3, 0, 0.5, -1.3), (1.7, -0.05, -1.0, -1.6), 0.12, body)
    wing(side, (0.3, 0.02, -1.5, -2.15), (0.95, 0.05, -2.0, -2.25), 0.08, body)
    fin(side, (-1.2, 0.2), (-2.1, 0.2), (-1.85, 1.0), (-2.25, 1.0), 0.24, 0.06, accent)
    # The wing tips' stripes.
    wing(side, (1.45, -0.03, -0.8, -1.55), (1.72, -0.05, -1.0, -1.62), 0.13, accent)
    m.extend(symmetric(side))
    # The engine's glow.
    loft(m, [(-2.2, 0.2, 0.17, 0), (-2.35, 0.14, 0.12, 0)], 8, FLAME)
    turn = 1 if nose_forward else -1
    return m.transformed(lambda p: (turn * p[0] * scale, p[1] * scale, turn * p[2] * scale))


def enemy_fighter():
    """The plain enemy: a compact delta with one tall fin, signal red with white tips, a colour
    that stands out against sky and ground alike."""
    body, accent = (0.88, 0.2, 0.13), (0.96, 0.96, 0.94)
    m = Model()
    loft(m, [(2.7, 0, 0, 0), (1.8, 0.25, 0.22, 0), (0.4, 0.42, 0.36, 0.03), (-1.8, 0.4, 0.32, 0),
             (-2.4, 0.3, 0.24, 0)], 8, lambda s, up: accent if s == 0 else body)
    loft(m, [(1.4, 0, 0, 0.3), (0.9, 0.2, 0.15, 0.36), (0.0, 0.2, 0.16, 0.36), (-0.5, 0, 0, 0.3)],
         6, (0.25, 0.2, 0.15))
    side = Model()
    # A delta: the root runs the whole body, the tip is short and far back.
    wing(side, (0.35, -0.05, 1.2, -2.2), (2.5, -0.15, -1.6, -2.3), 0.14, body)
    wing(side, (2.0, -0.14, -1.55, -2.28), (2.5, -0.15, -1.6, -2.3), 0.15, accent)
    m.extend(symmetric(side))
    fin(m, (-0.9, 0.3), (-2.3, 0.3), (-2.0, 1.7), (-2.5, 1.7), 0, 0.08, accent)
    loft(m, [(-2.4, 0.24, 0.2, 0), (-2.55, 0.16, 0.14, 0)], 8, FLAME)
    return m


def enemy_gunship():
    """The gunner: a heavy twin-boom body with straight wings and two long cannons, orange
    with dark bands."""
    body, accent = (0.97, 0.52, 0.1), (0.14, 0.13, 0.16)
    m = Model()
    loft(m, [(2.2, 0, 0, 0), (1.6, 0.5, 0.45, 0), (0.0, 0.62, 0.52, 0.05), (-1.2, 0.5, 0.42, 0),
             (-1.5, 0.3, 0.25, 0)], 8, lambda s, up: accent if s == 0 else body)
    loft(m, [(1.5, 0, 0, 0.4), (1.1, 0.3, 0.2, 0.5), (0.3, 0.3, 0.22, 0.5), (-0.1, 0, 0, 0.45)], 6,
         CANOPY)
    side = Model()
    wing(side, (0.5, 0, 0.8, -0.6), (3.0, 0.1, 0.5, -0.4), 0.2, body)
    wing(side, (2.7, 0.08, 0.52, -0.42), (3.0, 0.1, 0.5, -0.4), 0.22, accent)
    m.extend(symmetric(side))
    # The booms run back from the wings to a shared tail.
    boom_left = Model()
    loft(boom_left, [(1.2, 0, 0, 0), (0.8, 0.16, 0.16, 0), (-2.4, 0.14, 0.14, 0),
                     (-2.7, 0.1, 0.1, 0)], 6, body)
    boom_left = boom_left.transformed(lambda p: (p[0] + 1.3, p[1], p[2]))
    m.extend(symmetric(boom_left))
    wing(m, (-1.45, 0.55, -2.1, -2.6), (1.45, 0.55, -2.1, -2.6), 0.1, body)
    fin(m, (-2.0, 0.0), (-2.6, 0.0), (-2.3, 0.7), (-2.7, 0.7), 1.3, 0.08, accent)
    fin(m, (-2.0, 0.0), (-2.6, 0.0), (-2.3, 0.7), (-2.7, 0.7), -1.3, 0.08, accent)
    # Cannons under the nose.
    for x in (-0.35, 0.35):
        cylinder(m, (x, -0.45, 1.6), 0.07, 1.6, 6, DARK, axis="z")
    loft(m, [(-1.5, 0.26, 0.22, 0), (-1.65, 0.18, 0.15, 0)], 8, FLAME)
    return m


def enemy_bomber():
    """The missile carrier: a long body, wide straight wings with two pods and missiles
    under them, warning yellow with black bands."""
    body, accent = (0.98, 0.84, 0.16), (0.12, 0.12, 0.14)
    m = Model()
    loft(m, [(3.0, 0, 0, 0), (2.4, 0.35, 0.32, 0), (1.0, 0.55, 0.48, 0.05), (-2.0, 0.5, 0.44, 0.05),
             (-3.0, 0.25, 0.22, 0.1)], 8, lambda s, up: accent if s in (0, 2) and up else body)
    loft(m, [(2.3, 0, 0, 0.35), (1.9, 0.25, 0.16, 0.42), (1.3, 0.25, 0.18, 0.42), (1.0, 0, 0, 0.38)],
         6, CANOPY)
    side = Model()
    wing(side, (0.45, 0.1, 0.6, -0.9), (3.6, 0.2, 0.2, -0.6), 0.18, body)
    wing(side, (3.3, 0.19, 0.23, -0.62), (3.6, 0.2, 0.2, -0.6), 0.2, accent)
    pod = Model()
    loft(pod, [(0.9, 0, 0, 0), (0.6, 0.22, 0.22, 0), (-0.9, 0.22, 0.22, 0), (-1.1, 0.14, 0.14, 0)], 6,
         body)
    side.extend(pod.transformed(lambda p: (p[0] + 1.7, p[1] - 0.1, p[2])))
    missile_under = missile_model()
    side.extend(missile_under.transformed(lambda p: (p[0] * 0.7 + 2.6, p[1] * 0.7 - 0.25,
                                                     p[2] * 0.7 - 0.1)))
    wing(side, (0.3, 0.15, -2.2, -2.95), (1.5, 0.2, -2.6, -3.05), 0.1, body)
    m.extend(symmetric(side))
    fin(m, (-1.9, 0.45), (-2.95, 0.45), (-2.6, 1.6), (-3.1, 1.6), 0, 0.09, accent)
    return m


def missile_model():
    """Nose along +Z, about 1.6 long: a white body, a red nose, four fins and a flame."""
    m = Model()
    white, red = (0.92, 0.92, 0.9), (0.85, 0.12, 0.1)
    loft(m, [(0.8, 0, 0, 0), (0.6, 0.07, 0.07, 0), (-0.7, 0.07, 0.07, 0), (-0.8, 0.05, 0.05, 0)], 6,
         lambda s, up: red if s == 0 else white)
    for angle in (0, 90, 180, 270):
        f = Model()
        fin(f, (-0.45, 0.05), (-0.8, 0.05), (-0.7, 0.22), (-0.82, 0.22), 0, 0.02, red)
        a = math.radians(angle)
        m.extend(f.transformed(lambda p, a=a: (p[0] * math.cos(a) - p[1] * math.sin(a),
                                               p[0] * math.sin(a) + p[1] * math.cos(a), p[2])))
    loft(m, [(-0.8, 0.045, 0.045, 0), (-1.0, 0.0, 0.0, 0)], 6, FLAME)
    return m


def bullet_model():
    """A tracer round along +Z: a short glowing streak."""
    m = Model()
    loft(m, [(0.35, 0, 0, 0), (0.2, 0.05, 0.05, 0), (-0.35, 0.03, 0.03, 0), (-0.4, 0, 0, 0)], 4,
         (1.0, 0.85, 0.3))
    return m


# --- Ground ----------------------------------------------------------------------------------

def bunker():
    """The plain ground target: a concrete bunker with a dark firing slit and a radar dish."""
    m = Model()
    concrete, roof = (0.58, 0.56, 0.5), (0.45, 0.44, 0.4)
    box(m, (0, 0.6, 0), (3.0, 1.2, 2.4), concrete)
    # A sloped roof: a prism over the box.
    ridge = [(-1.5, 1.2, -1.2), (1.5, 1.2, -1.2), (1.5, 1.2, 1.2), (-1.5, 1.2, 1.2)]
    top = [(-1.2, 1.7, -0.6), (1.2, 1.7, -0.6), (1.2, 1.7, 0.6), (-1.2, 1.7, 0.6)]
    faces = [ridge, top] + [[ridge[i], ridge[(i + 1) % 4], top[(i + 1) % 4], top[i]]
                            for i in range(4)]
    m.solid(faces, roof, (0, 1.4, 0))
    box(m, (0, 0.8, 1.21), (1.8, 0.2, 0.04), DARK)
    cylinder(m, (0.8, 2.0, -0.2), 0.06, 0.6, 5, DARK)
    cylinder(m, (0.8, 2.35, -0.2), 0.45, 0.08, 8, LIGHT_GREY)
    return m


def fuel_tank():
    """The explosive ground target: a round fuel tank with red warning bands and a ladder,
    beside two drums."""
    m = Model()
    steel, red = (0.86, 0.86, 0.82), (0.8, 0.15, 0.1)
    cylinder(m, (0, 1.0, 0), 1.2, 2.0, 12, steel)
    cylinder(m, (0, 1.4, 0), 1.22, 0.25, 12, red)
    cylinder(m, (0, 0.6, 0), 1.22, 0.25, 12, red)
    cylinder(m, (0, 2.08, 0), 1.0, 0.16, 12, (0.7, 0.7, 0.66))
    box(m, (1.25, 1.0, 0), (0.08, 2.0, 0.35), DARK)
    for x, z in ((1.9, 0.9), (2.5, 0.4)):
        cylinder(m, (x, 0.45, z), 0.3, 0.9, 8, red)
    return m


def soldier():
    """A running infantryman, 1.8 tall, facing +Z: olive uniform, helmet, rifle."""
    m = Model()
    uniform, skin, boots = (0.33, 0.38, 0.2), (0.86, 0.68, 0.52), (0.18, 0.15, 0.12)
    for x, stride in ((-0.14, 0.18), (0.14, -0.18)):
        box(m, (x, 0.45, stride * 0.5), (0.18, 0.8, 0.2), uniform)
        box(m, (x, 0.06, stride * 0.5 + 0.04), (0.2, 0.12, 0.3), boots)
    box(m, (0, 1.1, 0), (0.5, 0.6, 0.3), uniform)
    box(m, (0, 1.52, 0), (0.24, 0.24, 0.24), skin)
    box(m, (0, 1.68, 0), (0.3, 0.12, 0.32), (0.28, 0.32, 0.16))
    for x, swing in ((-0.32, -0.15), (0.32, 0.15)):
        box(m, (x, 1.1, swing), (0.14, 0.55, 0.16), uniform)
    box(m, (0.18, 1.05, 0.35), (0.06, 0.08, 0.9), DARK)
    return m


class Noise:
    """Smooth value noise on a seeded lattice, summed over octaves."""

    def __init__(self, seed):
        rng = random.Random(seed)
        self.values = [rng.random() for _ in range(256)]
        self.perm = list(range(256))
        rng.shuffle(self.perm)

    def lattice(self, i, j):
        return self.values[self.perm[(self.perm[i & 255] + j) & 255]]

    def smooth(self, x, y):
        i, j = math.floor(x), math.floor(y)
        fx, fy = x - i, y - j
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = self.lattice(i, j) + (self.lattice(i + 1, j) - self.lattice(i, j)) * sx
        b = self.lattice(i, j + 1) + (self.lattice(i + 1, j + 1) - self.lattice(i, j + 1)) * sx
        return a + (b - a) * sy

    def fractal(self, x, y, octaves=4):
        total, amp, freq, norm = 0.0, 1.0, 1.0, 0.0
        for _ in range(octaves):
            total += self.smooth(x * freq, y * freq) * amp
            norm += amp
            amp *= 0.5
            freq *= 2.0
        return total / norm


def terrain():
    """2400 × 2400 units around the origin at full detail: a flat valley floor at height 0 where
    the levels play, hills rising around it and mountains at the edge, coloured by height and
    slope. Beyond them coarse mountain cells run out to 12 km, past the far plane and deep in
    the fog, so no camera the game uses sees an edge to the world."""
    noise = Noise(1729)
    size, cells = 2400.0, 48
    step = size / cells
    outer = [1600.0, 2200.0, 3000.0, 4200.0, 6000.0, 8500.0, 12000.0]
    axis = [-x for x in reversed(outer)] + [-size / 2 + i * step for i in range(cells + 1)] + outer

    def height(x, z):
        r = math.hypot(x, z)
        rise = min(max((r - 220) / 900, 0), 1)
        hills = noise.fractal(x / 420 + 10, z / 420 + 10)
        return rise * rise * (40 + 360 * hills) - 2 + 2 * noise.smooth(x / 60, z / 60)

    def colour(y, slope):
        if slope > 0.55:
            return (0.45, 0.42, 0.38)
        if y < 4:
            return (0.38, 0.55, 0.24)
        if y < 70:
            return (0.3, 0.48, 0.2)
        if y < 200:
            return (0.42, 0.44, 0.3)
        if y < 300:
            return (0.5, 0.48, 0.44)
        return (0.92, 0.93, 0.95)

    grid = [[(x, height(x, z), z) for z in axis] for x in axis]
    m = Model()
    for i in range(len(axis) - 1):
        for j in range(len(axis) - 1):
            a, b, c, d = grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]
            for tri in ((a, b, c), (a, c, d)):
                n = cross(sub(tri[1], tri[0]), sub(tri[2], tri[0]))
                length = math.sqrt(dot(n, n))
                slope = 1 - abs(n[1]) / length
                y = sum(p[1] for p in tri) / 3
                # Ground faces up: the inside point lies below the triangle.
                low = add(centroid(tri), (0, -1, 0))
                m.triangle(tri[0], tri[1], tri[2], colour(y, slope), low)
    return m


# --- Output ----------------------------------------------------------------------------------

ENEMY_SCALE = 1.3

MATERIALS = {
    # Vertex colours carry the paint; the material stays white so they show as they are.
    "Materials/Painted": {"color": [1, 1, 1, 1], "flatShading": True},
    "Materials/Terrain": {"color": [1, 1, 1, 1], "flatShading": True},
    # What a destroyed ground target keeps showing.
    "Materials/Wreck": {"color": [0.18, 0.16, 0.15, 1], "flatShading": True},
    "Materials/Tracer": {"color": [1, 0.9, 0.5, 1], "flatShading": False},
}


def enlarged(model):
    """Enemy aircraft are drawn larger than life: at fighting range, on a phone, a true-sized
    one is a speck. Their hit boxes were always a little larger than the models."""
    return model.transformed(lambda p: (p[0] * ENEMY_SCALE, p[1] * ENEMY_SCALE,
                                        p[2] * ENEMY_SCALE))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
    models = {
        "Models/PlayerFighter": fighter((0.7, 0.73, 0.76), (0.2, 0.42, 0.75), 0.6, False),
        "Models/EnemyFighter": enlarged(enemy_fighter()),
        "Models/EnemyGunship": enlarged(enemy_gunship()),
        "Models/EnemyBomber": enlarged(enemy_bomber()),
        "Models/Missile": missile_model(),
        "Models/Bullet": bullet_model(),
        "Models/Bunker": bunker(),
        "Models/FuelTank": fuel_tank(),
        "Models/Soldier": soldier(),
        "Models/Terrain": terrain(),
    }
    for path, model in models.items():
        file = os.path.join(root, path + ".mesh")
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "wb") as f:
            f.write(model.to_binary())
        print(f"{path}: {len(model.triangles)} triangles")
    for path, material in MATERIALS.items():
        file = os.path.join(root, path + ".json")
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w") as f:
            json.dump(material, f, separators=(",", ":"))
            f.write("\n")


if __name__ == "__main__":
    main()
