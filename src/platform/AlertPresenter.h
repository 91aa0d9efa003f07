#pragma once

#include <functional>
#include <string>

namespace platform {

// An alert or sheet: a message, up to three buttons and an informative text.
struct Alert {
    std::string title;
    std::string message;
    std::string defaultButton;    // answer 1
    std::string alternateButton;  // answer 0; empty for none
    std::string otherButton;      // answer -1; empty for none
    std::string informativeText;
    // Escape answers with the alternate button when there is one (it is the way back, such as
    // "Cancel"), else with the default button. An alternate button that is a choice of its own,
    // which Escape must not make for the user, is passed over: Escape answers with the default.
    bool escapeAnswersDefault = false;
};

// Shows alerts and sheets for a window. A sheet returns at once and reports the answer later
// through its end function; a modal alert returns the answer. Answers: 1 for the default
// button, 0 for the alternate button, -1 for the other button.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void beginSheet(const Alert& alert, std::function<void(int code)> onEnd) = 0;
    virtual int runModal(const Alert& alert) = 0;
};

} // namespace platform
