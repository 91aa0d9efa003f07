#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/Formatters.h"
#include "editor/Controls.h"
#include "editor/PaneInterfaces.h"
#include "model/ZoKemCommon.h"
#include "platform/NotificationCenter.h"
#include "platform/Text.h"

class MyDocument;
class ZoKemParam;

// The segment of a two-segment bit-depth control that shows the bit depth: 0 for "8", 1 for
// "16", none (-1) for anything else.
int segmentForBits(const platform::Text& bits);

// A row of the parameter pane: one parameter of the mapping, with its name menu, label, DMX
// channel, home and shortcut fields, bit-depth selector and sensitivity slider and stepper.
//
// Choosing a name from the menu names the parameter, applies that name's defaults (label,
// shortcuts, sensitivity) and keeps names unique among the rows of one document: a name in use
// by one row is disabled in the menus of the others, through kemParamSelectionChangeNotification.
// The sensitivity slider works in steps of the sensitivity tables (one for 8-bit, one for 16-bit
// parameters); each step is a number of encoder turns and a sensitivity value of the profile.
//
// The fields follow the parameter key by key (syncFromModel); what the user types reaches the
// parameter through its validation and its undoable setters. While the undo manager undoes or
// redoes, the refreshes that the model asks of the row only show the restored values: they never
// apply defaults, so undoing a name or bit change gives back exactly what the user had.
class ParamItem : public ParamItemInterface {
public:
    // A row as loaded from the interface: the stepper's maximum is 6 and the label not edited.
    ParamItem();
    // Stops observing the notification; changes nothing in the parameter.
    ~ParamItem() override;
    ParamItem(const ParamItem&) = delete;
    ParamItem& operator=(const ParamItem&) = delete;

    // --- the parameter ----------------------------------------------------------------------
    // Gives the row its parameter: slider range, the sensitivity snapped to the nearest table
    // value (written without registering an undo action: showing a profile is not an edit), the
    // menu with the parameter's name selected, and the names in use brought up to date in every
    // row of the document. With postSelectionChange false the final notification is left to the
    // caller (the parameter pane posts one for all its new rows).
    void setRepresentedObject(std::shared_ptr<ZoKemParam> param, bool postSelectionChange = true);
    const std::shared_ptr<ZoKemParam>& representedObject() const { return param_; }
    std::shared_ptr<ZoKemParam> representedParam() const override { return param_; }

    // The document of the row's parameter, which the parameter pane gives its rows; null until
    // it is given. With a document and a parameter the row observes the document's
    // kemParamSelectionChangeNotification.
    MyDocument* myDoc() const { return doc_; }
    void setMyDoc(MyDocument* document);

    // --- menu of names ----------------------------------------------------------------------
    // The 65 items: headers, entries (the titles of the parameter-defaults table) and separators.
    static std::vector<MenuItem> createParamsMenu();
    static MenuItem createMenuItemWithTitle(const std::string& title, bool isSelectable);
    // A copy of the parameter-defaults table.
    static ParamDefaultsTable defaultsDictionary();
    // The menu title of the table row that carries the name, or absent.
    static platform::Text menuItemTitleForParamName(const platform::Text& name);
    // The table row under the title; else the first row whose alternative title is the title of
    // the menu's selected item; else null.
    const ParamDefaultsRow* dictionaryForItemTitle(const platform::Text& title) const;

    // Selects the entry whose row carries the name (the model's undo of a name change). A name
    // that no entry carries selects none, and changeMenuSelection then restores that very name.
    void setMenuToParamName(const platform::Text& name) override;
    // The choice of the menu's selected entry: names the parameter, updates the bit selector,
    // gives a former reference entry its encoder and shortcuts, updates the names in use, and
    // (unless undoing or redoing) applies the name's defaults.
    void changeMenuSelection() override;
    // Observer of kemParamSelectionChangeNotification.
    void handleSelectionChange(const platform::Notification& notification);

    // --- label, bits, sensitivity ------------------------------------------------------------
    // The label counts as edited by hand unless it equals the default label of the selected title.
    void shortLabelManuallyEdited() override;
    bool shortLabelEdited() const { return shortLabelEdited_; }

