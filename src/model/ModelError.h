#pragma once

#include <string>

// An error that a key-value validation of the model refuses a value with, for the interface to
// present: its domain and code, the message and the suggestion that go with it.
struct ModelError {
    std::string domain;
    int code = 0;
    std::string localizedDescription;
    std::string recoverySuggestion;
};

// Domain and code of a refused value.
inline constexpr char kCocoaErrorDomain[] = "NSCocoaErrorDomain";
inline constexpr int kValidationErrorCode = 22;
