#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dwg/kit/OdGi.h"
#include "dwg/kit/OdGs.h"

class ZoCDescStream;

// The receiving end of a conversion's vectorisation: a device of the kit's vectorising family
// whose simplifier gets every primitive in world coordinates (through DWGDirect2BlobView) and
// writes model records into the conversion's descriptor stream (long mode, little-endian,
// top level). The 3D and 2D forms decide which records.
//
// Every record carries a 16-bit key: flags 0xD0, the type (12 Data, 15 Float32 vector, 18
// UInt16), the key, a 32-bit length for Data and vectors, then the data.
class DD2BlobDevice : public OdGsBaseVectorizeDevice, public OdGiGeometrySimplifier {
public:
    ~DD2BlobDevice() override;

    // Only the kit's update: the views draw the model once.
    void update(OdGsDCRect* updatedRect = nullptr) override;
    // A new DWGDirect2BlobView on this device, its output connected to this simplifier.
    OdGsViewPtr createView(const OdGsClientViewInfo* info = nullptr, bool enableLayerVisibilityPerView = false) override;

    // The current colour from red (bits 0-7), green (8-15) and blue (16-23).
    void draw_color(unsigned long rgb);
    // The current colour from the standard colour index table.
    void draw_color_index(unsigned short index);
    void setupSimplifier(const OdGiDeviation* deviation) { setDeviation(deviation); }

    // The most bytes the stream may hold once a record is written (its position counts the
    // blob header); a record that would pass it throws the kit error eModelTooLarge, with
    // `limitText` (what the caller limits) as its argument. No limit by default.
    void setStreamLimit(std::uint32_t maxLength, const std::string& limitText);

    void setFillType(std::int32_t fillType) { fillType_ = fillType; }
    std::int32_t fillType() const { return fillType_; }
    std::uint16_t red() const { return red_; }
    std::uint16_t green() const { return green_; }
    std::uint16_t blue() const { return blue_; }

    // A colour component 0-255 as 16 bits: (c / 255) * 65535, truncated.
    static std::uint16_t componentTo16(unsigned c);

protected:
    // The light-background palette, the output rectangle (0, 0)-(100, 100), fill type 2.
    DD2BlobDevice();
    void setStream(ZoCDescStream* stream) { stream_ = stream; }

    // One Data (12) or Float32 vector (15) record of the bytes.
    void writeRecord(std::uint16_t key, std::uint8_t type, const void* data, std::uint32_t length);
    void writeUInt16Record(std::uint16_t key, std::uint16_t value);

    ZoCDescStream* stream_ = nullptr;
    std::uint16_t red_ = 0;
    std::uint16_t green_ = 0;
    std::uint16_t blue_ = 0;
    std::int32_t fillType_ = 2;
    std::vector<std::uint8_t> scratch_;  // data of the record being built

private:
    void setColor(unsigned r, unsigned g, unsigned b);
    // Throws eModelTooLarge when `recordLength` more bytes would pass the stream limit.
    void checkRoom(std::uint64_t recordLength) const;

    std::uint32_t streamLimit_ = UINT32_MAX;
    std::string streamLimitText_;
};

// Little-endian appends into a record's data.
inline void PutLE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutLE16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutFloat(std::vector<std::uint8_t>& out, double v);

// The view that makes the kit deliver every primitive in world coordinates: its eye-to-output
// transform is the inverse of its world-to-eye transform. It passes each entity's traits on
// to its device (colour, fill type, and on a 3D device the clip-triangle mode of the layer).
class DWGDirect2BlobView : public OdGsBaseVectorizeView {
public:
    DWGDirect2BlobView() = default;
    ~DWGDirect2BlobView() override = default;

    void update() override;
    void beginViewVectorization() override;
    // 1e-6 for every type and point.
    double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override;
    bool regenAbort() const override { return false; }
    void onTraitsModified() override;
    void draw(const OdGiDrawable* drawable) override;
    void ownerDrawDc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const void*, bool, bool) override {}

    const OdGiClipBoundary& clipBoundary() const { return clip_; }

private:
    DD2BlobDevice* blobDevice() const;
    OdGiClipBoundary clip_;
};
