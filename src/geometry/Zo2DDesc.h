#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ZoCDesc.h"

// A rectangle as origin and size, Float32 each (the extents findBB reports).
struct NSPoint {
    float x = 0.0f;
    float y = 0.0f;
};
struct NSSize {
    float width = 0.0f;
    float height = 0.0f;
};
struct NSRect {
    NSPoint origin;
    NSSize size;
};

// What draws the 2D records. Each operation receives the data of one record, as the drawing
// conversion lays it out (bounds as four Float32 left, top, right, bottom; red, green, blue as
// UInt16; then the shape's fields; all little-endian), and the length of that data, which the
// delegate must not read past. Before a polyline (28 + 8n bytes: filled flag UInt16 at 22,
// count Int32 at 24, n points of two Float32 from 28) or a circle (40 bytes: centre at 24,
// filled flag at 32, radius at 36) is handed over, its length has been checked; a text, arc
// or line record holds at least its bounds and colour (22 bytes).
//
// The foreground colour that the records set stands in for the drawing port's colour. Every
// operation does nothing unless overridden.
class Zo2DDescDrawProtocol {
public:
    virtual ~Zo2DDescDrawProtocol() = default;
    virtual void setForegroundColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    virtual void draw2DText(const std::uint8_t* data, std::uint32_t length);
    virtual void draw2DArc(const std::uint8_t* data, std::uint32_t length);
    virtual void draw2DLine(const std::uint8_t* data, std::uint32_t length);
    virtual void draw2DCircle(const std::uint8_t* data, std::uint32_t length);
    virtual void draw2DPolyLine(const std::uint8_t* data, std::uint32_t length);
};

// Walks a stream of 2D model records and hands each drawable record to its delegate, and
// finds the extents of a 2D stream. A record that does not hold what its key needs is passed
// over with a log line.
class Zo2DDesc {
public:
    // Keeps the delegate without owning it; it must outlive the drawing calls. A null
    // delegate draws nothing.
    explicit Zo2DDesc(Zo2DDescDrawProtocol* delegate) : delegate(delegate) {}

    // Draws the level that starts at the descriptor, in stream order; a list's items form a
    // nested level, drawn where the list stands. A record whose bounds are all zero is
    // passed over; any other record of 22 bytes or more sets the foreground colour first;
    // then keys 5 (text), 7 (arc), 8 (line), 9 (circle) and 11 (polyline) are drawn and
    // every other key is not.
    void drawDesc(ZoCDesc desc);
    // The same for a whole stream of bytes from outside: the stream passes the descriptor
    // sanity check first (false, and nothing drawn, when it does not).
    bool drawDesc(const void* data, std::size_t length);

    // The extents of the 2D stream that starts at the descriptor: the rectangle of its last
    // key-1 descriptor (list or record) as origin (left, bottom), width right - left and
    // height |top - bottom| cut to a whole number; (0, 0, 0, 0) without one. A nested level
    // whose extents have a width or height other than 0 is returned at once.
    static NSRect findBB(ZoCDesc desc);
    // The same for a whole stream of bytes from outside, after the sanity check ((0, 0, 0, 0)
    // when it fails).
    static NSRect findBB(const void* data, std::size_t length);

private:
    Zo2DDescDrawProtocol* delegate;
};
