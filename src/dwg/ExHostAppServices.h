#pragma once

#include <cstdint>

#include "dwg/kit/OdServices.h"

// The host-application services the conversion gives the kit: drawings read by the kit itself,
// a progress meter that counts but shows nothing, no fonts, no bitmap device, one hatch
// pattern manager.
class ExHostAppServices : public OdDbHostAppServices2, public OdDbHostAppProgressMeter {
public:
    ExHostAppServices() = default;
    ~ExHostAppServices() override = default;

    OdDbHostAppProgressMeter* newProgressMeter() override { return this; }
    void releaseProgressMeter(OdDbHostAppProgressMeter*) override {}
    OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false, bool partialLoad = false,
                             Oda::FileShareMode shareMode = Oda::kShareDenyNo,
                             const OdString& password = OdString()) override;
    void warning(const OdString&) override {}
    bool ttfFileNameByDescriptor(const OdTtfDescriptor&, OdString&) override { return false; }
    // Made on first use, the same one afterwards.
    OdHatchPatternManagerPtr patternManager() override;
    OdGsDevicePtr gsBitmapDevice() override { return {}; }

    // Progress meter: counts; a limit of 0 (or less) moves nothing but the count.
    void start(const OdString& = OdString()) override {}
    void stop() override {}
    void meterProgress() override;
    void setLimit(int max) override;

    void disableOutput(bool disable) { outputDisabled_ = disable; }
    std::int32_t progressLimit() const { return limit_; }
    std::int32_t progressCount() const { return count_; }
    std::int32_t progressLastShown() const { return lastShown_; }

private:
    std::int32_t limit_ = 0;
    std::int32_t count_ = 0;
    std::int32_t lastShown_ = 0;
    bool outputDisabled_ = false;
    OdString text_;
    OdHatchPatternManagerPtr patternManager_;
};
