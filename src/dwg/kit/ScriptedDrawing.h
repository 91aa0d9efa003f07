#pragma once

#include <string_view>

#include "dwg/kit/OdDb.h"

class OdDbHostAppServices;

// A small line-based drawing form for tests, which reaches every path of a conversion. The
// first line is "#scripted-drawing"; then one statement per line ('#' starts a comment):
//   layer NAME INDEX [rgb R G B]
//   view DX DY DZ TX TY TZ TWIST        view direction, target, twist in degrees
//   line X Y Z X Y Z
//   polyline N X Y Z ...
//   circle X Y Z R [normal X Y Z]
//   arc X Y Z R START END               degrees, counter-clockwise in the x-y plane
//   shell NV X Y Z ... NF COUNT I ... [normals X Y Z ...]   one normal per face
//   mesh ROWS COLUMNS X Y Z ...
//   block NAME X Y Z ... endblock       entities up to "endblock" go into the block
//   insert NAME X Y Z [scale S] [rotate DEGREES]
//   fail read kiterror|int|std|assert|nodb
//   fail draw kiterror|int|std|assert
// Entity statements may end with options: layer NAME, color INDEX (0 by block, 256 by layer),
// rgb R G B, fill TYPE, lostlayer (a layer that cannot be opened).
// Numbers may be "nan" or "inf", so tests reach the kit's handling of them. A statement that
// cannot be read throws eInvalidScript naming the line.
inline constexpr std::string_view kScriptedDrawingMagic = "#scripted-drawing";

bool odLooksLikeScriptedDrawing(std::string_view bytes);
// The database, or null for "fail read nodb".
OdDbDatabasePtr odReadScriptedDrawing(std::string_view bytes, OdDbHostAppServices* services);
