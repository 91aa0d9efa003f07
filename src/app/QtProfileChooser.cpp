/*
 * Turns each ProfileInfo into a sheet row, formatting an optional modification date in local time
 * to the minute and leaving it empty otherwise. It then runs the sheet and returns the chosen
 * row's index, which is also the index into profiles.
 */
#include "app/QtProfileChooser.h"

#include <QDateTime>

#include "app/BusyCursor.h"
#include "app/ProfileSelectSheet.h"
#include "app/QtBridge.h"
#include "platform/Clock.h"

std::optional<std::size_t> QtProfileChooser::chooseProfile(const std::vector<ProfileInfo>& profiles) {
    std::vector<ProfileSelectSheet::Row> rows;
    rows.reserve(profiles.size());
    for (const ProfileInfo& p : profiles) {
        QString date;
        if (p.mod_date) {
            const auto ms = static_cast<qint64>(platform::secondsSince1970(*p.mod_date) * 1000.0);
            date = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        }
        rows.push_back({toQString(p.manufacturer), toQString(p.fixture_name), toQString(p.option), date, toQString(p.file_name)});
    }
    ProfileSelectSheet sheet(rows, window_);
    // The question object is held from here to the return, so it spans the whole time the sheet is
    // shown.
    const BusyCursor::Question asking;
    const std::optional<int> chosen = sheet.runSheet();
    if (!chosen) return std::nullopt;
    return static_cast<std::size_t>(*chosen);
}
