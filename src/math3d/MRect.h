#pragma once

namespace Math3d {

// An axis-aligned 2D rectangle: position and size (the pick-region builders of M4x4 use it).
class MRect {
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    MRect() = default;
    MRect(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}
    // Four values: x, y, width, height.
    explicit MRect(const float* values) : x(values[0]), y(values[1]), width(values[2]), height(values[3]) {}

    void setRect(float px, float py, float w, float h) { *this = MRect(px, py, w, h); }
    void setPos(float px, float py) {
        x = px;
        y = py;
    }
    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    // From two corners: position (x0, y0), size (x1 - x0, y1 - y0).
    void setCoord(float x0, float y0, float x1, float y1) { *this = MRect(x0, y0, x1 - x0, y1 - y0); }
};

} // namespace Math3d
