#pragma once

#include <QApplication>

// The editor's application object. After every event that the event loop dispatches at its
// outermost level (a key press, a click, a timer...) it emits eventDispatched, which the
// document controller uses to close the undo group of that event: everything one user event
// changes is undone in one step.
class TindraApplication : public QApplication {
    Q_OBJECT
public:
    TindraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The editor's look: the Fusion style, the same on every desktop (TindraStyle).
    static void applyLook();

signals:
    void eventDispatched();

private:
    int depth_ = 0;
    bool dispatching_ = false;
};
