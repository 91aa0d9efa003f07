#pragma once

// Writes model-record streams the way the drawing conversion lays them out (long-mode
// descriptors: flags 0xD0, 16-bit key, 32-bit length; every number little-endian), for tests,
// fuzz seeds and benchmarks, including records the conversion never writes and damaged ones.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"

namespace modelrecords {

using Bytes = std::vector<std::uint8_t>;

// Little-endian bytes of 32-bit words, floats and 16-bit words, in the order given.
class Data {
public:
    Data& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Data& s32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Data& u16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    Data& f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(bits);
    }
    Data& floats(std::initializer_list<float> vs) {
        for (float v : vs) f32(v);
        return *this;
    }
    Bytes bytes;
};

class Writer {
public:
    // The buffer starts at (and grows by) `step` bytes: give large streams a large step.
    explicit Writer(std::uint32_t step = 4096) : w_(std::make_unique<ZoCDescStream>(step, true)) {}

    // Any record: a Data (type 12) or Float32 vector (type 15) descriptor with these bytes.
    Writer& raw(std::uint16_t key, std::uint8_t type, const Bytes& data) {
        w_->WriteDesc(key, type, data.data(), static_cast<std::uint32_t>(data.size()));
        return *this;
    }
    Writer& data(std::uint16_t key, const Data& d) { return raw(key, DescType::kData, d.bytes); }

    // 3D records.
    Writer& colour(float r, float g, float b, float a = 1.0f) {
        return raw(13, DescType::kFloat32Vector, Data().floats({r, g, b, a}).bytes);
    }
    Writer& normal(float x, float y, float z) { return raw(15, DescType::kFloat32Vector, Data().floats({x, y, z}).bytes); }
    // GL_V3F, stride 0, then the vertices (x, y, z each).
    Writer& vertexArray(std::initializer_list<float> xyz) {
        Data d;
        d.u32(0x2A21).u32(0).floats(xyz);
        return data(16, d);
    }
    Writer& vertexArray(const std::vector<float>& xyz) {
        Data d;
        d.u32(0x2A21).u32(0);
        for (float v : xyz) d.f32(v);
        return data(16, d);
    }
    // GL_TRIANGLES, 3 indices of GL_UNSIGNED_INT.
    Writer& triangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        return data(18, Data().u32(4).u32(3).u32(0x1405).u32(i0).u32(i1).u32(i2));
    }
    // GL_LINES of two vertices.
    Writer& segment(float x0, float y0, float z0, float x1, float y1, float z1) {
        return data(22, Data().u32(1).u32(2).floats({x0, y0, z0, x1, y1, z1}));
    }
    Writer& extents(float x0, float y0, float z0, float x1, float y1, float z1) {
        return data(24, Data().floats({x0, y0, z0, x1, y1, z1}));
    }
    Writer& clipMode(std::uint16_t on) {
        w_->WriteUInt16(29, on);
        return *this;
    }
    Writer& u32(std::uint16_t key, std::uint32_t v) {
        w_->WriteUInt32(key, v);
        return *this;
    }
    Writer& f32(std::uint16_t key, float v) {
        w_->WriteFloat32(key, v);
        return *this;
    }

    // 2D records: bounds (left, top, right, bottom), colour, then the shape.
    Writer& polyLine(std::initializer_list<float> bounds, std::uint16_t r, std::uint16_t g, std::uint16_t b,
                     std::uint16_t filled, std::initializer_list<float> xy) {
        Data d;
        d.floats(bounds).u16(r).u16(g).u16(b).u16(filled).s32(static_cast<std::int32_t>(xy.size() / 2)).floats(xy);
        return data(11, d);
    }
    Writer& circle(float cx, float cy, float radius, std::uint16_t r, std::uint16_t g, std::uint16_t b,
                   std::uint16_t filled = 0) {
        Data d;
        d.floats({cx - radius, cy + radius, cx + radius, cy - radius}).u16(r).u16(g).u16(b).u16(0);
        d.floats({cx, cy}).u16(filled).u16(0).f32(radius);
        return data(9, d);
    }
    Writer& rect2D(std::uint16_t key, float left, float top, float right, float bottom) {
        return data(key, Data().floats({left, top, right, bottom}));
    }

    Writer& open(std::uint16_t key) {
        w_->OpenList(key);
        return *this;
    }
    Writer& close() {
        w_->CloseList(false);
        return *this;
    }

    // The stream, ended by two zero bytes.
    Bytes bytes() {
        w_->Terminate();
        ZoOBufferStream* s = w_->GetStream();
        return Bytes(s->GetBuffer(), s->GetBuffer() + s->GetPosition());
    }

private:
    std::unique_ptr<ZoCDescStream> w_;
};

// A list descriptor in the long form wrapped round the given level bytes (which end with their
// own terminator), for nestings deeper than the writer allows.
inline Bytes WrapInList(std::uint16_t key, const Bytes& level) {
    Bytes out = {0xD0, DescType::kList, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8)};
    const auto length = static_cast<std::uint32_t>(level.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), level.begin(), level.end());
    if (out.size() % 2) out.push_back(0);
    return out;
}

} // namespace modelrecords
