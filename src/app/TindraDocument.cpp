#include "app/TindraDocument.h"

#include <QFile>
#include <QFileInfo>

#include "app/BusyCursor.h"
#include "app/DocumentWindow.h"
#include "app/QtAlertPresenter.h"
#include "app/QtProfileChooser.h"
#include "editor/DocumentFiles.h"

namespace {

std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The document's answer to the save panel's name field.
class NameField : public SavePanelInterface {
public:
    explicit NameField(std::string name) : name_(std::move(name)) {}
    std::string nameFieldStringValue() const override { return name_; }
    void setNameFieldStringValue(const std::string& name) override { name_ = name; }

private:
    std::string name_;
};

} // namespace

TindraDocument::TindraDocument(DocumentController& controller, QString untitledName)
    : controller_(controller), untitledName_(std::move(untitledName)) {}

TindraDocument::~TindraDocument() { window_.reset(); }

void TindraDocument::makeWindow(AppDelegateInterface* delegate) {
    if (window_) return;
    window_ = std::make_unique<DocumentWindow>(*this);
    document_.windowControllerDidLoadNib(window_->outlets(delegate));
    // Every parameter row has just shown its parameter, after the only write that showing it
    // makes (the sensitivity snapped to its table); what the document sets up after the rows (the
    // mapping's channel count) shows in the header and side panes.
    window_->panes().header().syncFromModel();
    window_->panes().side().syncFromModel();
}

platform::AlertPresenter& TindraDocument::alerts() {
    if (window_) return *window_;
    return standaloneAlerts_;
}

QString TindraDocument::filePath() const { return fromPath(document_.filePath()); }

QString TindraDocument::fileType() const { return QString::fromStdString(document_.fileType()); }

QString TindraDocument::displayName() const {
    const QString path = filePath();
    return path.isEmpty() ? untitledName_ : QFileInfo(path).fileName();
}

bool TindraDocument::readFromFile(const QString& path, QString* error) {
    // There is no window yet: the alerts and the selection sheet stand alone.
    QtAlertPresenter alerts;
    QtProfileChooser chooser;
    std::shared_ptr<EditorError> failure;
    if (document_.readFromPath(toPath(path), chooser, alerts, &failure)) return true;
    if (error) *error = failure ? QString::fromStdString(failure->localizedDescription()) : QString();
    return false;
}

SavePanelRequest TindraDocument::savePanelRequest() {
    SavePanelRequest request;
    const QString path = filePath();
    request.directory = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    const std::string ownType = document_.fileType();
    int selected = -1, bundle = 0;
    for (const std::string& type : writableDocumentTypes()) {
        if (type == ownType) selected = int(request.types.size());
        if (type == kProfileBundleType) bundle = int(request.types.size());
        request.types.push_back({QString::fromStdString(type), QString::fromStdString(extensionForDocumentType(type))});
    }
    request.selectedType = selected >= 0 ? selected : bundle;
    NameField field(toPath(displayName()));
    document_.prepareSavePanel(field);
    request.proposedName = fromPath(field.nameFieldStringValue());
    return request;
}

bool TindraDocument::writeToFile(const QString& path, const QString& type) {
    std::shared_ptr<EditorError> failure;
    bool saved = false;
    {
        // The error, if any, is shown with the ordinary pointer.
        const BusyCursor busy;
        saved = document_.saveToPath(toPath(path), type.toStdString(), &failure, &alerts());
    }
    // What the completion before the save added (a parameter's row) shows in the panes, whether
    // or not the save went through.
    if (window_) window_->syncPanes();
    // A failure, or a bundle saved without some of its files: either is told on the window.
    if (failure) document_.presentError(failure);
    return saved;
}
