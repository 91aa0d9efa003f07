/*
 * Builds a dialog that lists one table row per given Row and reports which row the user opens. The
 * constructor fills a five-column, read-only table with single-row selection, selects the first
 * row, and wires both buttons to hideProfileSelectSheet. That slot records canceled_ from the
 * sender and ends exec with Accepted or Rejected. runSheet resets canceled_, runs the dialog, then
 * reads the selection, so the answer is whichever row is selected when the dialog ends.
 */
#include "app/ProfileSelectSheet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ProfileSelectSheet::ProfileSelectSheet(const std::vector<Row>& rows, QWidget* parent) : QDialog(parent) {
    setObjectName("profileSelectSheet");
    setWindowTitle(tr("Select Profile"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("This bundle holds several profiles. Choose the one to open:"), this));

    table_ = new QTableWidget(int(rows.size()), 5, this);
    table_->setObjectName("profileSelectionTable");
    table_->setHorizontalHeaderLabels({tr("Manufacturer"), tr("Fixture"), tr("Option"), tr("Modified"), tr("File")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Cell c of row r takes cells[c], so the order of that array must match the header labels set
    // above.
    for (int r = 0; r < int(rows.size()); ++r) {
        const Row& row = rows[std::size_t(r)];
        const QString cells[] = {row.manufacturer, row.fixtureName, row.option, row.modDate, row.fileName};
        for (int c = 0; c < 5; ++c) table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    table_->resizeColumnsToContents();
    // Starting on the first row lets Open work at once; with no rows nothing is selected and the
    // check below disables Open.
    if (!rows.empty()) table_->selectRow(0);
    layout->addWidget(table_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName("Cancel");
    open_ = new QPushButton(tr("Open"), this);
    open_->setObjectName("Open");
    open_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(open_);
    layout->addLayout(buttons);
    connect(open_, &QPushButton::clicked, this, &ProfileSelectSheet::hideProfileSelectSheet);
    connect(cancel_, &QPushButton::clicked, this, &ProfileSelectSheet::hideProfileSelectSheet);
    // A double-click clicks Open, so it also passes through hideProfileSelectSheet with open_ as
    // the sender.
    connect(table_, &QTableWidget::cellDoubleClicked, open_, &QPushButton::click);
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] { open_->setEnabled(selectionIndex() >= 0); });
    open_->setEnabled(selectionIndex() >= 0);
    resize(640, 320);
}

int ProfileSelectSheet::selectionIndex() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    // With rows selected singly there is at most one range, and its top row is the answer; -1
    // means nothing is selected.
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void ProfileSelectSheet::hideProfileSelectSheet() {
    const QObject* button = sender();
    // Any other sender leaves canceled_ as it was.
    if (button == open_) canceled_ = false;
    else if (button == cancel_) canceled_ = true;
    done(canceled_ ? QDialog::Rejected : QDialog::Accepted);
}

std::optional<int> ProfileSelectSheet::runSheet() {
    // Reset before exec: closing with Escape or the window's close button never reaches
    // hideProfileSelectSheet, so that counts as cancelled.
    canceled_ = true;
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    exec();
    const int index = selectionIndex();
    // Open with an empty selection still answers nothing.
    if (canceled_ || index < 0) return std::nullopt;
    return index;
}
