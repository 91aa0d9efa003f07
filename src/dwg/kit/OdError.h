#pragma once

#include "dwg/kit/OdString.h"

// Result codes of the kit. Each has a text in the host's message table (formatMessage).
enum OdResult : unsigned {
    eOk = 0,
    eMakeMeProxy = 1,
    eInvalidDrawing = 2,
    eInvalidInput = 5,
    eNotThatKindOfClass = 8,
    eEndOfFile = 29,
    eCantOpenFile = 30,
    eFileWriteError = 32,
    eNoFileName = 33,
    eNullObjectId = 34,
    eInvalidDxf = 35,         // "%s": what is wrong, and where
    eDwgNotReadable = 36,     // "%s": the file name
    eUnknownDrawingFormat = 37,  // "%s": the file name
    eScriptedFailure = 38,    // "%s": where the scripted failure fired
    eFileTooBig = 39,         // "%s": the file name
    eNotInitialized = 40,
    eInvalidScript = 41,      // "%s": what is wrong, and where
    eModelTooLarge = 42,      // "%s": the most bytes a converted model may hold
    eLayoutNumber = 148,
    eCannotSetValue = 498,
};

// A kit error: a result code and at most one text argument, which fills the "%s" of the code's
// message. The description comes from the host's message table (the services that the kit was
// initialised with).
class OdError {
public:
    explicit OdError(OdResult code) : code_(code) {}
    OdError(OdResult code, const OdString& argument) : code_(code), argument_(argument) {}
    virtual ~OdError() = default;

    OdResult code() const { return code_; }
    const OdString& argument() const { return argument_; }
    OdString description() const;

private:
    OdResult code_;
    OdString argument_;
};

class OdError_CantOpenFile : public OdError {
public:
    explicit OdError_CantOpenFile(const OdString& fileName) : OdError(eCantOpenFile, fileName) {}
};

class OdError_FileWriteError : public OdError {
public:
    explicit OdError_FileWriteError(const OdString& fileName) : OdError(eFileWriteError, fileName) {}
};
