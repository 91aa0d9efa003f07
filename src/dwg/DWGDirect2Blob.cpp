/*
 * Converts a DWG drawing, given by path or as bytes, into a blob. Every entry point takes one
 * recursive lock, so conversions never overlap and nested calls can take it again.
 * CreateRenderable initialises the kit around convert. convert reads the database, picks the 2D or
 * 3D device and sets its stream limit, then lets the kit draw model space into the descriptor
 * stream. It then appends the extents record and end marker and patches the total length into the
 * blob header. Byte input is first written to a temporary file and converted from that path.
 */
#include "dwg/DWGDirect2Blob.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"
#include "dwg/DD2Blob2DDevice.h"
#include "dwg/DD2Blob3DDevice.h"
#include "dwg/MyServices.h"
#include "dwg/kit/OdDb.h"
#include "dwg/kit/OdGs.h"
#include "dwg/kit/OdKernel.h"
#include "platform/Numbers.h"

namespace {

constexpr std::uint32_t kBufferStep = 1u << 20;
constexpr std::uint16_t kExtents3DKey = 24;
constexpr std::uint16_t kExtents2DKey = 1;
// What follows the model records: the extents record (a header and six Float32 in 3D, four in
// 2D) and the end marker.
constexpr std::uint32_t kBlobTail3DLength = 8 + 24 + 2;
// The 3D tail is 8 + 24 + 2 = 34 bytes; the 2D tail is 8 + 16 + 2 = 26.
constexpr std::uint32_t kBlobTail2DLength = 8 + 16 + 2;

const OdRxStaticModuleEntry kStaticModules[] = {
    {"ModelerGeometry", &ModelerModule_createModuleObject},
    {nullptr, nullptr},
};

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// A coordinate as a device unit: truncated toward zero, kept inside the int range (the
// preset extents of an empty model are +-1e20), NaN as 0.
std::int32_t toDeviceUnit(double v) {
    if (std::isnan(v)) return 0;
    // Examples: 1e20 gives 2147483647, -1e20 gives -2147483648, and -3.7 gives -3.
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The platform's temporary folder: TMPDIR when set, else /tmp.
std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return dir && *dir ? std::string(dir) : std::string("/tmp");
}

} // namespace

std::recursive_mutex& DWGConversionLock() {
    // Recursive because DWGToBlob and DWGDataToBlob take the lock and then call the constructor
    // and CreateRenderable, which take it again on the same thread.
    static std::recursive_mutex lock;
    return lock;
}

// The kit's assertion handler: it reports the failure on standard output and returns.
void MyAssert(const char* expression, const char* fileName, int line) {
    std::string text = "\nAssertion Failed: ";
    if (expression) text += expression;
    text += "\nfile: ";
    if (fileName) text += fileName;
    text += "\nline: " + platform::formatInt(line) + "\n";
    print(text);
}

DWGDirect2Blob::DWGDirect2Blob(double, DWGImportType type) : importType_(type) {
    std::lock_guard<std::recursive_mutex> guard(DWGConversionLock());
    extents_.SetEmpty();
    // Takes the locale from the environment, for the whole process.
    std::setlocale(LC_ALL, "");
    odSetAssertFunc(&MyAssert);
    odrxInitStaticModuleMap(kStaticModules);
}

TRef<ZoBlob*> DWGDirect2Blob::CreateRenderable(const char* path) {
    std::lock_guard<std::recursive_mutex> guard(DWGConversionLock());
    TRef<ZoBlob*> result;
    OdStaticRxObject<MyServices> services;
    odInitialize(&services);
    odgsInitialize();
    try {
        // Any error is printed and the result stays empty; the kit is uninitialised on both paths.
        result = convert(path, services);
    } catch (const OdError& e) {
        print("\nException Caught: " + e.description().str() + "\n");
    } catch (...) {
        print("\nUnknown Exception Caught\n");
    }
    odgsUninitialize();
    odUninitialize();
    return result;
}

