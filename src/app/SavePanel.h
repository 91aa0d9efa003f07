#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

// The save panel: asks for a file name and a document type, window-modal on the document's
// window. The dialog is named "savePanel". It proposes `proposedName` in the folder of
// `directory`; the type list offers each type with its file extension.
struct SavePanelRequest {
    QString directory;
    QString proposedName;
    // Document types in the order offered, each with its extension (without the dot).
    struct Type {
        QString name;
        QString extension;
    };
    std::vector<Type> types;
    int selectedType = 0;
};

struct SavePanelResult {
    QString path;  // with the chosen type's extension
    QString type;
};

std::optional<SavePanelResult> runSavePanel(QWidget* parent, const SavePanelRequest& request);
