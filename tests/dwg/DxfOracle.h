/*
 * Runs a Python script under ezdxf on a DXF file and parses its printed lines into a Reading that
 * tests compare with what the kit reads. The script prints one count line per model-space entity
 * type, one layer line per layer, and an extents line over the drawn types when any exist. read
 * dispatches on the first word of each line and ignores lines it does not know. A non-zero exit of
 * the script leaves Reading::ok false and every other field empty.
 */
#pragma once

// What Debian's python3-ezdxf reads from a DXF drawing: entity counts per kind in the model
// space, layer colours, and the extents of the entities this system draws.

#include <map>
#include <sstream>
#include <string>

#include "PythonOracle.h"
#include "platform/Numbers.h"

namespace dxforacle {

// A negative layer colour marks an off layer, so abs keeps only the colour number. DRAWN is the
// same set the kit test treats as drawn.
inline const char* kScript = R"PY(
import sys
import ezdxf
from ezdxf import bbox
DRAWN = {"LINE", "POLYLINE", "LWPOLYLINE", "CIRCLE", "ARC", "ELLIPSE", "3DFACE", "SOLID", "TRACE", "INSERT"}
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
counts = {}
for e in msp:
    counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
for k, v in sorted(counts.items()):
    print("count", k, v)
for layer in doc.layers:
    if layer.has_dxf_attrib("true_color"):
        r, g, b = layer.rgb
        print("layer", layer.dxf.name, "rgb", r, g, b)
    else:
        print("layer", layer.dxf.name, "aci", abs(layer.dxf.color))
box = bbox.extents(e for e in msp if e.dxftype() in DRAWN)
if box.has_data:
    print("extents", *box.extmin, *box.extmax)
)PY";

struct Reading {
    bool ok = false;
    std::map<std::string, int> counts;
    std::map<std::string, std::string> layers;  // upper-case name -> "aci N" or "rgb R G B"
    // Min x, y, z, then max x, y, z, in the order the script prints them.
    double extents[6] = {0, 0, 0, 0, 0, 0};
    bool hasExtents = false;
};

inline std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

inline Reading read(const std::string& path) {
    Reading r;
    oracle::TempDir dir;
    const oracle::PythonResult result = oracle::runPython(dir, kScript, {path});
    if (result.status != 0) return r;
    std::istringstream in(result.output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what;
        words >> what;
        if (what == "count") {
            std::string kind;
            int n = 0;
            words >> kind >> n;
            r.counts[kind] = n;
        } else if (what == "layer") {
            std::string name, rest, w;
            words >> name;
            while (words >> w) rest += (rest.empty() ? "" : " ") + w;
            r.layers[upper(name)] = rest;
        } else if (what == "extents") {
            for (double& v : r.extents) {
                std::string w;
                words >> w;
                // A word that cannot be parsed counts as 0.
                v = platform::parseDouble(w).value_or(0);
            }
            r.hasExtents = true;
        }
    }
    r.ok = true;
    return r;
}

} // namespace dxforacle
