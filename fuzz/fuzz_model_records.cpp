// Drives the model-record readers with arbitrary bytes: the 3D renderer (into a fake OpenGL
// that reads everything it is pointed at, as a real one would), the extents reader, the 2D
// walker (with a delegate that reads each record within the length it is given) and the 2D
// extents, through the checked entries for bytes and through the descriptor entries.
// Nothing may read outside the input or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "../tests/support/FakeGL.h"
#include "core/ZoCDesc.h"
#include "geometry/Zo2DDesc.h"
#include "geometry/Zo3Object.h"
#include "platform/SystemLog.h"

namespace {

class ReadingDelegate : public Zo2DDescDrawProtocol {
public:
    std::uint64_t sum = 0;
    void setForegroundColor(std::uint16_t r, std::uint16_t g, std::uint16_t b) override { sum += r + g + b; }
    void draw2DText(const std::uint8_t* d, std::uint32_t n) override { Read(d, n); }
    void draw2DArc(const std::uint8_t* d, std::uint32_t n) override { Read(d, n); }
    void draw2DLine(const std::uint8_t* d, std::uint32_t n) override { Read(d, n); }
    void draw2DCircle(const std::uint8_t* d, std::uint32_t n) override { Read(d, n); }
    void draw2DPolyLine(const std::uint8_t* d, std::uint32_t n) override { Read(d, n); }

private:
    void Read(const std::uint8_t* d, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) sum += d[i];
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::setSystemLogSink([](std::string_view) {});
        fakegl::state().recording = false;
        return true;
    }();
    (void)quiet;
    const std::vector<std::uint8_t> bytes(data, data + size);
    fakegl::Reset();

    RenderDescs(bytes.data(), bytes.size());
    Zo3BoundingBox box;
    GetDescBoundingBox(box, bytes.data(), bytes.size());
    ReadingDelegate delegate;
    Zo2DDesc reader(&delegate);
    reader.drawDesc(bytes.data(), bytes.size());
    Zo2DDesc::findBB(bytes.data(), bytes.size());

    // The descriptor entries check every record too, even on a stream that failed the check.
    const ZoCDesc first = ZoCDesc::CreateZoCDesc(bytes.data(), bytes.size());
    RenderDescs(first);
    GetDescBoundingBox(box, first);
    reader.drawDesc(first);
    Zo2DDesc::findBB(first);
    return 0;
}
