#pragma once

// Small meshes for the normal finder's tests, given as corner lists and triangles of corner indices.

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/Zo3NormalFinder.h"

namespace normalfindertest {

using Tri = std::array<int, 3>;
constexpr Zo3ColorRGBFloat32 kGrey{0.5f, 0.5f, 0.5f};

// A finder filled with triangles given as corner indices into `corners`, with the passes run.
struct Mesh {
    Zo3NormalFinder finder;
    Mesh(const std::vector<Zo3Point3D>& corners, const std::vector<Tri>& tris, bool analyse = true) {
        for (const Tri& t : tris) {
            EXPECT_EQ(finder.AddTriangle(corners[t[0]], corners[t[1]], corners[t[2]], kGrey), 0);
        }
        if (analyse) {
            finder.FindNetworks();
            finder.FindMeshs();
            finder.FindMeshFactors();
        }
    }
    Zo3NFTriangle& tri(std::size_t i) { return *finder.triangles.at(i); }
};

// Corners of [0, s]^3, index = x + 2y + 4z.
std::vector<Zo3Point3D> CubeCorners(float s, Zo3Point3D at = {}) {
    std::vector<Zo3Point3D> c;
    for (int i = 0; i < 8; ++i) {
        c.push_back({at.x + ((i & 1) ? s : 0), at.y + ((i & 2) ? s : 0), at.z + ((i & 4) ? s : 0)});
    }
    return c;
}

// The cube's faces as quads, counter-clockwise seen from outside, each split in two triangles:
// bottom, top, front, back, left, right.
std::vector<Tri> CubeTriangles(int offset = 0, bool withTop = true) {
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<Tri> tris;
    for (int f = 0; f < 6; ++f) {
        if (!withTop && f == 1) continue;
        const int* q = quads[f];
        tris.push_back({q[0] + offset, q[1] + offset, q[2] + offset});
        tris.push_back({q[0] + offset, q[2] + offset, q[3] + offset});
    }
    return tris;
}

} // namespace normalfindertest
