#pragma once

#include <cstdarg>
#include <cstdint>

#include "dwg/kit/OdKernel.h"

// The system services the conversion gives the kit: stdio file streams, file queries and the
// message table.
class ExSystemServices : public OdDbSystemServices {
public:
    static constexpr std::uint32_t kMessageCount = 499;
    // The longest formatted message; longer results are cut.
    static constexpr std::size_t kMessageBufferSize = 2048;

    ExSystemServices() = default;
    ~ExSystemServices() override = default;

    // A read stream (OdRdFileBuf) for the access mode kFileRead, else a write stream
    // (OdWrFileBuf). An empty name throws eNoFileName; a file that cannot be opened throws.
    OdStreamBufPtr createFile(const OdString& fileName, Oda::FileAccessMode accessMode, Oda::FileShareMode shareMode,
                              Oda::FileCreationDisposition creationDisposition) override;
    // Whether the file can be opened that way. Asking never creates, empties or changes a file:
    // write access is that of an existing regular file.
    bool accessFile(const OdString& fileName, int accessMode) override;
    std::int64_t getFileCTime(const OdString& fileName) override;
    std::int64_t getFileMTime(const OdString& fileName) override;
    // The size in bytes, -1 when the file's status cannot be read.
    std::int64_t getFileSize(const OdString& fileName) override;
    // Below 499: the table's message, formatted with the arguments when they are given (into a
    // bounded buffer; the format always comes from the table). From 499: "Unknown message
    // (code: N)".
    OdString formatMessage(unsigned int code, va_list* argList = nullptr) override;
    int systemCodePage() const override { return codePage_; }
    void setSystemCodePage(int codePage) { codePage_ = codePage; }

    // The table's text of a code below 499.
    static const char* messageText(unsigned int code);

private:
    int codePage_ = 0;
};
