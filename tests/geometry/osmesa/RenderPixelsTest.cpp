#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ConvertedDrawing.h"
#include "ModelRecordWriter.h"
#include "geometry/Zo3Object.h"

// OSMesa keeps a few allocations of its own for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libOSMesa.so\n"; }

namespace {

using modelrecords::Bytes;

constexpr int kSize = 64;
// The view spans model x and y from -2 to 22: 0.375 model units per pixel.
constexpr float kLow = -2.0f;
constexpr float kSpan = 24.0f;

int PixelOf(float model) { return static_cast<int>((model - kLow) / kSpan * kSize); }

// An off-screen RGBA context, made once for all tests, with a parallel view of the model's x-y
// plane; each test starts from default state, cleared to black.
class OffScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        context_ = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
        pixels_ = new std::vector<std::uint8_t>(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    }
    static void TearDownTestSuite() {
        if (context_) OSMesaDestroyContext(context_);
        context_ = nullptr;
        delete pixels_;
        pixels_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(context_, nullptr);
        ASSERT_TRUE(OSMesaMakeCurrent(context_, pixels_->data(), GL_UNSIGNED_BYTE, kSize, kSize));
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kLow, kLow + kSpan, kLow, kLow + kSpan, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glLineWidth(1);
        glColor4f(1, 1, 1, 1);
        glDisableClientState(GL_VERTEX_ARRAY);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The colour at model (x, y), as red, green, blue bytes (rows count up from the bottom).
    std::array<int, 3> At(float x, float y) {
        glFinish();
        const std::size_t i = (static_cast<std::size_t>(PixelOf(y)) * kSize + PixelOf(x)) * 4;
        return {(*pixels_)[i], (*pixels_)[i + 1], (*pixels_)[i + 2]};
    }

    static OSMesaContext context_;
    static std::vector<std::uint8_t>* pixels_;
};

OSMesaContext OffScreen::context_ = nullptr;
std::vector<std::uint8_t>* OffScreen::pixels_ = nullptr;

using Rgb = std::array<int, 3>;
const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// Records made by the drawing conversion from a red triangle and a blue line.
TEST_F(OffScreen, ConvertedTriangleAndLine) {
    const Bytes stream = converted::Records(converted::kTriangleAndLine);
    ASSERT_FALSE(stream.empty());
    ASSERT_TRUE(RenderDescs(stream.data(), stream.size()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(At(2, 2), kRed);        // inside the triangle
    EXPECT_EQ(At(7, 7), kBlack);      // beyond its hypotenuse
    EXPECT_EQ(At(10, 15), kBlue);     // on the line
    EXPECT_EQ(At(10, 16.5f), kBlack); // beside it
    EXPECT_EQ(At(18, 4), kBlack);     // background

    // The state the records leave: the last colour, the triangle's normal, the vertex array
    // pointing into the stream.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[2], -1.0f);
    GLvoid* array = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &array);
    EXPECT_GE(static_cast<const std::uint8_t*>(array), stream.data());
    EXPECT_LT(static_cast<const std::uint8_t*>(array), stream.data() + stream.size());
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
}

// A line-width record widens the lines drawn after it.
TEST_F(OffScreen, LineWidthStaysInForce) {
    const Bytes width = modelrecords::Writer().f32(23, 5.0f).bytes();
    ASSERT_TRUE(RenderDescs(width.data(), width.size()));
    GLfloat w = 0;
    glGetFloatv(GL_LINE_WIDTH, &w);
    EXPECT_EQ(w, 5.0f);

    const Bytes stream = converted::Records(converted::kTriangleAndLine);
    ASSERT_TRUE(RenderDescs(stream.data(), stream.size()));
    EXPECT_EQ(At(10, 15), kBlue);
    EXPECT_EQ(At(10, 15.75f), kBlue);  // two pixels off the line's centre
    EXPECT_EQ(At(10, 17.5f), kBlack);
}

// A stream that fails the sanity check draws nothing; a damaged record is passed over while the
// rest is drawn.
TEST_F(OffScreen, DamagedStreamsDrawNothingOutsideTheirRecords) {
    Bytes stream = converted::Records(converted::kTriangleAndLine);
    ASSERT_FALSE(stream.empty());
    Bytes broken = stream;
    broken[10] = 0xFF;  // the vertex array's length runs past the end
    EXPECT_FALSE(RenderDescs(broken.data(), broken.size()));
    EXPECT_EQ(At(2, 2), kBlack);

    const Bytes bad = modelrecords::Writer()
                          .vertexArray({0, 0, 0, 10, 0, 0, 0, 10, 0})
                          .colour(1, 0, 0)
                          .triangle(0, 1, 7)  // no vertex 7
                          .colour(0, 0, 1)
                          .segment(0, 15, 0, 20, 15, 0)
                          .bytes();
    ASSERT_TRUE(RenderDescs(bad.data(), bad.size()));
    EXPECT_EQ(At(2, 2), kBlack);
    EXPECT_EQ(At(10, 15), kBlue);
}

} // namespace
