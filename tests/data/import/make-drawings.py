#!/usr/bin/python3
# Makes the model drawings of the import tests: ASCII DXF (R2000) under ".dwg" names, read by
# content. Run with Debian's python3, which has python3-ezdxf.
import ezdxf

doc = ezdxf.new('R2000')
msp = doc.modelspace()
# A unit cube of six quadrilateral faces, and a red pyramid on top of it.
v = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
for f in [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]:
    msp.add_3dface([v[i] for i in f])
apex = (0.5, 0.5, 1.8)
for a, b in [(4, 5), (5, 6), (6, 7), (7, 4)]:
    msp.add_3dface([v[a], v[b], apex, apex], dxfattribs={'color': 1})
doc.saveas('Head.dwg')
