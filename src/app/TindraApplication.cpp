#include "app/TindraApplication.h"

#include "app/TindraStyle.h"

namespace {

// Qt's own event loop rather than GLib's: the editor uses nothing that needs GLib's loop (its
// style is Fusion and its file panels are Qt's own on every desktop), and GLib's loop makes a
// system call for every event posted, which a new window posts by the hundred (one per widget).
// Qt chooses its loop from the environment while the application object is made; a choice the
// user made in the environment stands, and the variable is taken away again afterwards.
struct QtEventLoopChoice {
    bool set = qEnvironmentVariableIsEmpty("QT_NO_GLIB") && qputenv("QT_NO_GLIB", "1");
    ~QtEventLoopChoice() {
        if (set) qunsetenv("QT_NO_GLIB");
    }
};

int& withQtEventLoop(int& argc, const QtEventLoopChoice&) { return argc; }

} // namespace

TindraApplication::TindraApplication(int& argc, char** argv) : QApplication(withQtEventLoop(argc, QtEventLoopChoice()), argv) {
    setApplicationName("tindra");
    setApplicationVersion(TINDRA_VERSION);
    applyLook();
}

void TindraApplication::applyLook() { QApplication::setStyle(new TindraStyle); }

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
