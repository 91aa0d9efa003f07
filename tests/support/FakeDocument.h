#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/DmxBookkeeping.h"
#include "model/DocumentInterface.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "platform/AlertPresenter.h"
#include "platform/Clock.h"
#include "platform/UndoManager.h"

// A parameter row for model tests: records every refresh the model asks of it, with the
// parameter's values at that moment, so that tests can check that undo restored the value before
// the refresh. changeMenuSelection applies the name last given to setMenuToParamName, as the
// editor's row does.
class FakeParamRow : public ParamRowInterface {
public:
    explicit FakeParamRow(std::shared_ptr<ZoKemParam> p) : param(std::move(p)) {}

    std::shared_ptr<ZoKemParam> representedParam() const override { return param; }
    void setMenuToParamName(const platform::Text& name) override {
        menuName = name;
        log.push_back("setMenuToParamName:" + name.orNull());
    }
    void changeMenuSelection() override {
        log.push_back("changeMenuSelection");
        if (param) param->setParam_name(menuName);
    }
    void shortLabelManuallyEdited() override {
        log.push_back("shortLabelManuallyEdited:" + (param ? param->short_label().orNull() : std::string()));
    }
    void setSensitivityIndex(int index) override {
        log.push_back("setSensitivityIndex:" + std::to_string(index) + ":" +
                      (param ? param->sensitivity().orNull() : std::string()));
    }
    void setSliderProperties() override {
        log.push_back("setSliderProperties:" + (param ? param->bits().orNull() : std::string()));
    }

    std::shared_ptr<ZoKemParam> param;
    platform::Text menuName;
    std::vector<std::string> log;
};

// A header pane for model tests: records its refreshes with the intensity modes seen then.
class FakeHeader : public HeaderInterface {
public:
    std::function<std::string()> state;  // what to record with each call (set by the test)
    void selectIntensityType() override { log.push_back("selectIntensityType" + (state ? ":" + state() : "")); }
    void setIntensity() override { log.push_back("setIntensity" + (state ? ":" + state() : "")); }
    std::vector<std::string> log;
};

// A window for model tests: a sheet is queued, as a real sheet stays open after beginSheet
// returns; the test answers it later with answerSheet.
class FakeAlertPresenter : public platform::AlertPresenter {
public:
    struct Sheet {
        platform::Alert alert;
        std::function<void(int)> onEnd;
    };
    void beginSheet(const platform::Alert& alert, std::function<void(int code)> onEnd) override {
        sheets.push_back(Sheet{alert, std::move(onEnd)});
    }
    int runModal(const platform::Alert& alert) override {
        modals.push_back(alert);
        return modalAnswer;
    }
    // Ends the oldest open sheet with the answer (1 default, 0 alternate, -1 other).
    void answerSheet(int code) {
        if (sheets.empty()) return;
        Sheet s = std::move(sheets.front());
        sheets.pop_front();
        if (s.onEnd) s.onEnd(code);
    }

    std::deque<Sheet> sheets;
    std::vector<platform::Alert> modals;
    int modalAnswer = 1;
};

// A document for model tests: owns an undo manager, counts the document calls it receives and
// answers the DMX questions through the shared bookkeeping. Until loadWindow() it behaves as a
// document whose window is not loaded: no panes, no rows, no window. After it, the parameter
// pane shows the mapping's parameters, one fake row each (addRow for parameters added later).
class FakeDocument : public DocumentInterface {
public:
    explicit FakeDocument(std::shared_ptr<ZoKemProfile> p = nullptr) : profile(std::move(p)) {
        if (!profile) profile = ZoKemProfile::create();
        profile->setMyDoc(this);
    }
    ~FakeDocument() override {
        undo.removeAllActions();
        if (profile) profile->setMyDoc(nullptr);
    }

    void loadWindow() {
        windowLoaded = true;
        for (const auto& p : profile->mappings()->params()) addRow(p);
    }
    FakeParamRow& addRow(std::shared_ptr<ZoKemParam> p) {
        rows.push_back(std::make_unique<FakeParamRow>(std::move(p)));
        return *rows.back();
    }
    FakeParamRow* rowFor(const std::shared_ptr<ZoKemParam>& p) {
        for (auto& r : rows)
            if (r->param == p) return r.get();
        return nullptr;
    }
    DmxBookkeeping bookkeeping() {
        return DmxBookkeeping(*profile, windowLoaded ? &profile->mappings()->params() : nullptr);
    }

