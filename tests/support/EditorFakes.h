#pragma once

// Fakes of the window and panes of a document, for the editor tests: every field has a name,
// so tests can say which fields a validation marked, and every pane records what the document
// asked of it.

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeDocument.h"
#include "editor/MyDocument.h"
#include "editor/PaneInterfaces.h"
#include "model/ZoKemDelay.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemStep.h"

class FakeTextField : public TextFieldInterface {
public:
    explicit FakeTextField(std::string n) : name(std::move(n)) {}
    platform::Text stringValue() const override { return text; }
    EditorColor backgroundColor() const override { return color; }
    void setBackgroundColor(const EditorColor& c) override { color = c; }

    std::string name;
    platform::Text text{""};
    EditorColor color = EditorColor::whiteColor();
};

inline std::shared_ptr<FakeTextField> fakeField(const std::string& name) { return std::make_shared<FakeTextField>(name); }

// The names of fields (a field that is not a FakeTextField reads "?").
inline std::vector<std::string> fieldNames(const std::vector<TextFieldRef>& fields) {
    std::vector<std::string> out;
    for (const auto& f : fields) {
        auto* fake = dynamic_cast<FakeTextField*>(f.get());
        out.push_back(fake ? fake->name : "?");
    }
    return out;
}

// A macro table: cells are made on first request and kept, named "<table>[row]" for column 1.
class FakeMacroTable : public MacroTableInterface {
public:
    explicit FakeMacroTable(std::string n) : name(std::move(n)) {}
    TextFieldRef preparedCellAtColumn(int column, int row) override {
        auto& cell = cells[{column, row}];
        if (!cell) {
            std::string cellName = name;
            cellName += '[';
            cellName += std::to_string(row);
            if (column != 1) cellName += ',' + std::to_string(column);
            cellName += ']';
            cell = fakeField(cellName);
        }
        return cell;
    }
    std::string name;
    std::map<std::pair<int, int>, std::shared_ptr<FakeTextField>> cells;
};

// The window: alerts and sheets go to a FakeAlertPresenter (sheets stay open until the test
// answers them); ending field editing is counted.
class FakeWindow : public WindowInterface {
public:
    void beginSheet(const platform::Alert& alert, std::function<void(int code)> onEnd) override {
        presenter.beginSheet(alert, std::move(onEnd));
    }
    int runModal(const platform::Alert& alert) override { return presenter.runModal(alert); }
    bool endEditing() override {
        ++endEditingCalls;
        return true;
    }

    FakeAlertPresenter presenter;
    int endEditingCalls = 0;
};

class FakeAppDelegate : public AppDelegateInterface {
public:
    void setCurrentDocument(MyDocument* document) override {
        current = document;
        if (log) log->push_back("app.setCurrentDocument");
    }
    MyDocument* current = nullptr;
    std::vector<std::string>* log = nullptr;
};

// The header pane. Its intensity actions can be given behaviour (onSelectIntensityType,
// onShowIntensitySettings, onDeselectSegments), as the real pane changes the intensity parameter
// through its setters.
class FakeHeaderPane : public HeaderControllerInterface {
public:
    void setProfile(ZoKemProfile* p) override { profile = p; record("header.setProfile"); }
    void setMyDoc(MyDocument* d) override { doc = d; record("header.setMyDoc"); }
    void selectIntensityType() override {
        record("header.selectIntensityType");
        if (onSelectIntensityType) onSelectIntensityType();
    }
    void setIntensity() override { record("header.setIntensity"); }
    void showIntensitySettings() override {
        record("header.showIntensitySettings");
        if (onShowIntensitySettings) onShowIntensitySettings();
    }
    void deselectSegments() override {
        record("header.deselectSegments");
        if (onDeselectSegments) onDeselectSegments();
    }
    TextFieldRef nameTextField() const override { return name; }
    TextFieldRef shortNameTextField() const override { return shortName; }
    TextFieldRef dmxTextField() const override { return dmx; }

    void record(const std::string& s) {
        if (log) log->push_back(s);
    }

    ZoKemProfile* profile = nullptr;
    MyDocument* doc = nullptr;
    std::function<void()> onSelectIntensityType, onShowIntensitySettings, onDeselectSegments;
    std::shared_ptr<FakeTextField> name = fakeField("header.nameTextField");
    std::shared_ptr<FakeTextField> shortName = fakeField("header.shortNameTextField");
    std::shared_ptr<FakeTextField> dmx = fakeField("header.dmxTextField");
    std::vector<std::string>* log = nullptr;
};

class FakeSidePane : public SideControllerInterface {
public:
    void setProfile(ZoKemProfile* p) override { profile = p; record("side.setProfile"); }
    void setMyDoc(MyDocument* d) override { doc = d; record("side.setMyDoc"); }
    void setShutterDMXValue(const platform::Text& channel) override {
        shutterDMXValue = channel;
        shutterDMXValueSet = true;
        shutterDMX->text = channel.present() ? channel : platform::Text("");
        record("side.setShutterDMXValue:" + channel.orNull());
    }
    bool autoDmxOverride() const override { return autoOverride; }
    void setAutoDmxOverride(bool flag) override { autoOverride = flag; }
    void layoutSideView() override { ++layouts; }

    TextFieldRef shutterDMXField() const override { return shutterDMX; }
    TextFieldRef shutterOpenValueField() const override { return shutterOpen; }
    TextFieldRef shutterClosedValueField() const override { return shutterClosed; }
    TextFieldRef dmxFootPrintTextField() const override { return footprint; }
    MacroTableInterface* douseTable() const override { return &douse; }
    MacroTableInterface* startTable() const override { return &start; }
    MacroTableInterface* resetTable() const override { return &reset; }

    void record(const std::string& s) {
        if (log) log->push_back(s);
    }

    ZoKemProfile* profile = nullptr;
    MyDocument* doc = nullptr;
    platform::Text shutterDMXValue;
    bool shutterDMXValueSet = false;
    bool autoOverride = false;
    int layouts = 0;
    std::shared_ptr<FakeTextField> shutterDMX = fakeField("side.shutterDMXField");
    std::shared_ptr<FakeTextField> shutterOpen = fakeField("side.shutterOpenValueField");
    std::shared_ptr<FakeTextField> shutterClosed = fakeField("side.shutterClosedValueField");
    std::shared_ptr<FakeTextField> footprint = fakeField("side.dmxFootPrintTextField");
    mutable FakeMacroTable douse{"douseTable"}, start{"startTable"}, reset{"resetTable"};
    std::vector<std::string>* log = nullptr;
};

// A row of the parameter pane, its fields named "<row>.<field>".
class FakeParamItem : public ParamItemInterface {
public:
    FakeParamItem(std::shared_ptr<ZoKemParam> p, const std::string& n)
        : param(std::move(p)), name(n), dmx(fakeField(n + ".dmxTextField")), home(fakeField(n + ".homeTextField")),
          top(fakeField(n + ".topShortcutValueTextField")), bottom(fakeField(n + ".bottomShortcutValueTextField")),
          label(fakeField(n + ".labelTextField")) {}

    std::shared_ptr<ZoKemParam> representedParam() const override { return param; }
    void setMenuToParamName(const platform::Text& n) override {
        menuName = n;
        log.push_back("setMenuToParamName:" + n.orNull());
    }
    void changeMenuSelection() override {
        log.push_back("changeMenuSelection");
        if (param) param->setParam_name(menuName);
    }
    void shortLabelManuallyEdited() override { log.push_back("shortLabelManuallyEdited"); }
    void setSensitivityIndex(int index) override { log.push_back("setSensitivityIndex:" + std::to_string(index)); }
    void setSliderProperties() override { log.push_back("setSliderProperties"); }

    TextFieldRef dmxTextField() const override { return dmx; }
    TextFieldRef homeTextField() const override { return home; }
    TextFieldRef topShortcutValueTextField() const override { return top; }
    TextFieldRef bottomShortcutValueTextField() const override { return bottom; }
    TextFieldRef labelTextField() const override { return label; }

    std::vector<std::shared_ptr<FakeTextField>> allFields() const { return {dmx, home, top, bottom, label}; }

    std::shared_ptr<ZoKemParam> param;
    std::string name;
    std::shared_ptr<FakeTextField> dmx, home, top, bottom, label;
    platform::Text menuName;
    std::vector<std::string> log;
};

// The parameter pane: when it gets its profile it shows one row per parameter of the mapping,
// named "row0", "row1", ... in list order; addItem shows one more.
class FakeParamPane : public ParamControllerInterface {
public:
    void setProfile(ZoKemProfile* p) override {
        profile = p;
        record("params.setProfile");
        items.clear();
        if (p)
            for (const auto& param : p->mappings()->params()) addItem(param);
    }
    void setMyDoc(MyDocument* d) override { doc = d; record("params.setMyDoc"); }
    std::vector<std::shared_ptr<ZoKemParam>> arrangedParams() const override {
        std::vector<std::shared_ptr<ZoKemParam>> out;
        if (profile) out = profile->mappings()->params();
        std::stable_sort(out.begin(), out.end(),
                         [](const auto& a, const auto& b) { return a->dmxChannelInt() < b->dmxChannelInt(); });
        return out;
    }
    std::vector<ParamItemInterface*> paramItems() const override {
        std::vector<ParamItemInterface*> out;
        for (const auto& i : items) out.push_back(i.get());
        return out;
    }
    std::shared_ptr<ZoKemParam> addParamWithDMXChannel(const platform::Text&) override { return nullptr; }

