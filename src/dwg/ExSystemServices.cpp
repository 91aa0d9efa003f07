/*
 * Gives the kit file streams, file queries and message texts. createFile chooses a read or write
 * stream by access mode. accessFile and getFileSize answer from fopen, stat and access without
 * opening anything for writing. messageText and formatMessage share one table, built once and
 * indexed by the kit's error codes.
 */
#include "dwg/ExSystemServices.h"

#include <array>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "dwg/OdFileBuf.h"
#include "platform/Numbers.h"

namespace {

// The message table: a text for every code of the kit; codes it never reports share a plain
// text without placeholders.
const std::array<const char*, ExSystemServices::kMessageCount>& messageTable() {
    // The lambda runs once, on the first call; later calls return the same array.
    static const auto table = [] {
        std::array<const char*, ExSystemServices::kMessageCount> t{};
        // Every slot gets a text first, so no code below kMessageCount yields a null pointer.
        t.fill("Unspecified error");
        t[eOk] = "No error";
        t[eMakeMeProxy] = "Make me proxy";
        t[eInvalidDrawing] = "Invalid Drawing";
        t[eInvalidInput] = "Invalid input";
        t[eNotThatKindOfClass] = "Not that kind of class";
        t[eEndOfFile] = "Unexpected end of file";
        t[eCantOpenFile] = "Can't open file";
        t[eFileWriteError] = "File write error";
        t[eNoFileName] = "No filename";
        t[eNullObjectId] = "Object cannot be opened";
        t[eInvalidDxf] = "Invalid DXF drawing: %s";
        t[eDwgNotReadable] = "%s: DWG drawings cannot be read by this build";
        t[eUnknownDrawingFormat] = "%s is not a drawing this build can read";
        t[eScriptedFailure] = "Scripted kit error %s";
        t[eFileTooBig] = "%s is too large to be read";
        t[eNotInitialized] = "The drawing kit is not initialised";
        t[eInvalidScript] = "Invalid scripted drawing: %s";
        t[eModelTooLarge] = "The converted model would be larger than %s bytes";
        t[eLayoutNumber] = "Layout %d";
        t[eCannotSetValue] = "Cannot set %s to that value.";
        return t;
    }();
    return table;
}

} // namespace

const char* ExSystemServices::messageText(unsigned int code) {
    // A code out of range gives an empty string, never null.
    return code < kMessageCount ? messageTable()[code] : "";
}

OdStreamBufPtr ExSystemServices::createFile(const OdString& fileName, Oda::FileAccessMode accessMode,
                                            Oda::FileShareMode shareMode,
                                            Oda::FileCreationDisposition creationDisposition) {
    // Checked before either stream is made, so an empty name never reaches fopen.
    if (fileName.isEmpty()) throw OdError(eNoFileName);
    // Only the exact read mode gets the cached read stream. Any other mode, read-write included,
    // gets a write stream, and its "wb" open creates or empties the file.
    if (accessMode == Oda::kFileRead) {
        OdSmartPtr<OdRdFileBuf> stream = odrxCreate<OdRdFileBuf>();
        stream->open(fileName, shareMode, accessMode, creationDisposition);
        return stream;
    }
    OdSmartPtr<OdWrFileBuf> stream = odrxCreate<OdWrFileBuf>();
    stream->open(fileName, shareMode, accessMode, creationDisposition);
    return stream;
}

bool ExSystemServices::accessFile(const OdString& fileName, int accessMode) {
    const auto mode = static_cast<std::uint32_t>(accessMode);
    // Plain read access is tested by opening the file and closing it at once.
    if (mode == Oda::kFileRead) {
        std::FILE* f = std::fopen(fileName.c_str(), "rb");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int wanted = 0;
    if (mode & Oda::kFileRead) wanted |= R_OK;
    if (mode & Oda::kFileWrite) wanted |= W_OK;
    // A mode with neither the read bit nor the write bit set answers false.
    return wanted != 0 && ::access(fileName.c_str(), wanted) == 0;
}

// No times are reported: -1 for every file.
std::int64_t ExSystemServices::getFileCTime(const OdString&) { return -1; }
std::int64_t ExSystemServices::getFileMTime(const OdString&) { return -1; }

std::int64_t ExSystemServices::getFileSize(const OdString& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

OdString ExSystemServices::formatMessage(unsigned int code, va_list* argList) {
    if (code >= kMessageCount) return OdString("Unknown message (code: " + platform::formatUInt(code) + ")");
    const char* format = messageTable()[code];
    // Without arguments the table text comes back as it is, placeholders included.
    if (!argList) return OdString(format);
    char buffer[kMessageBufferSize];
    va_list args;
    // vsnprintf consumes the copy, so the caller's list stays usable.
    va_copy(args, *argList);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    // An encoding failure falls back to the unformatted table text. A longer result is cut to 2047
    // characters plus the terminator.
    if (n < 0) return OdString(format);
    return OdString(buffer);
}