    // Appends a parameter to the mapping on the channel and bit depth given, through the model's
    // setters (so with a document the setters register their undo actions).
    static std::shared_ptr<ZoKemParam> addParamTo(ZoKemProfile& profile, const char* channel, const char* bits = "8",
                                                  const char* name = nullptr) {
        ZoKemMapping& mapping = *profile.mappings();
        auto p = ZoKemElementObject::create<ZoKemParam>(&mapping);
        if (channel) p->setDmx_channel(platform::Text(channel));
        p->setBits(platform::Text(bits));
        if (name) p->setParam_name(platform::Text(name));
        mapping.insertObjectInParamsAtIndex(p, mapping.countOfParams());
        return p;
    }
    std::shared_ptr<ZoKemParam> addParam(const char* channel, const char* bits = "8", const char* name = nullptr) {
        return addParamTo(*profile, channel, bits, name);
    }
    // A parameter of the mapping with the values and the very linear range of another: equal to it
    // (isEqualToParam) without being it. Appended to the mapping's list when `inList`.
    static std::shared_ptr<ZoKemParam> twinOf(ZoKemMapping& mapping, const ZoKemParam& p, bool inList = true) {
        auto t = ZoKemElementObject::create<ZoKemParam>(&mapping);
        t->setDmx_channel(p.dmx_channel());
        t->setBits(p.bits());
        t->setParam_name(p.storedParam_name());
        t->setShort_label(p.short_label());
        t->setHome_value(p.home_value());
        t->setIsParam(p.isParam());
        t->setLinear_range(p.linear_range());
        if (inList) mapping.insertObjectInParamsAtIndex(t, mapping.countOfParams());
        return t;
    }
    // The lines of a written text, without their line feeds.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    platform::UndoManager* undoManager() override { ++calls; return &undo; }
    int maxDmxChannel() override { ++calls; return bookkeeping().maxDmxChannel(); }
    void updateMaxDmxChannel() override {
        ++calls;
        ++updateMaxDmxChannelCalls;
        bookkeeping().updateMaxDmxChannel(overrideDmxAutoSet());
    }
    bool overrideDmxAutoSet() override { ++calls; return windowLoaded && autoDmxOverride; }
    bool isUsedDmxChannel(int channel) override { ++calls; return bookkeeping().isUsedDmxChannel(channel); }
    platform::Text nextAvailableDmxAddressAfter(const platform::Text& channel) override {
        ++calls;
        return bookkeeping().nextAvailableDmxAddressAfter(channel);
    }
    void incrementDmxChannelsFrom(int channel) override { ++calls; bookkeeping().incrementDmxChannelsFrom(channel); }
    void bitConflictAlertEnded(int code, const std::shared_ptr<ZoKemParam>& context) override {
        ++calls;
        bookkeeping().bitConflictAlertEnded(code, context);
    }
    std::shared_ptr<ZoKemParam> getParamWithDMXChannel(const platform::Text& channel, bool ignore) override {
        ++calls;
        return bookkeeping().getParamWithDMXChannel(channel, ignore);
    }
    std::shared_ptr<ZoKemParam> getParamMatchingEncoder(const ZoKemEncoder& encoder) override {
        ++calls;
        return bookkeeping().getParamMatchingEncoder(encoder);
    }
    std::shared_ptr<ZoKemEncoder> getEncoderMatchingParam(const ZoKemParam& param) override {
        ++calls;
        return bookkeeping().getEncoderMatchingParam(param);
    }
    ParamRowInterface* getCollectionViewItemRepresentingParam(const ZoKemParam& param) override {
        ++calls;
        if (!windowLoaded) return nullptr;
        std::vector<ParamRowInterface*> shown;
        for (auto& r : rows) shown.push_back(r.get());
        return bookkeeping().rowRepresentingParam(shown, param);
    }
    platform::AlertPresenter* mainWindow() override { ++calls; return windowLoaded ? &window : nullptr; }
    HeaderInterface* headerController() override { ++calls; return windowLoaded ? &header : nullptr; }

    std::shared_ptr<ZoKemProfile> profile;
    platform::UndoManager undo;
    int calls = 0;
    int updateMaxDmxChannelCalls = 0;
    bool windowLoaded = false;
    bool autoDmxOverride = false;
    std::vector<std::unique_ptr<FakeParamRow>> rows;
    FakeHeader header;
    FakeAlertPresenter window;
};

// Fixes platform::randomUInt32 for the life of the object: it returns the given values in turn,
// then counts up from the last one (by default 0, 1, 2, ...). With the default the identifiers
// drawn are "IGNORE_abcdefghijkl", "IGNORE_mnopqrstuvwx", "IGNORE_yzABCDEFGHIJ", ...
class FixedRandomSource {
public:
    explicit FixedRandomSource(std::vector<std::uint32_t> values = {}) : values_(std::move(values)) {
        previous_ = platform::setRandomSource([this] {
            if (next_ < values_.size()) return values_[next_++];
            ++next_;
            return values_.empty() ? static_cast<std::uint32_t>(next_ - 1)
                                   : static_cast<std::uint32_t>(values_.back() + (next_ - values_.size()));
        });
    }
    ~FixedRandomSource() { platform::setRandomSource(previous_); }
    FixedRandomSource(const FixedRandomSource&) = delete;
    FixedRandomSource& operator=(const FixedRandomSource&) = delete;

private:
    std::vector<std::uint32_t> values_;
    std::size_t next_ = 0;
    std::function<std::uint32_t()> previous_;
};
