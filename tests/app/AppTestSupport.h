#pragma once

// The application object of the front end's tests: made once per test program on the offscreen
// platform, with the Fusion style and a fixed font, so that layouts and pixels do not depend on
// the machine. Helpers find widgets by object name and answer modal dialogs as a person would.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/DocumentController.h"
#include "app/DocumentWindow.h"
#include "app/TindraAppDelegate.h"
#include "app/TindraApplication.h"
#include "app/TindraDocument.h"

// The owner of the pollers that wait for a dialog to answer: those of a test whose dialog never
// came go with the test, rather than answering a later test's dialog with what they captured.
inline QObject& dialogPollers() {
    static QObject* owner = new QObject;
    return *owner;
}

inline TindraApplication& testApp() {
    static int argc = 1;
    static char name[] = "tests_app";
    static char* argv[] = {name, nullptr};
    static TindraApplication* app = [] {
        auto* a = new TindraApplication(argc, argv);
        QApplication::setFont(QFont("DejaVu Sans", 9));
        return a;
    }();
    return *app;
}

// A delegate and a document controller, as the program makes them; every window is closed at the
// end of the test.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        delegate = std::make_unique<TindraAppDelegate>();
        controller = std::make_unique<DocumentController>(delegate.get());
        delegate->awakeFromNib();
    }
    void TearDown() override {
        controller.reset();
        delegate.reset();
        qDeleteAll(dialogPollers().children());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Types into the field and presses Return; the event loop then ends the undo group.
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TindraAppDelegate> delegate;
    std::unique_ptr<DocumentController> controller;
};

template <class T = QWidget>
T* childNamed(const QObject* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// The row of a window's parameter list ("paramItem0", "paramItem1", ...) whose channel field shows
// `channel`; null when none does.
inline QWidget* paramRowOnChannel(const QObject* window, const QString& channel) {
    for (int i = 0;; ++i) {
        QWidget* row = childNamed(window, ("paramItem" + std::to_string(i)).c_str());
        if (!row) return nullptr;
        if (auto* field = childNamed<QLineEdit>(row, "dmxTextField"); field && field->text() == channel) return row;
    }
}

// A choice from a pop-up menu, as a person makes it: the menu opens (a lazy menu fills itself),
// closes, and reports the entry chosen. The offscreen platform leaves the closed menu the active
// window; the pop-up's window comes back in front, as it does once a menu closes.
inline void choosePopUpEntry(QComboBox* popUp, const QString& title) {
    popUp->showPopup();
    popUp->hidePopup();
    const int index = popUp->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    popUp->setCurrentIndex(index);
    emit popUp->activated(index);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(popUp->window());
    QCoreApplication::processEvents();
}

// Runs `answer` on the next modal dialog once it is shown (from inside its event loop), for
// actions that wait for the user's answer. The poll it returns waits until then, unless it is
// deleted.
inline QPointer<QTimer> whenModalShown(std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer(&dialogPollers());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
    return poll;
}

// Clicks the button of the next modal message box (by its object name: "defaultButton",
// "alternateButton" or "otherButton") and records the box's text.
inline void answerNextAlert(const char* button, QString* text = nullptr) {
    whenModalShown([button, text](QWidget* modal) {
        if (text)
            if (auto* box = qobject_cast<QMessageBox*>(modal)) *text = box->text();
        if (auto* b = modal->findChild<QAbstractButton*>(QString::fromLatin1(button))) QTest::mouseClick(b, Qt::LeftButton);
    });
}

// The colour of a pixel of a picture.
inline QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Whether two colours agree within a tolerance on each 0-255 component (antialiasing and the
// rounding of gradient steps move colours by a unit or two).
inline ::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3) {
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.name(QColor::HexArgb).toStdString() << " is not near "
                                         << expected.name(QColor::HexArgb).toStdString();
}

inline QColor grey255(double level) { return QColor::fromRgbF(float(level), float(level), float(level)); }
inline QColor rgb255(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }
