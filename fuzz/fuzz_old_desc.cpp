// Checks arbitrary bytes as a descriptor stream in the older big-endian form, walks it with
// the older stepping, and reads it as a network message and as an event message to convert.
// Nothing may read or write outside the input, hang, or throw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string_view>
#include <vector>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/MessageHeaders.h"
#include "core/ZoOBufferStream.h"
#include "platform/SystemLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setSystemLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exact-size copies, so that an access one byte past the input is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::ostream null(nullptr);
    (void)ZoCDesc::Zo6SanityCheck(bytes.data(), bytes.size(), 0xFFFF, size % 2 == 1, null);
    const ZoCDesc first = ZoCDesc::CreateZoCDesc(bytes.data(), bytes.size());
    (void)first.Zo6SanityCheck(static_cast<std::int64_t>(size), 255, true, 0, null);
    ZoCDescStream writer(16, false);
    (void)writer.ConvertZo6DescStream(bytes.data(), bytes.size(), null);
    if (writer.GetStream()->GetPosition() != 0) std::abort();

    // Stepping in the older form stays inside the bytes and ends.
    ZoCDescInfo info;
    std::size_t steps = 0;
    for (ZoCDesc d = first; !d.IsTerminator() && steps <= size; d = d.Zo6SafeNextDesc(bytes.data() + size), ++steps) {
        const ZoCDesc next = d.Zo6GetInfo(&info);
        if (info.data && (info.data < bytes.data() || info.data + info.dataLength > bytes.data() + size)) std::abort();
        if (!next.IsNullDescriptor() && next.GetPtr() > bytes.data() + size) std::abort();
    }
    if (steps > size / 2 + 1) std::abort();

    // As messages.
    (void)ZoCDesc::RoutingKeyword(reinterpret_cast<const ZoLHeader*>(bytes.data()), bytes.size(), false);
    (void)ZoCDesc::RoutingKeyword(reinterpret_cast<const ZoLHeader*>(bytes.data()), bytes.size(), true);
    std::vector<std::uint8_t> message(data, data + size);
    if (size >= sizeof(ZoEventMsgHeader)) {
        const bool ok = ZoCDesc::ConvertFromZoDesc(reinterpret_cast<ZoEventMsgHeader*>(message.data()), message.size());
        if (!ok && message[11] != 0) std::abort();
    }
    return 0;
}
