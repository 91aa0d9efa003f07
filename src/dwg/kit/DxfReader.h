#pragma once

#include <string_view>

#include "dwg/kit/OdDb.h"
#include "dwg/kit/OdString.h"

class OdDbHostAppServices;

// True when the bytes start the way an ASCII DXF drawing does: a group code line (0 or 999)
// after an optional byte-order mark and blank lines.
bool odLooksLikeDxf(std::string_view bytes);

// Reads an ASCII DXF drawing into a new database: layers with their colours, the active
// viewport, blocks, and the model-space entities (lines, 2D and 3D polylines with bulges,
// polyface and polygon meshes, light-weight polylines, circles, arcs, ellipses, 3D faces,
// solids, traces and inserts) in file order. Paper-space entities are left out. Entities of
// other kinds, and entities with numbers that cannot be read, are left out with a warning to
// the services. A drawing whose structure is broken (a group code that is no number, a
// truncated section) throws a kit error (eInvalidDxf) that names the line.
OdDbDatabasePtr odReadDxf(std::string_view bytes, OdDbHostAppServices* services);