// The conversion proper: every kit object it makes is released when it returns or throws,
// before the kit is uninitialised.
TRef<ZoBlob*> DWGDirect2Blob::convert(const char* path, MyServices& services) {
    OdDbDatabasePtr db = services.readFile(OdString(path, CP_ANSI_CP_45), false, false, Oda::kShareDenyNo, OdString());
    // A file the kit cannot read gives an empty result.
    if (!db) return {};

    ZoOBufferStream buffer(kBufferStep, true);
    // The header is written first, so stream positions, and the limit checks made on them, include
    // its 24 bytes.
    buffer.WriteBlobHeader(0, 0, 0, 1);
    ZoCDescStream records(&buffer, true);

    OdGiContextForDbDatabasePtr context = OdGiContextForDbDatabase::createObject();
    OdGsDevicePtr device = importType_ == kDWGImport3D ? DD2Blob3DDevice::createObject(&records)
                                                       : DD2Blob2DDevice::createObject(&records);
    // The records stop short of the limit by the room the extents and the end marker take.
    const std::string limitText = platform::formatUInt(maxBlobLength_);
    const std::uint32_t tail = importType_ == kDWGImport3D ? kBlobTail3DLength : kBlobTail2DLength;
    if (auto* blobDevice = dynamic_cast<DD2BlobDevice*>(device.get()))
        blobDevice->setStreamLimit(maxBlobLength_ > tail ? maxBlobLength_ - tail : 0, limitText);
    context->setDatabase(db.get());

    OdDbObjectPtr viewport = db->activeViewportId().safeOpenObject(OdDb::kForWrite);
    OdDbAbstractViewportDataPtr viewportData = OdDbAbstractViewportData::cast(viewport.get());
    // Zooming to the extents before the layout views are set up makes those views cover the whole
    // drawing.
    if (viewportData) viewportData->zoomExtents(viewport.get(), nullptr);

    device = OdDbGsManager::setupActiveLayoutViews(device.get(), context.get());

    OdSmartPtr<OdDbBlockTableRecord> modelSpace =
        odrxCast<OdDbBlockTableRecord>(db->getModelSpaceId().safeOpenObject(OdDb::kForRead));
    if (!modelSpace) throw OdError(eNotThatKindOfClass);
    // The extents are preset inverted at +-1e20, so a model with no geometry keeps these values,
    // which toDeviceUnit then clamps.
    OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
    modelSpace->getGeomExtents(extents);
    const OdGePoint3d& lo = extents.minPoint();
    const OdGePoint3d& hi = extents.maxPoint();
    device->onSize({{toDeviceUnit(lo.x), toDeviceUnit(lo.y)}, {toDeviceUnit(hi.x), toDeviceUnit(hi.y)}});
    // Draws the model through the views into the records; a record that would pass the limit
    // throws out of this call.
    device->update(nullptr);

    if (importType_ == kDWGImport3D) {
        std::vector<std::uint8_t> data;
        for (double v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) PutFloat(data, v);
        records.WriteDesc(kExtents3DKey, DescType::kData, data.data(), 24);
    } else {
        // The 2D rectangle is built from the two corners through SDrawingRect's own union, so its
        // sides follow that type's rules.
        extents_ = SDrawingRect(SDrawingPoint(static_cast<float>(lo.x), static_cast<float>(lo.y)));
        extents_ |= SDrawingPoint(static_cast<float>(hi.x), static_cast<float>(hi.y));
        std::vector<std::uint8_t> data;
        for (float v : {extents_.left, extents_.top, extents_.right, extents_.bottom}) PutFloat(data, v);
        records.WriteDesc(kExtents2DKey, DescType::kData, data.data(), 16);
    }
    // A failed end marker is reported as the buffer's growth failure.
    if (!records.Terminate()) throw kBufferStreamGrowFailure;

    const std::uint32_t total = buffer.GetPosition();
    // A final check over the whole blob, header and tail included.
    if (total > maxBlobLength_) throw OdError(eModelTooLarge, OdString(limitText));
    std::uint8_t* bytes = buffer.DetachBuffer();
    if (!bytes) throw kBufferStreamGrowFailure;
    // Bytes 20-23 of the header receive the final length, copied in host byte order.
    std::memcpy(bytes + 20, &total, 4);
    TRef<ZoBlob*> blob(new ZoBlob(reinterpret_cast<BlobHeader*>(bytes), total, 0, false));
    blob->SetTimeStamp();
    return blob;
}

TRef<ZoBlob*> DWGDirect2Blob::CreateRenderable(std::span<const std::uint8_t> data) {
    std::lock_guard<std::recursive_mutex> guard(DWGConversionLock());
    // A private file, made exclusively (mode 0600): nothing else can name or replace it.
    std::string path = temporaryFolder() + "/drawing-XXXXXX.dwg";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    // A suffix length of 4 keeps ".dwg" after the six random characters.
    const int fd = mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return {};
    path = name.data();
    bool written = true;
    for (std::size_t at = 0; at < data.size() && written;) {
        const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
        // An interrupted write is retried; a write of 0 bytes or any other error stops the loop,
        // and the conversion is skipped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) written = false;
        else at += static_cast<std::size_t>(n);
    }
    // A failed close also counts as a failed write.
    if (::close(fd) != 0) written = false;
    TRef<ZoBlob*> result;
    // Only a fully written file is converted; the file is unlinked afterwards either way.
    if (written) result = CreateRenderable(path.c_str());
    ::unlink(path.c_str());
    return result;
}

TRef<ZoBlob*> DWGDataToBlob(std::span<const std::uint8_t> data, DWGImportType type) {
    std::lock_guard<std::recursive_mutex> guard(DWGConversionLock());
    // The lock is held across construction, so the locale and module setup also run under it.
    DWGDirect2Blob converter(1.0, type);
    return converter.CreateRenderable(data);
}

TRef<ZoBlob*> DWGToBlob(const char* path, DWGImportType type) {
    std::lock_guard<std::recursive_mutex> guard(DWGConversionLock());
    DWGDirect2Blob converter(1.0, type);
    return converter.CreateRenderable(path);
}
