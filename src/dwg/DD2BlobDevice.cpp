/*
 * Implements the device base and its view. The view makes the kit hand world-coordinate
 * primitives, clipped to the view, to the device's simplifier. On each traits change the view
 * passes the colour, the fill type and, on a 3D device, the layer's clip-triangle mode to the
 * device. The device keeps that state in red_, green_, blue_ and fillType_ for the 2D and 3D
 * record writers, and checks every record against the stream limit before it reaches the
 * descriptor stream.
 */
#include "dwg/DD2BlobDevice.h"

#include <cstring>

#include "core/ZoCDesc.h"
#include "core/ZoCDescStream.h"
#include "core/ZoOBufferStream.h"
#include "dwg/DD2Blob3DDevice.h"
#include "dwg/kit/OdCmColor.h"

void PutFloat(std::vector<std::uint8_t>& out, double v) {
    // The double is narrowed to float, and its bit pattern is appended little-endian.
    const float f = static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutLE32(out, bits);
}

DD2BlobDevice::DD2BlobDevice() {
    // The palette and a placeholder output rectangle are set up front; the conversion later
    // resizes the device to the model's extents.
    setLogicalPalette(odcmAcadLightPalette(), 256);
    onSize({{0, 0}, {100, 100}});
    fillType_ = 2;
}

DD2BlobDevice::~DD2BlobDevice() = default;

void DD2BlobDevice::update(OdGsDCRect* updatedRect) { OdGsBaseVectorizeDevice::update(updatedRect); }

OdGsViewPtr DD2BlobDevice::createView(const OdGsClientViewInfo* info, bool enableLayerVisibilityPerView) {
    OdSmartPtr<DWGDirect2BlobView> view = odrxCreate<DWGDirect2BlobView>();
    view->init(this, info, enableLayerVisibilityPerView);
    view->output().setDestGeometry(*this);
    return view;
}

std::uint16_t DD2BlobDevice::componentTo16(unsigned c) {
    return static_cast<std::uint16_t>(static_cast<double>(c) / 255.0 * 65535.0);
}

void DD2BlobDevice::setColor(unsigned r, unsigned g, unsigned b) {
    red_ = componentTo16(r & 0xFF);
    green_ = componentTo16(g & 0xFF);
    blue_ = componentTo16(b & 0xFF);
    // Near-white would vanish on a light background: it is drawn black.
    if (red_ > 0xF0F0 && green_ > 0xF0F0 && blue_ > 0xF0F0) red_ = green_ = blue_ = 0;
}

void DD2BlobDevice::draw_color(unsigned long rgb) {
    setColor(static_cast<unsigned>(rgb & 0xFF), static_cast<unsigned>((rgb >> 8) & 0xFF),
             static_cast<unsigned>((rgb >> 16) & 0xFF));
}

void DD2BlobDevice::draw_color_index(unsigned short index) {
    OdCmColor color;
    color.setColorIndex(index);
    setColor(color.red(), color.green(), color.blue());
}

void DD2BlobDevice::setStreamLimit(std::uint32_t maxLength, const std::string& limitText) {
    streamLimit_ = maxLength;
    streamLimitText_ = limitText;
}

void DD2BlobDevice::checkRoom(std::uint64_t recordLength) const {
    const ZoOBufferStream* stream = stream_ ? stream_->GetStream() : nullptr;
    // With no stream the check is skipped. Example: a 2D circle record (48 bytes) at position 1000
    // throws when the limit is below 1048.
    if (stream && stream->GetPosition() + recordLength > streamLimit_)
        throw OdError(eModelTooLarge, OdString(streamLimitText_));
}

// Records are written in long mode: flags, type and a 16-bit key, then a 32-bit length for
// data (padded to an even length) or the 16-bit value.
void DD2BlobDevice::writeRecord(std::uint16_t key, std::uint8_t type, const void* data, std::uint32_t length) {
    // A zero-length record writes nothing, not even its header.
    if (length == 0) return;
    // The room counted is the 8-byte header, the data, and one pad byte for an odd length, so 13
    // data bytes count as 22.
    checkRoom(8 + std::uint64_t{length} + (length & 1));
    stream_->WriteDesc(key, type, data, length);
}