    FakeParamItem& addItem(std::shared_ptr<ZoKemParam> p) {
        items.push_back(std::make_unique<FakeParamItem>(std::move(p), "row" + std::to_string(items.size())));
        return *items.back();
    }
    FakeParamItem* itemFor(const std::shared_ptr<ZoKemParam>& p) const {
        for (const auto& i : items)
            if (i->param == p) return i.get();
        return nullptr;
    }
    void record(const std::string& s) {
        if (log) log->push_back(s);
    }

    ZoKemProfile* profile = nullptr;
    MyDocument* doc = nullptr;
    std::vector<std::unique_ptr<FakeParamItem>> items;
    std::vector<std::string>* log = nullptr;
};

// Appends a parameter to the mapping the way the parameter pane makes one (its encoder and a top
// and a bottom shortcut), with the channel, bit depth, name and label given (absent when null).
inline std::shared_ptr<ZoKemParam> addEditorParam(ZoKemProfile& profile, const char* channel, const char* bits = "8",
                                                  const char* name = nullptr, const char* label = nullptr) {
    ZoKemMapping& mapping = *profile.mappings();
    auto p = ZoKemElementObject::create<ZoKemParam>(&mapping);
    if (channel) p->setDmx_channel(platform::Text(channel));
    p->setBits(platform::Text(bits));
    p->createReferencedEncoder();
    p->createShortcutAndDefaultWithLabel(platform::Text("top"));
    p->createShortcutAndDefaultWithLabel(platform::Text("bottom"));
    if (name) p->setParam_name(platform::Text(name));
    if (label) p->setShort_label(platform::Text(label));
    mapping.insertObjectInParamsAtIndex(p, mapping.countOfParams());
    return p;
}

// Appends a step to a macro the way the side pane makes one (parent the mapping), on the channel
// (through setChannel, which names the step after the parameter found there) with the value.
inline std::shared_ptr<ZoKemStep> addStep(ZoKemProfile& profile, ZoKemMacroValue& macro, const char* channel,
                                          const char* value = "0") {
    auto step = ZoKemElementObject::create<ZoKemStep>(profile.mappings().get());
    if (channel) step->setChannel(platform::Text(channel));
    step->setValue(value ? platform::Text(value) : platform::Text());
    macro.insertObjectInMacroObjectsAtIndex(step, macro.countOfMacroObjects());
    return step;
}

inline std::shared_ptr<ZoKemDelay> addDelay(ZoKemProfile& profile, ZoKemMacroValue& macro, const char* seconds = "1") {
    auto delay = ZoKemElementObject::create<ZoKemDelay>(profile.mappings().get());
    delay->setSeconds(platform::Text(seconds));
    macro.insertObjectInMacroObjectsAtIndex(delay, macro.countOfMacroObjects());
    return delay;
}

// A whole window of fakes; load() connects it to a document, as loading the window's interface
// file does. All panes record into one log.
struct FakeDocumentWindow {
    FakeDocumentWindow() {
        header.log = &log;
        side.log = &log;
        params.log = &log;
        app.log = &log;
    }
    MyDocumentOutlets outlets() {
        MyDocumentOutlets o;
        o.window = &window;
        o.headerController = &header;
        o.sideController = &side;
        o.paramController = &params;
        o.appDelegate = &app;
        return o;
    }
    void load(MyDocument& doc) { doc.windowControllerDidLoadNib(outlets()); }

    // Every field of the fixed painting list, rows included.
    std::vector<std::shared_ptr<FakeTextField>> paintedFields() const {
        std::vector<std::shared_ptr<FakeTextField>> out = {header.name,   header.shortName, header.dmx,
                                                           side.shutterDMX, side.shutterOpen, side.shutterClosed,
                                                           side.footprint};
        for (const auto& i : params.items)
            for (const auto& f : i->allFields()) out.push_back(f);
        return out;
    }

    FakeWindow window;
    FakeHeaderPane header;
    FakeSidePane side;
    FakeParamPane params;
    FakeAppDelegate app;
    std::vector<std::string> log;
};
