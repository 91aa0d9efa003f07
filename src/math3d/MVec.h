#pragma once

#include <cmath>
#include <ostream>

#include "core/MuCommon.h"

// The operations that the vector types M2d, M3d and M4d share, over N Float32 components
// stored as an array (component i is element i). Each type derives from MVec<itself, N>
// and adds what is its own: named access, checked indexing, conversions, and the forms of
// min, max, normalize and text output that differ between the types.

namespace Math3d {

// Comparison tolerance, and threshold of normalisation and homogeneous division.
inline constexpr float kEpsilon = 1e-10f;

template <class V, int N>
class MVec {
public:
    float c[N] = {};

    V& zero() {
        for (float& v : c) v = 0.0f;
        return self();
    }
    V& copy(const V& v) { return self() = v; }

    V operator+(const V& v) const { return V(self()) += v; }
    V operator-(const V& v) const { return V(self()) -= v; }
    V operator+() const { return self(); }
    V operator-() const { return V(self()).neg(); }
    V& operator+=(const V& v) {
        for (int i = 0; i < N; ++i) c[i] += v.c[i];
        return self();
    }
    V& operator-=(const V& v) {
        for (int i = 0; i < N; ++i) c[i] -= v.c[i];
        return self();
    }
    V operator*(float f) const { return V(self()).scalar(f); }
    V& operator*=(float f) { return scalar(f); }
    // Dot product.
    float operator*(const V& v) const { return dot(v); }

    V& neg() {
        for (float& v : c) v = -v;
        return self();
    }
    V& abs() {
        for (float& v : c) v = std::fabs(v);
        return self();
    }
    V& add(const V& a, const V& b) {
        for (int i = 0; i < N; ++i) c[i] = a.c[i] + b.c[i];
        return self();
    }
    V& sub(const V& a, const V& b) {
        for (int i = 0; i < N; ++i) c[i] = a.c[i] - b.c[i];
        return self();
    }
    V& scalar(float f) {
        for (float& v : c) v *= f;
        return self();
    }
    float dot(const V& v) const {
        float sum = 0.0f;
        for (int i = 0; i < N; ++i) sum += c[i] * v.c[i];
        return sum;
    }
    float squared() const { return dot(self()); }
    float length() const { return std::sqrt(squared()); }

    // this = a + (b - a) * t.
    V& lerp(const V& a, const V& b, float t) {
        for (int i = 0; i < N; ++i) c[i] = a.c[i] + (b.c[i] - a.c[i]) * t;
        return self();
    }
    // The cubic Hermite curve from p0 (t = 0) to p1 (t = 1) with tangents m0 and m1.
    V& cubic(const V& p0, const V& m0, const V& m1, const V& p1, float t) {
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
        const float h10 = t3 - 2.0f * t2 + t;
        const float h11 = t3 - t2;
        const float h01 = -2.0f * t3 + 3.0f * t2;
        for (int i = 0; i < N; ++i) c[i] = p0.c[i] * h00 + m0.c[i] * h10 + m1.c[i] * h11 + p1.c[i] * h01;
        return self();
    }

    // Every componentwise difference is below eps in magnitude.
    bool cmp(const V& v, float eps) const {
        for (int i = 0; i < N; ++i) {
            if (!(std::fabs(c[i] - v.c[i]) < eps)) return false;
        }
        return true;
    }
    bool operator==(const V& v) const { return cmp(v, kEpsilon); }
    bool operator!=(const V& v) const { return !cmp(v, kEpsilon); }

    // Whether the last component may divide (|last| >= 1e-10); when not, reports the failed
    // precondition of the calling operation as its assertion "false".
    bool lastIsDivisor(const char* function, const char* file, int line) const {
        if (std::fabs(c[N - 1]) >= kEpsilon) return true;
        MuAssertFailed(function, "false", file, line);
        return false;
    }

    // "(a, b, c)": the components by the stream's ordinary number output; `lastSeparator`
    // goes before the last component.
    void print(std::ostream& os, const char* lastSeparator) const {
        os << '(';
        for (int i = 0; i < N; ++i) {
            if (i > 0) os << (i == N - 1 ? lastSeparator : ", ");
            os << c[i];
        }
        os << ')';
    }

protected:
    // Scales to unit length; a length below the threshold zeroes the first `zeroed`
    // components and leaves the rest.
    V& normalizeComponents(int zeroed) {
        const float len = length();
        if (std::fabs(len) < kEpsilon) {
            for (int i = 0; i < zeroed; ++i) c[i] = 0.0f;
            return self();
        }
        return scalar(1.0f / len);
    }
    // Lowers (or raises) this towards v componentwise; a tie keeps the held value.
    V& lowerTo(const V& v) {
        for (int i = 0; i < N; ++i) {
            if (v.c[i] < c[i]) c[i] = v.c[i];
        }
        return self();
    }
    V& raiseTo(const V& v) {
        for (int i = 0; i < N; ++i) {
            if (v.c[i] > c[i]) c[i] = v.c[i];
        }
        return self();
    }
    // Divides the other components by the last and sets the last to 1. The caller has
    // checked that the last is not too small.
    V& divideByLast() {
        const float r = 1.0f / c[N - 1];
        for (int i = 0; i < N - 1; ++i) c[i] *= r;
        c[N - 1] = 1.0f;
        return self();
    }
    // Multiplies the other components by the last.
    V& multiplyByLast() {
        for (int i = 0; i < N - 1; ++i) c[i] *= c[N - 1];
        return self();
    }

    // Component i; an index out of range (already reported by the caller's assertion) reads
    // 0 and writes to a scratch value, never outside the vector.
    float& at(int i) {
        if (i >= 0 && i < N) return c[i];
        static thread_local float scratch;
        scratch = 0.0f;
        return scratch;
    }
    float at(int i) const { return i >= 0 && i < N ? c[i] : 0.0f; }

private:
    V& self() { return static_cast<V&>(*this); }
    const V& self() const { return static_cast<const V&>(*this); }
};

} // namespace Math3d
