/*
 * Sets a wait cursor for each busy scope and an arrow for each question asked inside one. Each
 * object restores the cursor only if it set one, and it sets one only under a GUI application.
 */
#include "app/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// How many busy scopes are open (the application's windows live on one thread).
int busyScopes = 0;

bool hasCursors() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace

BusyCursor::BusyCursor() : shown_(hasCursors()) {
    ++busyScopes;
    if (shown_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    --busyScopes;
    if (shown_) QGuiApplication::restoreOverrideCursor();
}

BusyCursor::Question::Question() : pointer_(busyScopes > 0 && hasCursors()) {
    if (pointer_) QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

BusyCursor::Question::~Question() {
    if (pointer_) QGuiApplication::restoreOverrideCursor();
}
