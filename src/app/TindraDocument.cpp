#include "app/TindraDocument.h"

#include <QFileInfo>

#include "app/DocumentWindow.h"

TindraDocument::TindraDocument(DocumentController& controller, QString displayName)
    : controller_(controller), displayName_(std::move(displayName)) {}

TindraDocument::~TindraDocument() { window_.reset(); }

void TindraDocument::makeWindow(ZoKemAppDelegateInterface* delegate) {
    if (window_) return;
    window_ = std::make_unique<DocumentWindow>(*this);
    document_.windowControllerDidLoadNib(window_->outlets(delegate));
    window_->syncPanes();
    window_->refreshEditState();
}

void TindraDocument::setFilePath(const QString& path) {
    filePath_ = path;
    if (!path.isEmpty()) displayName_ = QFileInfo(path).fileName();
    if (window_) window_->refreshEditState();
}

bool TindraDocument::readFromFile(const QString&, QString* error) {
    if (error) *error = QStringLiteral("Opening files is not available in this build.");
    return false;
}

SavePanelRequest TindraDocument::savePanelRequest() const {
    SavePanelRequest request;
    request.directory = filePath_.isEmpty() ? QString() : QFileInfo(filePath_).absolutePath();
    request.proposedName = displayName_;
    return request;
}

bool TindraDocument::writeToFile(const QString&, const QString&, QString* error) {
    if (error) *error = QStringLiteral("Saving files is not available in this build.");
    return false;
}
