#pragma once

// Model records made by the drawing conversion from a scripted drawing (the kit stand-in's test
// form, "#scripted-drawing" and one statement per line): the blob's bytes after its header.

#include <cstdint>
#include <string>
#include <vector>

#include "core/TRef.h"
#include "core/ZoBlob.h"
#include "dwg/DWGDirect2Blob.h"

namespace converted {

inline std::vector<std::uint8_t> Records(const std::string& statements, DWGImportType type = kDWGImport3D) {
    const std::string drawing = "#scripted-drawing\n" + statements;
    const std::vector<std::uint8_t> bytes(drawing.begin(), drawing.end());
    TRef<ZoBlob*> blob = DWGDataToBlob(bytes, type);
    if (!blob) return {};
    const std::uint8_t* p = blob->GetDataPtr();
    return std::vector<std::uint8_t>(p, p + blob->GetDataLength());
}

// A red triangle (a one-face shell) with corners (0, 0), (10, 0) and (0, 10) at z = 0, and a blue
// line from (0, 15) to (20, 15): records clip mode, vertex array, colour, normal, triangle,
// colour, segment, extents.
inline const char* kTriangleAndLine =
    "shell 3 0 0 0 10 0 0 0 10 0 1 3 0 1 2 rgb 255 0 0\n"
    "line 0 15 0 20 15 0 rgb 0 0 255\n";

} // namespace converted
