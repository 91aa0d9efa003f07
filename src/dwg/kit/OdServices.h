#pragma once

#include <cstdint>
#include <string_view>

#include "dwg/kit/OdDb.h"
#include "dwg/kit/OdGs.h"
#include "dwg/kit/OdKernel.h"
#include "dwg/kit/OdRxObject.h"
#include "dwg/kit/OdString.h"

// Progress reporting the kit asks the host for while it reads.
class OdDbHostAppProgressMeter {
public:
    virtual ~OdDbHostAppProgressMeter() = default;
    virtual void start(const OdString& displayString = OdString()) = 0;
    virtual void stop() = 0;
    virtual void meterProgress() = 0;
    virtual void setLimit(int max) = 0;
};

class OdDbHostAppServices;

// Hatch patterns by name (this kit draws no hatches; the host keeps one manager).
class OdHatchPatternManager : public virtual OdRxObject {
public:
    static OdSmartPtr<OdHatchPatternManager> createObject();
    void setApplicationService(OdDbHostAppServices* services) { services_ = services; }
    OdDbHostAppServices* applicationService() const { return services_; }

private:
    OdDbHostAppServices* services_ = nullptr;
};
using OdHatchPatternManagerPtr = OdSmartPtr<OdHatchPatternManager>;

// A TrueType font asked for by a drawing.
struct OdTtfDescriptor {
    OdString typeface;
    OdString fileName;
    bool bold = false;
    bool italic = false;
};

// The host-application services: reading drawings, progress, warnings, fonts, patterns.
class OdDbHostAppServices : public virtual OdRxObject {
public:
    virtual OdDbHostAppProgressMeter* newProgressMeter() { return nullptr; }
    virtual void releaseProgressMeter(OdDbHostAppProgressMeter*) {}

    // Reads a drawing through the system services' file streams and returns its database.
    // The format is chosen by the file's content (never by its name): an ASCII DXF drawing,
    // or the scripted test form. Binary DWG and anything else that is no drawing throw a kit
    // error; entities that cannot be read are left out with a warning.
    virtual OdDbDatabasePtr readFile(const OdString& fileName, bool allowCPConversion = false, bool partialLoad = false,
                                     Oda::FileShareMode shareMode = Oda::kShareDenyNo,
                                     const OdString& password = OdString());
    // Reads a drawing from bytes in memory the same way; `name` stands for the file in messages.
    OdDbDatabasePtr readDrawing(std::string_view bytes, const OdString& name);

    virtual void warning(const OdString&) {}
    virtual bool ttfFileNameByDescriptor(const OdTtfDescriptor&, OdString&) { return false; }
    virtual OdHatchPatternManagerPtr patternManager() { return {}; }
    virtual OdGsDevicePtr gsBitmapDevice() { return {}; }
};

class OdDbHostAppServices2 : public OdDbHostAppServices {};

// The largest drawing file the kit reads (larger ones give eFileTooBig).
inline constexpr std::uint64_t kOdMaxDrawingFileSize = 1ull << 30;
