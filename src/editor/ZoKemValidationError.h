#pragma once

#include <string>
#include <vector>

#include "editor/EditorError.h"

// The error that the validation before saving answers: every message of the failed rules and
// every field to paint, in the order in which the rules produced them.
class ZoKemValidationError : public EditorError {
public:
    ZoKemValidationError(std::vector<std::string> messages, std::vector<TextFieldRef> fields);

    const std::vector<std::string>& messages() const { return userInfo().errorArray; }
    const std::vector<TextFieldRef>& fields() const { return userInfo().textFieldArray; }

    std::string localizedDescription() const override { return "ERROR"; }
    std::string localizedFailureReason() const override { return "DMX Shutter FAIL!"; }
    // Each message as "• message", joined with line feeds.
    std::string localizedRecoverySuggestion() const override { return bulletedLines(messages()); }
    static std::string bulletedLines(const std::vector<std::string>& messages);
    std::vector<std::string> localizedRecoveryOptions() const override { return {"Cancel", "Ignore", "Done"}; }
};
