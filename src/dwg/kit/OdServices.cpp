/*
 * Reads a drawing file for the kit and picks a parser by the file's leading bytes. readFile opens
 * the file through the current system services and reads it whole into memory in 64 KiB chunks
 * while a host progress meter, if any, advances once per chunk. It then hands the bytes to
 * readDrawing. The stream is released before parsing starts.
 */
#include "dwg/kit/OdServices.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "dwg/kit/DxfReader.h"
#include "dwg/kit/ScriptedDrawing.h"

OdSmartPtr<OdHatchPatternManager> OdHatchPatternManager::createObject() { return odrxCreate<OdHatchPatternManager>(); }

OdDbDatabasePtr OdDbHostAppServices::readFile(const OdString& fileName, bool, bool, Oda::FileShareMode shareMode,
                                              const OdString&) {
    OdRxSystemServices* system = odrxSystemServices();
    // With no current initialisation there are no file streams, so nothing can be read.
    if (!system) throw OdError(eNotInitialized);
    std::unique_ptr<char[]> bytes;
    std::uint64_t size = 0;
    {
        OdStreamBufPtr stream = system->createFile(fileName, Oda::kFileRead, shareMode, Oda::kOpenExisting);
        if (!stream) throw OdError_CantOpenFile(fileName);
        const std::uint64_t length = stream->length();
        // The size is checked before allocating, so a file over 1 GiB costs no memory.
        if (length > kOdMaxDrawingFileSize) throw OdError(eFileTooBig, fileName);
        bytes.reset(new char[static_cast<std::size_t>(length)]);
        size = length;

        constexpr std::uint64_t kChunk = 1 << 16;
        OdDbHostAppProgressMeter* meter = newProgressMeter();
        if (meter) {
            meter->start(OdString("Loading ") + fileName);
            // One meter step per chunk, rounded up and capped to fit an int: a 100000-byte file
            // gives 2 steps.
            meter->setLimit(static_cast<int>(std::min<std::uint64_t>((length + kChunk - 1) / kChunk, INT_MAX)));
        }
        try {
            for (std::uint64_t at = 0; at < length; at += kChunk) {
                const auto n = static_cast<std::uint32_t>(std::min(kChunk, length - at));
                stream->getBytes(bytes.get() + at, n);
                if (meter) meter->meterProgress();
            }
        } catch (...) {
            if (meter) {
                meter->stop();
                releaseProgressMeter(meter);
            }
            throw;
        }
        if (meter) {
            meter->stop();
            releaseProgressMeter(meter);
        }
    }
    return readDrawing(std::string_view(bytes.get(), static_cast<std::size_t>(size)), fileName);
}

OdDbDatabasePtr OdDbHostAppServices::readDrawing(std::string_view bytes, const OdString& name) {
    // A leading "AC1" marks a binary DWG, which is refused by name rather than reported as
    // unknown. The scripted form is tried before DXF.
    if (bytes.substr(0, 3) == "AC1") throw OdError(eDwgNotReadable, name);
    if (odLooksLikeScriptedDrawing(bytes)) return odReadScriptedDrawing(bytes, this);
    if (odLooksLikeDxf(bytes)) return odReadDxf(bytes, this);
    throw OdError(eUnknownDrawingFormat, name);
}
