#include "app/SavePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>

namespace {

QString filterOf(const SavePanelRequest::Type& type) {
    return QStringLiteral("%1 (*.%2)").arg(type.name, type.extension);
}

// The file a name is saved to: the name with the type's extension, unless it already ends in it.
QString withExtension(const QString& path, const QString& extension) {
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) == 0) return path;
    return path + QLatin1Char('.') + extension;
}

// The panel works out the file that will be written before it closes, and asks about replacing
// exactly that file. (The dialog's own question checks the name as typed, and adds its default
// extension only to a name without a dot: "Spot v1.5" would be checked, and "Spot v1.5.ZoCtrl"
// replaced unasked.)
class SaveDialog : public QFileDialog {
public:
    // The extensions of the name filters, in their order.
    SaveDialog(QWidget* parent, QStringList extensions) : QFileDialog(parent), extensions_(std::move(extensions)) {
        setOption(QFileDialog::DontConfirmOverwrite);
    }

    // The chosen type's extension.
    QString extension() const { return extensions_.value(int(nameFilters().indexOf(selectedNameFilter()))); }

    const QString& chosenPath() const { return chosen_; }

    void accept() override {
        const QStringList typed = selectedFiles();
        // A folder's name opens the folder; the dialog does that.
        if (typed.isEmpty() || QFileInfo(typed.first()).isDir()) {
            QFileDialog::accept();
            return;
        }
        const QString path = withExtension(typed.first(), extension());
        const QFileInfo target(path);
        // Anything at the name is replaced by the save, a link or a broken link included.
        if (target.exists() || target.isSymLink()) {
            const auto answer = QMessageBox::warning(
                this, windowTitle(), tr("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) return;
        }
        chosen_ = path;
        QFileDialog::accept();
    }

private:
    QStringList extensions_;
    QString chosen_;
};

} // namespace

std::optional<SavePanelResult> runSavePanel(QWidget* parent, const SavePanelRequest& request) {
    QStringList filters, extensions;
    for (const auto& type : request.types) {
        filters << filterOf(type);
        extensions << type.extension;
    }
    SaveDialog panel(parent, extensions);
    panel.setObjectName("savePanel");
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    panel.setNameFilters(filters);
    if (!request.types.empty()) {
        const std::size_t selected = std::min<std::size_t>(std::size_t(std::max(request.selectedType, 0)), request.types.size() - 1);
        panel.selectNameFilter(filters[int(selected)]);
        panel.setDefaultSuffix(request.types[selected].extension);
    }
    QObject::connect(&panel, &QFileDialog::filterSelected, &panel,
                     [&panel](const QString&) { panel.setDefaultSuffix(panel.extension()); });
    panel.setDirectory(request.directory.isEmpty() ? QDir::homePath() : request.directory);
    panel.selectFile(request.proposedName);
    if (panel.exec() != QDialog::Accepted || panel.chosenPath().isEmpty()) return std::nullopt;

    const int typeIndex = int(filters.indexOf(panel.selectedNameFilter()));
    if (typeIndex < 0) return std::nullopt;
    // The file that was asked about is the file written.
    return SavePanelResult{panel.chosenPath(), request.types[std::size_t(typeIndex)].name};
}
