#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/PaneInterfaces.h"

class MyDocument;

// The user-info values of an error that the editor uses.
struct EditorErrorUserInfo {
    std::optional<std::string> localizedDescription;  // the description key
    std::optional<std::string> recoverySuggestion;    // the recovery-suggestion key
    std::vector<std::string> recoveryOptions;         // the recovery-options key (button titles)
    std::vector<std::string> errorArray;              // "Kem_userInfo_errorArray": the messages
    std::vector<TextFieldRef> textFieldArray;         // "Kem_userInfo_TextFieldArray": fields to paint
    MyDocument* recoveryAttempter = nullptr;          // the recovery-attempter key
};

// An error that the document presents to the user: a domain, a code and the user-info values
// that the editor uses. Subclasses may override the texts, as the validation error does.
class EditorError {
public:
    using UserInfo = EditorErrorUserInfo;

    EditorError(std::string domain, int code, UserInfo userInfo = {})
        : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}
    virtual ~EditorError() = default;

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    const UserInfo& userInfo() const { return userInfo_; }

    // The user info's description, else a general one naming the domain and code.
    virtual std::string localizedDescription() const;
    virtual std::string localizedFailureReason() const { return std::string(); }
    virtual std::string localizedRecoverySuggestion() const { return userInfo_.recoverySuggestion.value_or(""); }
    virtual std::vector<std::string> localizedRecoveryOptions() const { return userInfo_.recoveryOptions; }

private:
    std::string domain_;
    int code_;
    UserInfo userInfo_;
};

// The code of the error that the validation before saving answers (in the platform's general
// error domain, kCocoaErrorDomain of the model).
inline constexpr int kSaveValidationErrorCode = 21;
