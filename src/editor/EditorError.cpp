/*
 * Describes an error by its user info's own text, else by a general sentence naming its domain and
 * code.
 */
#include "editor/EditorError.h"

#include "platform/Numbers.h"

std::string EditorError::localizedDescription() const {
    if (userInfo_.localizedDescription) return *userInfo_.localizedDescription;
    return "The operation couldn't be completed. (" + domain_ + " error " + platform::formatInt(code_) + ".)";
}