void DD2BlobDevice::writeUInt16Record(std::uint16_t key, std::uint16_t value) {
    // 6 bytes: the flags, type and key take 4 and the value takes 2.
    checkRoom(6);
    stream_->WriteUInt16(key, value);
}

// ---------------------------------------------------------------------------------------------

DD2BlobDevice* DWGDirect2BlobView::blobDevice() const { return dynamic_cast<DD2BlobDevice*>(device()); }

void DWGDirect2BlobView::beginViewVectorization() {
    // The shading mode is set before the base call so vectorisation starts in it; the device then
    // takes this view as its deviation source, so curves are split at 1e-6.
    setMode(kGouraudShaded);
    OdGsBaseVectorizeView::beginViewVectorization();
    if (DD2BlobDevice* d = blobDevice()) d->setDeviation(this);
}

double DWGDirect2BlobView::deviation(OdGiDeviationType, const OdGePoint3d&) const { return 1e-6; }

void DWGDirect2BlobView::update() {
    if (DD2BlobDevice* d = blobDevice()) d->setDrawContext(drawContext());
    const OdGeMatrix3d worldToEye = getWorldToEyeTransform();
    // Output coordinates equal world coordinates because the eye-to-output transform undoes the
    // world-to-eye transform.
    setEyeToOutputTransform(worldToEye.inverse());

    clip_ = OdGiClipBoundary();
    clip_.m_bClippingFront = isFrontClipped();
    clip_.m_bClippingBack = isBackClipped();
    clip_.m_dFrontClipZ = frontClip();
    clip_.m_dBackClipZ = backClip();
    clip_.m_vNormal = viewDir();
    clip_.m_ptPoint = target();
    std::vector<int> counts;
    std::vector<OdGsDCPoint> points;
    viewportClipRegion(counts, points);
    // A single clip loop is carried into eye space point by point; any other shape falls back to a
    // rectangle of the view's field centred on the eye-space origin.
    if (counts.size() == 1) {
        for (const OdGsDCPoint& p : points) {
            const OdGePoint3d q = worldToEye.transform(OdGePoint3d(p.x, p.y, 0));
            clip_.m_Points.push_back({q.x, q.y});
        }
    } else {
        clip_.m_Points.push_back({-fieldWidth() / 2, -fieldHeight() / 2});
        clip_.m_Points.push_back({fieldWidth() / 2, fieldHeight() / 2});
    }
    clip_.m_xToClipSpace = worldToEye;

    // The boundary applies only while the base update draws, and is removed straight after it.
    pushClipBoundary(&clip_);
    OdGsBaseVectorizeView::update();
    popClipBoundary();
}

void DWGDirect2BlobView::onTraitsModified() {
    DD2BlobDevice* d = blobDevice();
    // The layer check runs before the base call, so the mode is set before the geometry drawn with
    // these traits.
    if (auto* d3 = dynamic_cast<DD2Blob3DDevice*>(d)) {
        // Geometry on a layer whose name starts with "-" is not stored as clip triangles. A layer
        // that cannot be opened counts as one with an empty name.
        const auto* layer = dynamic_cast<const OdDbLayerTableRecord*>(OdDbObjectId(traits().layer).openObject().get());
        const OdString name = layer ? layer->getName() : OdString();
        d3->setStoreAsClipTriangles(name.isEmpty() || name.getAt(0) != '-');
    }
    OdGsBaseVectorizeView::onTraitsModified();
    if (!d) return;
    const OdGiSubEntityTraitsData& t = effectiveTraits();
    // A true colour is packed with red in the low byte and blue in the high byte for draw_color;
    // any other colour method goes through the colour index.
    if (t.color.colorMethod() == OdCmEntityColorMethod::kByColor) {
        d->draw_color(static_cast<unsigned long>(t.color.red()) | static_cast<unsigned long>(t.color.green()) << 8 |
                      static_cast<unsigned long>(t.color.blue()) << 16);
    } else {
        d->draw_color_index(t.color.colorIndex());
    }
    d->setFillType(t.fillType);
}

void DWGDirect2BlobView::draw(const OdGiDrawable* drawable) { OdGsBaseVectorizeView::draw(drawable); }
