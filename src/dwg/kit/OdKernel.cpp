/*
 * Holds the kit's process-wide state: the system services, a graphics-initialised flag, an
 * assertion hook and the static module table. The initialise and uninitialise calls set and clear
 * this state. The file also provides allocation wrappers, assertion reporting and a list of module
 * names. Error descriptions take the services' message for a code and fill in the one text
 * argument when the message has a single "%s".
 */
#include "dwg/kit/OdKernel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Numbers.h"

// The kit's process-wide state. The host serialises conversions, so plain globals serve.
namespace {
OdRxSystemServices* gServices = nullptr;
bool gGsInitialized = false;
OdAssertFuncPtr gAssertFunc = nullptr;
const OdRxStaticModuleEntry* gModules = nullptr;

// The number of "%s" placeholders of a format, or -1 when it has any other placeholder (a
// literal "%%" is not one).
int textPlaceholders(const char* format) {
    int count = 0;
    // The scan resumes two characters past each '%', so "%%" is skipped as a pair. Example: "%s:
    // %d" gives -1, and "100%% of %s" gives 1.
    for (const char* p = std::strchr(format, '%'); p; p = std::strchr(p + 2, '%')) {
        if (p[1] == 's') {
            ++count;
        } else if (p[1] != '%') {
            return -1;
        }
    }
    return count;
}

OdString describeWith(OdRxSystemServices* services, unsigned int code, ...) {
    va_list args;
    va_start(args, code);
    // The argument list is handed to the services, which fill the message's placeholders.
    OdString text = services->formatMessage(code, &args);
    va_end(args);
    return text;
}
} // namespace

// A zero-size request asks for one byte, so a successful call returns a distinct non-null block.
void* odrxAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
void odrxFree(void* block) { std::free(block); }

void odInitialize(OdRxSystemServices* services) {
    gServices = services;
    // Initialising again also clears the graphics flag.
    gGsInitialized = false;
}

void odUninitialize() {
    gServices = nullptr;
    gGsInitialized = false;
    gModules = nullptr;
}

OdRxSystemServices* odrxSystemServices() { return gServices; }
void odgsInitialize() { gGsInitialized = true; }
void odgsUninitialize() { gGsInitialized = false; }
bool odgsIsInitialized() { return gGsInitialized; }

void odSetAssertFunc(OdAssertFuncPtr assertFunc) { gAssertFunc = assertFunc; }

void odAssert(const char* expression, const char* fileName, int line) {
    if (gAssertFunc) {
        gAssertFunc(expression, fileName, line);
        return;
    }
    // Without a hook, the failure is printed to stderr and execution continues.
    std::fprintf(stderr, "kit assertion failed: %s (%s:%s)\n", expression ? expression : "",
                 fileName ? fileName : "", platform::formatInt(line).c_str());
}

void odrxInitStaticModuleMap(const OdRxStaticModuleEntry* table) { gModules = table; }

std::vector<std::string> odrxStaticModuleNames() {
    std::vector<std::string> names;
    // The table ends at the first entry with a null name; a null table gives an empty list.
    for (const OdRxStaticModuleEntry* e = gModules; e && e->name; ++e) names.emplace_back(e->name);
    return names;
}

class OdRxModule {};

OdRxModule* ModelerModule_createModuleObject() {
    // Every call returns the same static instance.
    static OdRxModule module;
    return &module;
}

OdString odrxErrorDescription(unsigned int code, const OdString& argument) {
    // Without services there is no message text, only the code.
    if (!gServices) return OdString("Kit error " + platform::formatUInt(code));
    const OdString format = gServices->formatMessage(code, nullptr);
    switch (textPlaceholders(format.c_str())) {
    case 0:
        // A message with no placeholder gets ": argument" appended when the argument is non-empty.
        return argument.isEmpty() ? format : OdString(format.str() + ": " + argument.str());
    case 1:
        // The message's single "%s" is filled with the argument.
        return describeWith(gServices, code, argument.c_str());
    default:
        return format;  // placeholders an error's one text cannot fill
    }
}

OdString OdError::description() const { return odrxErrorDescription(code_, argument_); }