    // Slider and stepper range from the bit selector, the default sensitivity (not while undoing
    // or redoing) and the encoder's invert_sensitivity (YES for 8 bits).
    void setSliderProperties() override;
    void changeBitSelection() { setSliderProperties(); }
    // The user's choice of bit depth: validated by the parameter (a refusal is presented), then
    // set all the same.
    void setBitValue(const platform::Text& bits);
    const platform::Text& bitValue() const { return bitValue_; }

    int sensitivityIndex() const { return sensitivityIndex_; }
    // Stores the index and sets the turns of that index, which write the table's sensitivity to
    // the parameter ("Change Sensitivity"). While undoing or redoing only the slider follows.
    void setSensitivityIndex(int index) override;
    double sensitivityTurns() const { return sensitivityTurns_; }
    void setSensitivityTurns(double turns);
    void setDefaultSensitivityIndex();
    // Applies a table row's defaults (label unless edited by hand, shortcuts, sensitivity).
    void setDefaultValues(const ParamDefaultsRow* row);

    // Highlights the row.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    // --- controls ------------------------------------------------------------------------------
    TextFieldRef dmxTextField() const override { return dmx_; }
    TextFieldRef homeTextField() const override { return home_; }
    TextFieldRef topShortcutValueTextField() const override { return top_; }
    TextFieldRef bottomShortcutValueTextField() const override { return bottom_; }
    TextFieldRef labelTextField() const override { return label_; }
    TextFieldControl& dmxField() { return *dmx_; }
    TextFieldControl& homeField() { return *home_; }
    TextFieldControl& topShortcutField() { return *top_; }
    TextFieldControl& bottomShortcutField() { return *bottom_; }
    TextFieldControl& labelField() { return *label_; }
    PopUpControl& paramPopUp() { return popUp_; }
    SegmentsControl& bitsSelector() { return bits_; }
    SliderControl& sensitivitySlider() { return slider_; }
    SliderControl& sensitivityStepper() { return stepper_; }
    // The home field's formatter: values up to 255, or 65535 for 16 bits.
    const BitLockFormatter& homeFormatter() const { return homeFormatter_; }

    // Called when the row was highlighted or not (the adapter redraws).
    void setHighlightObserver(std::function<void(bool)> observer) { highlightObserver_ = std::move(observer); }
    // Expires when the row goes (a view that shows the row then leaves it alone).
    std::weak_ptr<const void> lifetime() const { return life_.reference(); }
    // Called after a user edit of the row, so that the window shows what the edit changed
    // elsewhere (other rows, other panes).
    void setEditedHandler(std::function<void()> handler) { edited_ = std::move(handler); }

    // Shows the parameter's values that changed since they were last shown.
    void syncFromModel();

private:
    platform::UndoManager* undoManager();
    void wireControls();
    void commitField(ValueBinding& binding, const platform::Text& typed,
                     bool (*validate)(ZoKemParam&, platform::Text&), void (*store)(ZoKemParam&, const platform::Text&));
    void userChoseName(int index);
    void userChoseBits(int segment);
    void userMovedSensitivity(int index);
    void afterUserEdit(const char* actionName);
    void setSliderRangeForBits(bool sixteen);
    void showSensitivity();
    void postSelectionChange(const platform::Text& oldName);
    // Observes the names in use of the row's document (when it has one) instead of any earlier
    // one's, and has the document build them when the row shows a listed name.
    void observeDocument();
    // A name that no menu entry carries is shown as the pop-up's title.
    void showUnlistedName();
    int selectedBitsFromSelector() const;

    std::shared_ptr<ZoKemParam> param_;
    MyDocument* doc_ = nullptr;
    platform::NotificationCenter::Token observation_ = 0;

    std::shared_ptr<TextFieldControl> dmx_, home_, top_, bottom_, label_;
    PopUpControl popUp_;
    SegmentsControl bits_{2};
    SliderControl slider_, stepper_;
    BitLockFormatter homeFormatter_;
    TextFieldLengthFormatter labelFormatter_;

    int sensitivityIndex_ = 0;
    double sensitivityTurns_ = 0;
    platform::Text bitValue_;
    platform::Text shownBits_;  // what the bit-depth selector last showed (see wireControls)
    bool shortLabelEdited_ = false;
    bool selected_ = false;
    // A name that no menu entry carries, restored by undo (see setMenuToParamName).
    platform::Text unlistedName_;

    std::vector<ValueBinding> bindings_;
    Lifetime life_;
    std::function<void(bool)> highlightObserver_;
    std::function<void()> edited_;
};
