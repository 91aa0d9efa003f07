#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QTableWidget;
class QPushButton;

// The sheet that lists the profiles of an opened bundle, one row each, so that the user picks the
// one to open. Its widgets are named "profileSelectSheet" (the dialog), "profileSelectionTable"
// and the buttons "Open" and "Cancel"; both buttons end the sheet (hideProfileSelectSheet), and
// the sheet answers the selected row, or nothing when the user cancelled.
class ProfileSelectSheet : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString manufacturer;
        QString fixtureName;
        QString option;
        QString modDate;
        QString fileName;
    };

    explicit ProfileSelectSheet(const std::vector<Row>& rows, QWidget* parent = nullptr);

    // Shows the sheet (window-modal on its parent, application-modal without one) and waits
    // until a button ends it. The first row starts selected.
    std::optional<int> runSheet();

    bool canceledProfileLoad() const { return canceled_; }
    int selectionIndex() const;
    QTableWidget* profileSelectionTable() const { return table_; }

public slots:
    // The action of both buttons: "Open" takes the selection, "Cancel" cancels; both end the sheet.
    void hideProfileSelectSheet();

private:
    QTableWidget* table_;
    QPushButton* open_;
    QPushButton* cancel_;
    bool canceled_ = true;
};
