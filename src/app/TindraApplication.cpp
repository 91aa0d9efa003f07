#include "app/TindraApplication.h"

#include <QStyleFactory>

TindraApplication::TindraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("tindra");
    setApplicationVersion(TINDRA_VERSION);
    applyLook();
}

void TindraApplication::applyLook() { QApplication::setStyle(QStyleFactory::create("Fusion")); }

bool TindraApplication::notify(QObject* receiver, QEvent* event) {
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    // What the listeners do may send events of its own (a window title changes): those do not
    // start another round.
    if (depth_ == 0 && !dispatching_) {
        dispatching_ = true;
        emit eventDispatched();
        dispatching_ = false;
    }
    return handled;
}
