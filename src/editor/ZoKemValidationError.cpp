/*
 * Builds the save-validation error: the messages and fields travel in the user info, while the
 * bulleted suggestion text is joined from the messages only when it is asked for.
 */
#include "editor/ZoKemValidationError.h"

#include "model/ModelError.h"

namespace {

EditorError::UserInfo validationUserInfo(std::vector<std::string> messages, std::vector<TextFieldRef> fields) {
    EditorError::UserInfo info;
    info.errorArray = std::move(messages);
    info.textFieldArray = std::move(fields);
    info.recoveryOptions = {"Cancel", "Ignore", "Done"};
    info.recoverySuggestion = std::string();
    return info;
}

} // namespace

ZoKemValidationError::ZoKemValidationError(std::vector<std::string> messages, std::vector<TextFieldRef> fields)
    : EditorError(kCocoaErrorDomain, kSaveValidationErrorCode,
                  validationUserInfo(std::move(messages), std::move(fields))) {}

std::string ZoKemValidationError::bulletedLines(const std::vector<std::string>& messages) {
    std::string out;
    for (const auto& message : messages) {
        // A line feed goes only between entries, so an empty message list gives an empty string.
        if (!out.empty()) out += '\n';
        out += "\u2022 " + message;
    }
    return out;
}
