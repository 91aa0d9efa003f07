// Verifies arbitrary bytes as a blob, as the binary-profile reader meets them: the header's
// sanity against the bytes held, the data-object acceptance test, the dumps, stamping and
// copying; then the payload as a descriptor stream. Nothing may read past the bytes held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <span>
#include <string_view>

#include "core/ShowBlob.h"
#include "core/ZoBlob.h"
#include "core/ZoCDesc.h"
#include "platform/SystemLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setSystemLogSink([](std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    const std::span<const std::uint8_t> bytes(data, size);
    const bool shown = ShowBlob::isShowBlob(bytes);
    ShowBlob::checksum(bytes);
    ShowBlob::payloadLength(bytes);

    // The reader copies the file into a block of its own and wraps it in a blob.
    auto* block = static_cast<BlobHeader*>(std::malloc(size ? size : 1));
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    TRef<ZoBlob*> blob(new ZoBlob(block, static_cast<std::uint32_t>(size), 1, false));
    const std::uint32_t sanity = ZoBlob::Sanity(blob, 189, 0, 0, size);
    blob->Dump(8);
    char text[96];
    blob->Dump(text, sizeof text, true);
    blob->ComputeCheckSum();
    blob->IsEmtpy();
    TRef<ZoBlob*> copy = blob->Clone(0);
    if (copy && !(copy == blob)) std::abort();
    TRef<ZoBlob*> wrapped(new ZoBlob(bytes));
    wrapped->GetDataLength();

    // A blob the system accepts must pass its own header check (whatever its class).
    if (shown && blob->GetHeader() &&
        ZoBlob::Sanity(blob, blob->GetHeader()->classID, blob->GetHeader()->subClassID, 0, size) != 0) {
        std::abort();
    }
    if (sanity == 0) {
        std::ostream null(nullptr);
        if (ZoCDesc::SanityCheck(blob->GetDataPtr(), blob->GetDataLength(), 0xFFFF, false, null) == 0) {
            const ZoCDesc body = ZoCDesc::CreateZoCDesc(blob->GetDataPtr(), blob->GetDataLength());
            for (ZoCDesc d = body; !d.IsTerminator(); d = d.NextDesc(0)) {
                d.KeyItem(27).ToNSString();
                d.ToUInt32();
                d.ToData();
            }
        }
    }
    blob->SetTimeStamp();
    if (blob->GetHeader() && blob->GetHeader()->totalLength >= kBlobMinTotalLength &&
        blob->GetHeader()->totalLength <= size && ZoBlob::Sanity(blob, blob->GetHeader()->classID,
                                                                 blob->GetHeader()->subClassID, 0, size) != 0) {
        std::abort();  // a freshly stamped blob within its bytes must verify
    }
    return 0;
}
