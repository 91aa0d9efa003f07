#!/usr/bin/python3
"""Makes the DXF test drawings of tests/data/dwg with Debian's python3-ezdxf.

Run with the system python3 (/usr/bin/python3 make_test_drawings.py [folder]); the files are
committed, so the tests do not need to run it. Every drawing is made from fixed numbers, so a
rerun gives the same geometry.
"""
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec3

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "dwg")


def save(doc, name):
    doc.saveas(os.path.join(OUT, name))


def layers(doc, true_colour):
    doc.layers.add("Red", color=1)
    doc.layers.add("Blue", color=5)
    off = doc.layers.add("Hidden", color=3)
    off.off()
    if true_colour:
        doc.layers.add("Teal").rgb = (0, 128, 128)


def blocks(doc):
    # Inner: a line on layer 0 coloured by block, a 3D face by layer.
    inner = doc.blocks.new("Inner", base_point=(1, 0, 0))
    inner.add_line((0, 0, 0), (2, 1, 0), dxfattribs={"layer": "0", "color": 0})
    inner.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1)], dxfattribs={"layer": "Blue"})
    # Outer: a circle and two inserts of Inner, one scaled and turned.
    outer = doc.blocks.new("Outer", base_point=(0, 0, 0))
    outer.add_circle((0, 0, 0), 0.5, dxfattribs={"color": 0})
    outer.add_blockref("Inner", (3, 0, 0), dxfattribs={"color": 2})
    outer.add_blockref("Inner", (0, 3, 0), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30})


def common(msp):
    msp.add_line((0, 0, 0), (10, 5, 2), dxfattribs={"layer": "Red"})
    msp.add_line((-1, -2, 0), (3, 4, 1), dxfattribs={"color": 6})
    msp.add_circle((5, 5, 0), 2.5, dxfattribs={"layer": "Blue"})
    # A circle in the plane whose normal is (0, 1, 1): its centre is given in that plane.
    msp.add_circle((1, 2, 3), 1.5, dxfattribs={"extrusion": (0, 1, 1)})
    msp.add_arc((-4, 2, 0), 3, 30, 250, dxfattribs={"layer": "Hidden"})
    # A bulged, closed 2D polyline at elevation 1.
    p = msp.add_polyline2d([(0, 0), (4, 0), (4, 3), (0, 3)], close=True, dxfattribs={"layer": "Red"})
    p.dxf.elevation = (0, 0, 1)
    bulges = [0.5, 0, -1.0, 0]
    for v, b in zip(p.vertices, bulges):
        v.dxf.bulge = b
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, -1, 2), (6, 6, 6)], dxfattribs={"color": 3})
    face = msp.add_polyface()
    face.append_face([(0, 0, 10), (2, 0, 10), (2, 2, 11), (0, 2, 11)])
    face.append_face([(2, 0, 10), (4, 0, 12), (2, 2, 11)])
    face.optimize()
    mesh = msp.add_polymesh(size=(3, 4))
    for m in range(3):
        for n in range(4):
            mesh.set_mesh_vertex((m, n), (20 + m, n, math.sin(m + n)))
    msp.add_3dface([(30, 0, 0), (31, 0, 0), (31, 1, 0), (30, 1, 1)], dxfattribs={"layer": "Blue"})
    msp.add_3dface([(30, 2, 0), (31, 2, 0), (30.5, 3, 2)])
    msp.add_solid([(40, 0), (42, 0), (40, 1), (42, 1)], dxfattribs={"color": 4})
    msp.add_trace([(40, 3), (41, 3), (40, 4)])
    msp.add_blockref("Outer", (50, 10, 0), dxfattribs={"layer": "Red"})
    msp.add_blockref("Inner", (-10, -10, 1), dxfattribs={"layer": "Blue", "rotation": 90})
    # Kinds that are not drawn.
    msp.add_text("not drawn", dxfattribs={"insert": (0, 0)})
    # A paper-space entity, which is left out.
    doc = msp.doc
    doc.layout().add_line((0, 0), (100, 100))


def r12():
    doc = ezdxf.new("R12")
    layers(doc, False)
    blocks(doc)
    common(doc.modelspace())
    save(doc, "r12_all.dxf")


def r2000():
    doc = ezdxf.new("R2000")
    layers(doc, True)
    blocks(doc)
    msp = doc.modelspace()
    common(msp)
    lw = msp.add_lwpolyline([(0, 10, 0, 0, 1.0), (3, 10, 0, 0, 0), (3, 13, 0, 0, -0.25)], format="xyseb",
                            dxfattribs={"layer": "Teal", "elevation": 2})
    lw.closed = True
    msp.add_lwpolyline([(5, 10), (8, 12)], dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_ellipse((10, -5, 1), major_axis=(3, 1, 0), ratio=0.4, start_param=0.3, end_param=4.0)
    msp.add_ellipse((0, -8, 0), major_axis=(0, 2, 2), ratio=0.5, dxfattribs={"extrusion": (1, 0, 0)})
    msp.add_line((0, 20, 0), (1, 21, 0), dxfattribs={"true_color": ezdxf.rgb2int((250, 128, 3))})
    msp.add_line((0, 22, 0), (1, 23, 0), dxfattribs={"layer": "Teal"})
    # An array insert: 2 columns x 3 rows.
    msp.add_blockref("Inner", (60, 0, 0), dxfattribs={"column_count": 2, "row_count": 3,
                                                       "column_spacing": 5, "row_spacing": 4})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
    msp.add_mtext("not drawn")
    dim = msp.add_linear_dim(base=(0, -3), p1=(0, -2), p2=(5, -2))
    dim.render()
    msp.add_3dsolid()
    save(doc, "r2000_all.dxf")


def rotated_view():
    """A drawing whose active view looks along (1, 1, 1), turned by 30 degrees."""
    doc = ezdxf.new("R2000")
    vport = doc.viewports.get("*Active")[0]
    vport.dxf.direction = (1, 1, 1)
    vport.dxf.target = (2, 3, 4)
    vport.dxf.view_twist = 30
    vport.dxf.center = (1, -1)
    msp = doc.modelspace()
    msp.add_line((1, 2, 3), (4, -1, 5))
    msp.add_3dface([(0, 0, 0), (3, 0, 0), (0, 4, 1)])
    save(doc, "rotated_view.dxf")


def empty():
    save(ezdxf.new("R12"), "empty_r12.dxf")


def many_faces(count, name):
    """count 3D faces in a grid (for benchmarks)."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    side = int(math.ceil(math.sqrt(count)))
    for i in range(count):
        x, y = i % side, i // side
        msp.add_3dface([(x, y, 0), (x + 1, y, 0), (x + 1, y + 1, (i % 7) * 0.1)])
    save(doc, name)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    r12()
    r2000()
    rotated_view()
    empty()
