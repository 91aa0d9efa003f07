/*
 * Turns platform alerts into warning message boxes and maps the clicked button back to an integer
 * answer. makeMessageBox gives the buttons object names, and answerOf reads those names, so the
 * two must stay in step. beginSheet opens the box without blocking, deletes it on close and passes
 * the answer to onEnd. runModal blocks in exec while a BusyCursor::Question is held, then deletes
 * the box itself. openSheet looks among the window's direct children for a visible, window-modal
 * box named "alert".
 */
#include "app/QtAlertPresenter.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/BusyCursor.h"

QMessageBox* QtAlertPresenter::makeMessageBox(const platform::Alert& alert, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setObjectName("alert");
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QString::fromStdString(alert.title));
    box->setText(QString::fromStdString(alert.message));
    box->setInformativeText(QString::fromStdString(alert.informativeText));
    // The texts name files, elements and the user's own values ("<html>", "Needs <new> firmware"):
    // shown as written, never read as markup.
    box->setTextFormat(Qt::PlainText);
    // The informative label is found by a Qt-internal object name; if it isn't found, only the
    // main text is set to plain text.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    const QString defaultTitle = alert.defaultButton.empty() ? QStringLiteral("OK") : QString::fromStdString(alert.defaultButton);
    QPushButton* defaultButton = box->addButton(defaultTitle, QMessageBox::AcceptRole);
    defaultButton->setObjectName("defaultButton");
    box->setDefaultButton(defaultButton);
    // Escape gives the default answer unless the alternate button takes Escape over below.
    box->setEscapeButton(defaultButton);
    if (!alert.otherButton.empty())
        box->addButton(QString::fromStdString(alert.otherButton), QMessageBox::DestructiveRole)->setObjectName("otherButton");
    if (!alert.alternateButton.empty()) {
        QPushButton* alternate = box->addButton(QString::fromStdString(alert.alternateButton), QMessageBox::RejectRole);
        alternate->setObjectName("alternateButton");
        if (!alert.escapeAnswersDefault) box->setEscapeButton(alternate);
    }
    return box;
}

int QtAlertPresenter::answerOf(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    // A box closed without any button counts as the default answer, 1.
    if (!clicked) return 1;
    if (clicked->objectName() == QLatin1String("alternateButton")) return 0;
    if (clicked->objectName() == QLatin1String("otherButton")) return -1;
    return 1;
}

void QtAlertPresenter::beginSheet(const platform::Alert& alert, std::function<void(int code)> onEnd) {
    QMessageBox* box = makeMessageBox(alert, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, onEnd = std::move(onEnd)](int) {
        // onEnd may be empty; then the answer is dropped.
        if (onEnd) onEnd(answerOf(*box));
    });
    box->open();
}

QMessageBox* QtAlertPresenter::openSheet() const {
    if (!window_) return nullptr;
    for (QMessageBox* box : window_->findChildren<QMessageBox*>(QStringLiteral("alert"), Qt::FindDirectChildrenOnly))
        if (box->isVisible() && box->windowModality() == Qt::WindowModal) return box;
    return nullptr;
}

int QtAlertPresenter::runModal(const platform::Alert& alert) {
    const BusyCursor::Question asking;
    QMessageBox* box = makeMessageBox(alert, window_);
    box->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
    box->exec();
    const int answer = answerOf(*box);
    // This box was made without WA_DeleteOnClose, so it is deleted here, after its answer has been
    // read.
    delete box;
    return answer;
}
