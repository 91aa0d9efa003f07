#!/usr/bin/env python3
"""Writes the generic 3D model drawings of the editor's built-in model sets, and their preview
images.

The drawings are plain ASCII DXF (R12): boxes as 3DFACE entities, round parts as polyface
POLYLINE meshes, a few LINE entities for edges, all on layer 0 in model space, z up, one unit an
inch. They keep the ".dwg" names that the profiles use: drawings are read by their content.
The preview images (../images/<Set>3D.svg) are isometric pictures of the same faces.

Run it from anywhere: python3 resources/models/make_models.py
The output is deterministic; the files it writes are committed beside it.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(os.path.dirname(HERE), "images")

GREY, DARK, LENS = 8, 250, 51  # colour indices


def num(v):
    text = "%.4f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class Drawing:
    """The entities of one drawing, and the faces they make for the preview."""

    def __init__(self):
        self.lines = []
        self.faces = []  # (points, colour) for the preview

    def pairs(self, *items):
        for code, value in items:
            self.lines.append("%3d" % code if code < 100 else str(code))
            self.lines.append(value)

    def face(self, pts, colour=GREY):
        """A 3DFACE of three or four points (a triangle repeats its last point)."""
        pts = list(pts)
        self.faces.append((pts, colour))
        if len(pts) == 3:
            pts.append(pts[2])
        self.pairs((0, "3DFACE"), (8, "0"), (62, str(colour)))
        for i, (x, y, z) in enumerate(pts):
            self.pairs((10 + i, num(x)), (20 + i, num(y)), (30 + i, num(z)))

    def line(self, a, b, colour=DARK):
        self.pairs((0, "LINE"), (8, "0"), (62, str(colour)),
                   (10, num(a[0])), (20, num(a[1])), (30, num(a[2])),
                   (11, num(b[0])), (21, num(b[1])), (31, num(b[2])))

    def polyface(self, vertices, faces, colour=GREY):
        """A polyface mesh: vertices, then faces of 1-based vertex indices (three or four)."""
        for f in faces:
            self.faces.append(([vertices[i - 1] for i in f], colour))
        self.pairs((0, "POLYLINE"), (8, "0"), (62, str(colour)), (66, "1"),
                   (10, "0"), (20, "0"), (30, "0"), (70, "64"),
                   (71, str(len(vertices))), (72, str(len(faces))))
        for x, y, z in vertices:
            self.pairs((0, "VERTEX"), (8, "0"), (10, num(x)), (20, num(y)), (30, num(z)), (70, "192"))
        for f in faces:
            self.pairs((0, "VERTEX"), (8, "0"), (10, "0"), (20, "0"), (30, "0"), (70, "128"))
            for code, index in zip((71, 72, 73, 74), f):
                self.pairs((code, str(index)))
        self.pairs((0, "SEQEND"), (8, "0"))

    def text(self):
        out = []
        def add(*items):
            for code, value in items:
                out.append("%3d" % code)
                out.append(value)
        add((0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1009"), (0, "ENDSEC"))
        add((0, "SECTION"), (2, "ENTITIES"))
        body = "\n".join(out + self.lines)
        return body + "\n  0\nENDSEC\n  0\nEOF\n"


def box(d, x0, y0, z0, x1, y1, z1, colour=GREY):
    p = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
         (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    for a, b, c, e in ((0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)):
        d.face((p[a], p[b], p[c], p[e]), colour)


def frustum(d, centre, axis, r0, r1, length, colour=GREY, cap_colour=None, segments=16):
    """A round part along the x or z axis: radius r0 at `centre`, r1 at `length` along the axis,
    closed at both ends, as one polyface mesh."""
    cx, cy, cz = centre

    def point(r, t, a):
        u, v = r * math.cos(a), r * math.sin(a)
        return (cx + t, cy + u, cz + v) if axis == "x" else (cx + u, cy + v, cz + t)

    angles = [2 * math.pi * i / segments for i in range(segments)]
    vertices = [point(r0, 0, a) for a in angles] + [point(r1, length, a) for a in angles]
    vertices += [point(0, 0, 0), point(0, length, 0)]
    near, far = 2 * segments + 1, 2 * segments + 2
    faces = []
    for i in range(segments):
        j = (i + 1) % segments
        faces.append((i + 1, j + 1, segments + j + 1, segments + i + 1))
    d.polyface(vertices, faces, colour)
    caps = []
    for i in range(segments):
        j = (i + 1) % segments
        caps.append((j + 1, i + 1, near))
        caps.append((segments + i + 1, segments + j + 1, far))
    d.polyface(vertices, caps, cap_colour if cap_colour is not None else colour)


def moving_head(head_radius, lens_radius, head_bottom, head_top):
    base, yoke, head = Drawing(), Drawing(), Drawing()
    box(base, -8, -6, 0, 8, 6, 5, DARK)
    box(yoke, -9, -2, 5, 9, 2, 7)
    box(yoke, -9, -2, 7, -7, 2, 22)
    box(yoke, 7, -2, 7, 9, 2, 22)
    frustum(head, (0, 0, head_bottom), "z", head_radius, head_radius, head_top - head_bottom - 3)
    frustum(head, (0, 0, head_top - 3), "z", head_radius, lens_radius, 3, GREY, LENS)
    head.line((-7, 0, 18), (7, 0, 18))  # the tilt axis
    return base, yoke, head


def merged(*parts):
    whole = Drawing()
    for p in parts:
        whole.lines += p.lines
        whole.faces += p.faces
    return whole


def par():
    d = Drawing()
    frustum(d, (-6, 0, 10), "x", 4, 5, 12, GREY, LENS)
    box(d, -2, -6, 4, 0, 6, 5, DARK)
    box(d, -2, -6, 5, 0, -5, 10, DARK)
    box(d, -2, 5, 5, 0, 6, 10, DARK)
    return d


def scanner():
    d = Drawing()
    box(d, -10, -4, 0, 6, 4, 8)
    frustum(d, (6, 0, 4), "x", 2.5, 2.5, 2, GREY, LENS)
    d.face(((9, -3, 1), (9, 3, 1), (12, 3, 7), (12, -3, 7)), LENS)  # the mirror
    d.line((8, 0, 4), (10.5, 0, 4))
    return d


def cube():
    d = Drawing()
    box(d, -6, -6, 0, 6, 6, 12)
    return d


def preview(drawing, title):
    """An isometric picture of the drawing's faces, far ones first, shaded by their normal."""
    def project(p):
        x, y, z = p
        return ((x - y) * math.cos(math.pi / 6), (x + y) * math.sin(math.pi / 6) - z)

    def depth(pts):
        return sum(-x - y + z for x, y, z in pts) / len(pts)

    def shade(pts):
        (ax, ay, az), (bx, by, bz), (cx, cy, cz) = pts[0], pts[1], pts[2]
        ux, uy, uz, vx, vy, vz = bx - ax, by - ay, bz - az, cx - ax, cy - ay, cz - az
        nx, ny, nz = uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx
        n = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
        return abs(nx * -0.3 + ny * -0.5 + nz * 0.81) / n

    colours = {GREY: (120, 130, 142), DARK: (70, 74, 82), LENS: (240, 220, 130)}
    faces = sorted(drawing.faces, key=lambda f: depth(f[0]))
    flat = [project(p) for pts, _ in faces for p in pts]
    xs, ys = [p[0] for p in flat], [p[1] for p in flat]
    scale = 112 / max(max(xs) - min(xs), max(ys) - min(ys))
    ox = 64 - (max(xs) + min(xs)) / 2 * scale
    oy = 64 - (max(ys) + min(ys)) / 2 * scale
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">',
           "  <title>%s</title>" % title]
    for pts, colour in faces:
        k = 0.45 + 0.55 * shade(pts)
        r, g, b = (int(c * k) for c in colours.get(colour, colours[GREY]))
        path = " ".join("%s,%s" % (num(ox + x * scale), num(oy + y * scale)) for x, y in map(project, pts))
        out.append('  <polygon points="%s" fill="#%02x%02x%02x" stroke="#2b2f35" stroke-width="0.4" '
                   'stroke-linejoin="round"/>' % (path, r, g, b))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def write(path, text):
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    drawings = {}
    for name, (head_r, lens_r, bottom, top) in (("Spot", (5.5, 3.5, 11, 27)), ("Wash", (7, 8, 12, 24))):
        base, yoke, head = moving_head(head_r, lens_r, bottom, top)
        prefix = "Generic %s Medium " % name
        drawings[prefix + "Base"] = base
        drawings[prefix + "Yoke"] = yoke
        drawings[prefix + "Head"] = head
        drawings[prefix + "Whole"] = merged(base, yoke, head)
    drawings["PAR"] = par()
    drawings["Generic Scanner"] = scanner()
    drawings["Object"] = cube()
    for name, drawing in drawings.items():
        write(os.path.join(HERE, name + ".dwg"), drawing.text())

    os.makedirs(IMAGES, exist_ok=True)
    for image, source in (("Spot3D", "Generic Spot Medium Whole"), ("Wash3D", "Generic Wash Medium Whole"),
                          ("PAR3D", "PAR"), ("Scanner3D", "Generic Scanner"), ("Object3D", "Object")):
        write(os.path.join(IMAGES, image + ".svg"), preview(drawings[source], image))


if __name__ == "__main__":
    main()
