#pragma once

#include <memory>

#include "platform/AlertPresenter.h"
#include "platform/Text.h"
#include "platform/UndoManager.h"

class ZoKemParam;
class ZoKemEncoder;

// The row of the parameter pane that shows one parameter, as far as the model refreshes it
// after an undo.
class ParamRowInterface {
public:
    virtual ~ParamRowInterface() = default;
    // The parameter the row shows.
    virtual std::shared_ptr<ZoKemParam> representedParam() const = 0;
    virtual void setMenuToParamName(const platform::Text& name) = 0;
    virtual void changeMenuSelection() = 0;
    virtual void shortLabelManuallyEdited() = 0;
    virtual void setSensitivityIndex(int index) = 0;
    virtual void setSliderProperties() = 0;
};

// The header pane, as far as the model refreshes it after an undo.
class HeaderInterface {
public:
    virtual ~HeaderInterface() = default;
    virtual void selectIntensityType() = 0;
    virtual void setIntensity() = 0;
};

// The operations that the profile model calls on the document that edits it. The model calls
// them only while the profile has a document; a profile without one (as while it is loaded)
// registers no undo action and reaches no document, row or pane.
class DocumentInterface {
public:
    virtual ~DocumentInterface() = default;

    virtual platform::UndoManager* undoManager() = 0;

    // DMX bookkeeping.
    virtual int maxDmxChannel() = 0;
    virtual void updateMaxDmxChannel() = 0;
    virtual bool overrideDmxAutoSet() = 0;
    virtual bool isUsedDmxChannel(int channel) = 0;
    virtual platform::Text nextAvailableDmxAddressAfter(const platform::Text& channel) = 0;
    virtual void incrementDmxChannelsFrom(int channel) = 0;
    // End of the "DMX Channel Conflict With 16 Bit Value" sheet; code 1 is "Increment".
    virtual void bitConflictAlertEnded(int code, const std::shared_ptr<ZoKemParam>& context) = 0;

    // Lookups.
    virtual std::shared_ptr<ZoKemParam> getParamWithDMXChannel(const platform::Text& channel,
                                                               bool ignoreSixteenBitParam) = 0;
    virtual std::shared_ptr<ZoKemParam> getParamMatchingEncoder(const ZoKemEncoder& encoder) = 0;
    virtual std::shared_ptr<ZoKemEncoder> getEncoderMatchingParam(const ZoKemParam& param) = 0;
    virtual ParamRowInterface* getCollectionViewItemRepresentingParam(const ZoKemParam& param) = 0;

    // Panes: null before the window is loaded.
    virtual platform::AlertPresenter* mainWindow() = 0;
    virtual HeaderInterface* headerController() = 0;
};
