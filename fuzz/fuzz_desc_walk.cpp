// Checks arbitrary bytes as a descriptor stream, then walks them with the reader whether or
// not they passed: every level, every list, every conversion. Nothing may read outside the
// input, hang, or allocate what a length field merely claims. A stream that passes the check
// must also dump, and must copy through the writer unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoChannelBits.h"
#include "core/ZoDMXBits.h"
#include "core/ZoOBufferStream.h"
#include "platform/SystemLog.h"

namespace {

void Convert(const ZoCDesc& d) {
    volatile std::uint64_t sink = 0;
    sink = sink + d.ToSInt32() + d.ToSInt16() + d.ToUInt16() + d.ToByte() + d.ToUInt32();
    sink = sink + static_cast<std::uint64_t>(d.ToSInt64()) + d.ToUInt64() + d.ToBoolean();
    sink = sink + static_cast<std::uint64_t>(d.To2DecFixed()) + d.ToHundredthsTime() + d.ToPackedTime();
    sink = sink + d.ToPackedSpeed() + d.ToCueSpec() + d.ToConstant() + d.VectorSize() + d.GetUncompressedLength();
    volatile double real = d.ToDouble() + d.ToFloat() + d.ToFloat(1) + d.ToFloat(d.VectorSize() - 1);
    (void)real;
    d.ToUTCDateTime();
    d.ToFuncFilter();
    std::uint8_t quad[4];
    d.ToByteQuad(quad);
    char text[16];
    d.ToCString(text, sizeof text);
    std::uint8_t pstr[17];
    d.ToPString(pstr, 16);
    d.ToVString();
    d.ToNSString();
    d.ToCFString();
    d.ToData();
    d.ToHandle();
    std::uint8_t buffer[64];
    d.GetData(buffer, sizeof buffer);
    d.GetUncompressedData(buffer, sizeof buffer);
    d.ListItemCount();
    d.KeyIndex(1);
    d.KeyItem(2);
    d.NthItem(2);
    d.SafeNextDesc(1, d.GetEnd());
    std::int32_t start = 0, end = 0;
    d.ToSInt32Range(start, end);
    ZoChannelBits channels;
    d.ToChannelBits(channels);
    ZoDMXBits dmx;
    d.ToDMXBits(dmx);
}

// Walks every level below `first`, at most `budget` descriptors in all.
void Walk(ZoCDesc first, std::size_t budget) {
    std::vector<ZoCDesc> levels{first};
    std::ostream null(nullptr);
    while (!levels.empty() && budget > 0) {
        ZoCDesc d = levels.back();
        levels.pop_back();
        for (; !d.IsTerminator() && budget > 0; d = d.NextDesc(0), --budget) {
            Convert(d);
            d.Dump(0, null);
            if (d.IsList()) levels.push_back(d.FirstItem());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setSystemLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size copy, so that a read one byte past the input is caught.
    std::vector<std::uint8_t> bytes(data, data + size);
    std::ostream null(nullptr);
    const std::uint32_t result = ZoCDesc::SanityCheck(bytes.data(), bytes.size(), 0xFFFF, size % 2 == 1, null);
    const ZoCDesc first = ZoCDesc::CreateZoCDesc(bytes.data(), bytes.size());
    Walk(first, 4 * size + 16);
    first.SanityCheck(static_cast<std::int64_t>(size), 255, false, 0, null);
    if (result != 0) return 0;

    // A sound stream copies descriptor by descriptor into the same bytes.
    ZoCDescStream writer(static_cast<std::uint32_t>(size + 16), false);
    for (ZoCDesc d = first; !d.IsTerminator(); d = d.NextDesc(0)) writer.WriteDesc(d);
    if (!writer.Terminate()) std::abort();
    ZoOBufferStream* out = writer.GetStream();
    const std::size_t body = static_cast<std::size_t>(first.GetPtr() - bytes.data());
    const std::size_t written = out->GetPosition();
    if (written > size - body || std::memcmp(out->GetBuffer(), bytes.data() + body, written) != 0) std::abort();
    return 0;
}
