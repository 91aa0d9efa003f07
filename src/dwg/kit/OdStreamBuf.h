#pragma once

#include <cstdint>

#include "dwg/kit/OdError.h"
#include "dwg/kit/OdRxObject.h"
#include "dwg/kit/OdString.h"

namespace OdDb {
enum FilerSeekType { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };
enum OpenMode { kForRead = 0, kForWrite = 1 };
} // namespace OdDb

namespace Oda {
enum FileAccessMode : std::uint32_t { kFileRead = 0x80000000u, kFileWrite = 0x40000000u };
enum FileShareMode : std::uint32_t {
    kShareDenyReadWrite = 0x10,
    kShareDenyWrite = 0x20,
    kShareDenyRead = 0x30,
    kShareDenyNo = 0x40,
};
enum FileCreationDisposition : std::uint32_t {
    kCreateNew = 1,
    kCreateAlways = 2,
    kOpenExisting = 3,
    kOpenAlways = 4,
    kTruncateExisting = 5,
};
} // namespace Oda

// A byte stream of the kit: a file the host opened for it. Positions and lengths are 64-bit.
// Operations a stream does not offer throw eInvalidInput.
class OdStreamBuf : public virtual OdRxObject {
public:
    virtual OdString fileName() { return OdString(); }
    virtual bool isEof() = 0;
    virtual std::uint64_t tell() = 0;
    virtual std::uint64_t length() = 0;
    virtual std::uint64_t seek(std::int64_t offset, OdDb::FilerSeekType whence) = 0;
    virtual std::uint8_t getByte() { throw OdError(eInvalidInput); }
    virtual void getBytes(void*, std::uint32_t) { throw OdError(eInvalidInput); }
    virtual void putByte(std::uint8_t) { throw OdError(eInvalidInput); }
    virtual void putBytes(const void*, std::uint32_t) { throw OdError(eInvalidInput); }
    virtual std::uint32_t getShareMode() { return 0; }
    virtual void close() {}
};
using OdStreamBufPtr = OdSmartPtr<OdStreamBuf>;
