#include "app/SavePanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

namespace {

QString filterOf(const SavePanelRequest::Type& type) {
    return QStringLiteral("%1 (*.%2)").arg(type.name, type.extension);
}

} // namespace

std::optional<SavePanelResult> runSavePanel(QWidget* parent, const SavePanelRequest& request) {
    QFileDialog panel(parent);
    panel.setObjectName("savePanel");
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QStringList filters;
    for (const auto& type : request.types) filters << filterOf(type);
    panel.setNameFilters(filters);
    if (!request.types.empty()) {
        const std::size_t selected = std::min<std::size_t>(std::size_t(std::max(request.selectedType, 0)), request.types.size() - 1);
        panel.selectNameFilter(filters[int(selected)]);
        panel.setDefaultSuffix(request.types[selected].extension);
    }
    QObject::connect(&panel, &QFileDialog::filterSelected, &panel, [&panel, &request, filters](const QString& filter) {
        const auto index = filters.indexOf(filter);
        if (index >= 0) panel.setDefaultSuffix(request.types[std::size_t(index)].extension);
    });
    panel.setDirectory(request.directory.isEmpty() ? QDir::homePath() : request.directory);
    panel.selectFile(request.proposedName);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;

    const int typeIndex = int(filters.indexOf(panel.selectedNameFilter()));
    if (typeIndex < 0) return std::nullopt;
    const SavePanelRequest::Type& type = request.types[std::size_t(typeIndex)];
    QString path = panel.selectedFiles().first();
    // The file gets the type's extension, whatever the name typed ends in.
    if (QFileInfo(path).suffix().compare(type.extension, Qt::CaseInsensitive) != 0) path += QLatin1Char('.') + type.extension;
    return SavePanelResult{path, type.name};
}
