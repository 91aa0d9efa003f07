#pragma once

#include <memory>
#include <vector>

#include "model/ZoKemDocumentInterface.h"
#include "model/ZoKemProfile.h"
#include "platform/UndoManager.h"

// A document for model tests: owns an undo manager, counts the document calls it receives and
// answers the DMX questions with neutral values.
class FakeDocument : public ZoKemDocumentInterface {
public:
    explicit FakeDocument(std::shared_ptr<ZoKemProfile> p = nullptr) : profile(std::move(p)) {
        if (!profile) profile = ZoKemProfile::create();
        profile->setMyDoc(this);
    }
    ~FakeDocument() override {
        undo.removeAllActions();
        if (profile) profile->setMyDoc(nullptr);
    }

    platform::UndoManager* undoManager() override { ++calls; return &undo; }
    int maxDmxChannel() override { ++calls; return 0; }
    void updateMaxDmxChannel() override { ++calls; }
    bool overrideDmxAutoSet() override { ++calls; return false; }
    bool isUsedDmxChannel(int) override { ++calls; return false; }
    platform::Text nextAvailableDmxAddressAfter(const platform::Text&) override { ++calls; return platform::Text("1"); }
    void incrementDmxChannelsFrom(int) override { ++calls; }
    void bitConflictAlertEnded(int, const std::shared_ptr<ZoKemParam>&) override { ++calls; }
    std::shared_ptr<ZoKemParam> getParamWithDMXChannel(const platform::Text&, bool) override { ++calls; return nullptr; }
    std::shared_ptr<ZoKemParam> getParamMatchingEncoder(const ZoKemEncoder&) override { ++calls; return nullptr; }
    std::shared_ptr<ZoKemEncoder> getEncoderMatchingParam(const ZoKemParam&) override { ++calls; return nullptr; }
    ZoKemParamRowInterface* getCollectionViewItemRepresentingParam(const ZoKemParam&) override { ++calls; return nullptr; }
    platform::AlertPresenter* mainWindow() override { ++calls; return nullptr; }
    ZoKemHeaderInterface* headerController() override { ++calls; return nullptr; }

    std::shared_ptr<ZoKemProfile> profile;
    platform::UndoManager undo;
    int calls = 0;
};
