#pragma once

// A fake OpenGL for programs that drive the model-record renderer without a context: its own
// definitions of the gl* entry points the renderer uses, recording each call as a line of text
// ("glColor4fv(1, 0, 0, 1)"). Like a real implementation it reads what the pointers it gets
// point to: the vertices of every draw through the current interleaved array, the indices of
// glDrawElements and the values of the vector calls, so that AddressSanitizer reports any
// pointer past the bytes the renderer was given.
//
// The entry points are defined here, not declared: include this header in exactly one source
// file of a program, and link no real OpenGL into that program.

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/ModelRecords.h"

namespace fakegl {

struct Vertex {
    float x, y, z;
};

struct State {
    std::vector<std::string> calls;
    std::vector<Vertex> drawn;  // vertices read by draws and by glVertex3fv, in order
    const std::uint8_t* arrayPointer = nullptr;
    GLenum arrayFormat = 0;
    GLsizei arrayStride = 0;
    bool recording = true;  // off: no call text is kept (benchmarks)
    bool reading = true;    // off: pointed-to data is not read either, calls are only counted
    std::uint64_t callCount = 0;
    std::uint64_t checksum = 0;  // of every byte read, so reads are not optimised away
};

inline State& state() {
    static State s;
    return s;
}

inline void Reset() {
    const bool recording = state().recording;
    const bool reading = state().reading;
    state() = State();
    state().recording = recording;
    state().reading = reading;
}

inline const std::vector<std::string>& Calls() { return state().calls; }

inline std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

inline std::string Hex(unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Counts the call; true when its text is to be recorded.
inline bool Counting() {
    ++state().callCount;
    return state().recording;
}

// Reads vertex `i` of the current array whole, as an implementation would; the position is
// taken from the last 12 bytes of a V3F-ending vertex.
inline void ReadVertex(GLint i) {
    State& s = state();
    const std::uint32_t size = InterleavedVertexSize(s.arrayFormat);
    if (!s.arrayPointer || size == 0) return;
    const std::uint8_t* v = s.arrayPointer + static_cast<std::size_t>(i) * (s.arrayStride ? s.arrayStride : size);
    for (std::uint32_t b = 0; b < size; ++b) s.checksum += v[b];
    if (size >= 12 && s.recording) {
        Vertex out;
        std::memcpy(&out, v + size - 12, sizeof out);
        s.drawn.push_back(out);
    }
}

} // namespace fakegl

extern "C" {

void GLAPIENTRY glCullFace(GLenum mode) {
    if (fakegl::Counting()) fakegl::state().calls.push_back("glCullFace(" + fakegl::Hex(mode) + ")");
}

void GLAPIENTRY glFrontFace(GLenum mode) {
    if (fakegl::Counting()) fakegl::state().calls.push_back("glFrontFace(" + fakegl::Hex(mode) + ")");
}

void GLAPIENTRY glColor4fv(const GLfloat* v) {
    if (!fakegl::state().reading) {
        ++fakegl::state().callCount;
        return;
    }
    float c[4];
    std::memcpy(c, v, sizeof c);
    if (fakegl::Counting()) {
        fakegl::state().calls.push_back("glColor4fv(" + fakegl::Number(c[0]) + ", " + fakegl::Number(c[1]) + ", " +
                                        fakegl::Number(c[2]) + ", " + fakegl::Number(c[3]) + ")");
    }
}

void GLAPIENTRY glNormal3fv(const GLfloat* v) {
    if (!fakegl::state().reading) {
        ++fakegl::state().callCount;
        return;
    }
    float n[3];
    std::memcpy(n, v, sizeof n);
    if (fakegl::Counting()) {
        fakegl::state().calls.push_back("glNormal3fv(" + fakegl::Number(n[0]) + ", " + fakegl::Number(n[1]) + ", " +
                                        fakegl::Number(n[2]) + ")");
    }
}

void GLAPIENTRY glInterleavedArrays(GLenum format, GLsizei stride, const GLvoid* pointer) {
    fakegl::State& s = fakegl::state();
    s.arrayPointer = static_cast<const std::uint8_t*>(pointer);
    s.arrayFormat = format;
    s.arrayStride = stride;
    if (fakegl::Counting()) {
        s.calls.push_back("glInterleavedArrays(" + fakegl::Hex(format) + ", " + std::to_string(stride) + ")");
    }
}

void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (fakegl::state().reading) {
        for (GLint i = 0; i < count; ++i) fakegl::ReadVertex(first + i);
    }
    if (fakegl::Counting()) {
        fakegl::state().calls.push_back("glDrawArrays(" + std::to_string(mode) + ", " + std::to_string(first) + ", " +
                                        std::to_string(count) + ")");
    }
}

void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    if (!fakegl::state().reading) {
        ++fakegl::state().callCount;
        return;
    }
    const std::uint8_t* p = static_cast<const std::uint8_t*>(indices);
    const std::size_t size = type == GL_UNSIGNED_BYTE ? 1 : (type == GL_UNSIGNED_SHORT ? 2 : 4);
    std::string list;
    for (GLsizei i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        std::memcpy(&index, p + static_cast<std::size_t>(i) * size, size);
        fakegl::ReadVertex(static_cast<GLint>(index));
        if (fakegl::state().recording) list += (i ? " " : "") + std::to_string(index);
    }
    if (fakegl::Counting()) {
        fakegl::state().calls.push_back("glDrawElements(" + std::to_string(mode) + ", " + std::to_string(count) + ", " +
                                        fakegl::Hex(type) + ", [" + list + "])");
    }
}

void GLAPIENTRY glBegin(GLenum mode) {
    if (fakegl::Counting()) fakegl::state().calls.push_back("glBegin(" + std::to_string(mode) + ")");
}

void GLAPIENTRY glVertex3fv(const GLfloat* v) {
    if (!fakegl::state().reading) {
        ++fakegl::state().callCount;
        return;
    }
    fakegl::Vertex out;
    std::memcpy(&out, v, sizeof out);
    if (fakegl::Counting()) {
        fakegl::state().drawn.push_back(out);
        fakegl::state().calls.push_back("glVertex3fv(" + fakegl::Number(out.x) + ", " + fakegl::Number(out.y) + ", " +
                                        fakegl::Number(out.z) + ")");
    }
}

void GLAPIENTRY glEnd(void) {
    if (fakegl::Counting()) fakegl::state().calls.push_back("glEnd()");
}

void GLAPIENTRY glLineWidth(GLfloat width) {
    if (fakegl::Counting()) fakegl::state().calls.push_back("glLineWidth(" + fakegl::Number(width) + ")");
}

void GLAPIENTRY glLightModeli(GLenum pname, GLint param) {
    if (fakegl::Counting()) {
        fakegl::state().calls.push_back("glLightModeli(" + fakegl::Hex(pname) + ", " + std::to_string(param) + ")");
    }
}

void GLAPIENTRY glEnable(GLenum cap) {
    if (fakegl::Counting()) fakegl::state().calls.push_back("glEnable(" + fakegl::Hex(cap) + ")");
}

void GLAPIENTRY glDisable(GLenum cap) {
    if (fakegl::Counting()) fakegl::state().calls.push_back("glDisable(" + fakegl::Hex(cap) + ")");
}

} // extern "C"
