#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/AlertPresenter.h"

class QMessageBox;

// Alerts and sheets as Qt message boxes. A sheet is a window-modal message box on the presenter's
// window that returns at once and reports the answer when the user closes it; a modal alert waits
// for the answer. Without a window (a file being opened has none yet) both are application-modal.
// The message box is named "alert", its buttons "defaultButton" (answer 1), "alternateButton"
// (answer 0) and "otherButton" (answer -1). Escape answers with the alternate button when there is
// one and the alert does not ask for its default button instead, else with the default button.
class QtAlertPresenter : public platform::AlertPresenter {
public:
    explicit QtAlertPresenter(QWidget* window = nullptr) : window_(window) {}
    void beginSheet(const platform::Alert& alert, std::function<void(int code)> onEnd) override;
    int runModal(const platform::Alert& alert) override;
    // The sheet of this presenter's window that waits for its answer; null when none does.
    QMessageBox* openSheet() const;

    // The message box of an alert, with its buttons in place, not shown yet.
    static QMessageBox* makeMessageBox(const platform::Alert& alert, QWidget* parent);
    // The answer of a finished message box made by makeMessageBox.
    static int answerOf(const QMessageBox& box);

private:
    QPointer<QWidget> window_;
};
