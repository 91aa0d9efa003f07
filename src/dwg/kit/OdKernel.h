#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "dwg/kit/OdRxObject.h"
#include "dwg/kit/OdStreamBuf.h"
#include "dwg/kit/OdString.h"

// The system services the host gives the kit: files, file queries, message texts.
class OdRxSystemServices : public virtual OdRxObject {
public:
    virtual OdStreamBufPtr createFile(const OdString& fileName, Oda::FileAccessMode accessMode,
                                      Oda::FileShareMode shareMode,
                                      Oda::FileCreationDisposition creationDisposition) = 0;
    virtual bool accessFile(const OdString& fileName, int accessMode) = 0;
    virtual std::int64_t getFileCTime(const OdString& fileName) = 0;
    virtual std::int64_t getFileMTime(const OdString& fileName) = 0;
    virtual std::int64_t getFileSize(const OdString& fileName) = 0;
    // The text of a message code, formatted with the arguments when there are any.
    virtual OdString formatMessage(unsigned int code, va_list* argList = nullptr) = 0;
    virtual int systemCodePage() const = 0;
};

class OdDbSystemServices : public OdRxSystemServices {};

// Kit lifetime: initialise with the host's services before anything else, uninitialise at the
// end. Both may be repeated any number of times; the kit keeps no other state across them.
void odInitialize(OdRxSystemServices* services);
void odUninitialize();
// The services of the current initialisation (null outside one).
OdRxSystemServices* odrxSystemServices();
void odgsInitialize();
void odgsUninitialize();
bool odgsIsInitialized();

// The assertion hook: the kit reports a failed internal check through it and goes on.
using OdAssertFuncPtr = void (*)(const char* expression, const char* fileName, int line);
void odSetAssertFunc(OdAssertFuncPtr assertFunc);
void odAssert(const char* expression, const char* fileName, int line);

// The host's table of statically linked kit modules: entries up to one whose name is null.
class OdRxModule;
struct OdRxStaticModuleEntry {
    const char* name;
    OdRxModule* (*createModule)();
};
void odrxInitStaticModuleMap(const OdRxStaticModuleEntry* table);
// Names of the modules in the table last given.
std::vector<std::string> odrxStaticModuleNames();
// The kit's creation function of its modeler-geometry module.
OdRxModule* ModelerModule_createModuleObject();

// The text of a kit error code through the current services (with the argument when the
// code's message takes one); a plain text naming the code when the kit is not initialised.
OdString odrxErrorDescription(unsigned int code, const OdString& argument);
