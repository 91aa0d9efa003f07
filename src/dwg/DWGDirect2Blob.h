#pragma once

#include <cstdint>
#include <mutex>
#include <span>

#include "core/TRef.h"
#include "core/ZoBlob.h"
#include "core/Limits.h"
#include "geometry/DrawingGeometry.h"

class MyServices;

// 1 selects 3D model records; any other value 2D model records.
enum DWGImportType : std::int32_t {
    kDWGImport2D = 0,
    kDWGImport3D = 1,
};

// Converts one drawing (its bytes, or a file path) into a model blob: a 24-byte blob header
// (class 0, subclass 0, version written as 255, index 1, total length, stamped) followed by
// the model records the device wrote while the kit drew the model space, the extents record
// (3D: key 24, six Float32; 2D: key 1, the rectangle) and two zero bytes. A drawing that
// cannot be read or converted gives an empty holder; what went wrong is printed on standard
// output ("\nException Caught: <description>\n" for a kit error, "\nUnknown Exception
// Caught\n" for anything else). Conversions are serialised by one process-wide lock; each sets
// the process locale from the environment.
//
//     TRef<ZoBlob*> blob = DWGDataToBlob(bytes, kDWGImport3D);
//     if (blob) records = the blob's bytes after its 24-byte header
TRef<ZoBlob*> DWGDataToBlob(std::span<const std::uint8_t> data, DWGImportType type);
TRef<ZoBlob*> DWGToBlob(const char* path, DWGImportType type);

// The kit's assertion handler: prints "\nAssertion Failed: <expression>\nfile: <file>\nline:
// <line>\n" on standard output and lets the kit go on.
void MyAssert(const char* expression, const char* fileName, int line);

// The lock that serialises conversions (recursive: a conversion's nested entries take it again).
std::recursive_mutex& DWGConversionLock();

// One conversion.
class DWGDirect2Blob {
public:
    // Sets the process locale from the environment and prepares the kit (assertion handler,
    // static module table). The scale is accepted and not used.
    DWGDirect2Blob(double scale, DWGImportType type);

    // Converts the drawing file at the path.
    TRef<ZoBlob*> CreateRenderable(const char* path);
    // Writes the bytes to a new private file in the temporary folder, converts it and removes
    // it; no blob (and nothing printed) when the file cannot be written.
    TRef<ZoBlob*> CreateRenderable(std::span<const std::uint8_t> data);

    // The drawing's 2D extents after a 2D conversion; all zero otherwise.
    const SDrawingRect& extents() const { return extents_; }

    // The largest model blob this conversion writes (kMaxModelBlobLength unless set): a model
    // that would be larger stops the conversion with the kit error "The converted model would
    // be larger than <n> bytes", and no blob.
    std::uint32_t maxBlobLength() const { return maxBlobLength_; }
    void setMaxBlobLength(std::uint32_t length) { maxBlobLength_ = length; }

private:
    TRef<ZoBlob*> convert(const char* path, MyServices& services);

    SDrawingRect extents_;
    DWGImportType importType_;
    std::uint32_t maxBlobLength_ = kMaxModelBlobLength;
};
