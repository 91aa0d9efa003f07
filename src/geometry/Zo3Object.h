#pragma once

#include <cstddef>

#include "core/ZoCDesc.h"
#include "geometry/Zo3Math.h"

// The display side of the 3D model records: replaying them as OpenGL calls and reading their
// extents. Record layouts are those the drawing conversion writes; every record is checked
// against the bytes it has, and one that does not hold what its key needs is passed over with
// a log line.

// Issues the OpenGL calls of the 3D records of the level that starts at `desc`; a list's items
// form a nested level, drawn where the list stands. Needs a current OpenGL context. The state
// it sets (colour, normal, culling, front face, capabilities, light model, line width and the
// client vertex array) stays in force; the vertex array points into the stream itself, so the
// stream must outlive every draw that uses it.
//
// Per key: 10 glCullFace, 11 glFrontFace, 13 glColor4fv (four Float32), 15 glNormal3fv (three
// Float32), 16 glInterleavedArrays (format, stride, the vertices that follow), 17
// glDrawArrays (mode, first, count), 18 glDrawElements (mode, count, index type, the indices
// that follow), 22 glBegin/glVertex3fv per vertex/glEnd (mode, count, the vertices), 23
// glLineWidth, 25 glLightModeli (name, value), 26 glEnable, 27 glDisable; every other key
// draws nothing. A draw uses only the vertex array set earlier in the same walk, and every
// index and count must lie within it.
void RenderDescs(ZoCDesc desc);

// The same for a whole stream of bytes from outside: the stream passes the descriptor sanity
// check first (false, and nothing drawn, when it does not).
bool RenderDescs(const void* data, std::size_t length);

// Reads the extents record (key 24: minimum x, y, z, maximum x, y, z as Float32, then
// optionally a flags byte whose bit 0 marks the extents empty) among the items of a list
// descriptor into `box`. True when it was found and is not marked empty; false with `box`
// untouched when the descriptor is not a list, no item has key 24, or that item holds fewer
// than 24 bytes.
bool GetDescBoundingBox(Zo3BoundingBox& box, ZoCDesc list);

// The same for a whole stream of bytes from outside, whose top level holds the records: the
// stream passes the sanity check first, then its first key-24 record is read.
bool GetDescBoundingBox(Zo3BoundingBox& box, const void* data, std::size_t length);
