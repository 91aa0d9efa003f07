/*
 * Serves the kit's host requests: files are read by the base services, one pattern manager is made
 * on first use, and the progress meter only counts.
 */
#include "dwg/ExHostAppServices.h"

OdDbDatabasePtr ExHostAppServices::readFile(const OdString& fileName, bool allowCPConversion, bool partialLoad,
                                            Oda::FileShareMode shareMode, const OdString& password) {
    return OdDbHostAppServices::readFile(fileName, allowCPConversion, partialLoad, shareMode, password);
}

OdHatchPatternManagerPtr ExHostAppServices::patternManager() {
    if (!patternManager_) {
        patternManager_ = OdHatchPatternManager::createObject();
        patternManager_->setApplicationService(this);
    }
    return patternManager_;
}

void ExHostAppServices::meterProgress() {
    // The count stops at INT32_MAX. lastShown_ moves once progress passes the last mark by more
    // than 0.7 percent: with a limit of 1000, a count of 8 is 0.8 percent, so lastShown_ becomes
    // 8.
    if (count_ < INT32_MAX) ++count_;
    if (outputDisabled_ || limit_ <= 0) return;
    const double now = static_cast<double>(count_) / limit_ * 100;
    const double shown = static_cast<double>(lastShown_) / limit_ * 100;
    if (now - shown > 0.7) lastShown_ = count_;
}

void ExHostAppServices::setLimit(int max) {
    limit_ = max;
    count_ = 0;
    lastShown_ = 0;
}
