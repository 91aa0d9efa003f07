#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/PaneInterfaces.h"
#include "platform/Text.h"
#include "platform/UndoManager.h"

// The state of the controls of the editing panes, without a window system. The controllers keep
// their controls here and change them; a widget adapter mirrors one control: it observes the
// control and shows each change, and it reports what the user did through the user* entry
// points. A change made by a controller (programmatic) is only shown, never written to the
// model; only the user* entry points reach the controllers' handlers.

// What changed in a control, so that an adapter updates only that part of its widget.
enum class ControlChange {
    Value,    // the text, the selected segment or item, the slider or stepper value
    Color,    // the background colour of a text field or cell
    Enabled,  // enabled or disabled
    Hidden,   // shown or hidden
    Items,    // the items of a menu, or the enabled state of one of them
    Range,    // the maximum and tick marks of a slider or stepper, the limit of a formatter
    Focus,    // the control asks for the keyboard focus with its text selected
};

// Weak references that expire when their owner goes: a view that outlives what it shows then
// leaves it alone. The shared part is made when a reference is first asked for, since most
// controls and rows of a long list are never shown.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    std::weak_ptr<const void> reference() const {
        if (!life_) life_ = std::make_shared<const int>(0);
        return life_;
    }

private:
    mutable std::shared_ptr<const int> life_;
};

class Control {
public:
    using Observer = std::function<void(ControlChange)>;
    using Token = int;

    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    // The adapters of the widgets that show the control now (a pop-up and the picture beside it
    // may follow one control).
    Token addObserver(Observer observer);
    void removeObserver(Token token);
    // Expires when the control goes: an adapter that outlives it leaves it alone.
    std::weak_ptr<const void> lifetime() const { return life_.reference(); }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

protected:
    void changed(ControlChange change) const;

private:
    std::vector<std::pair<Token, Observer>> observers_;
    Token nextToken_ = 1;
    Lifetime life_;
    bool enabled_ = true;
    bool hidden_ = false;
};

// A text field (or a cell of a table) with the limit of its formatter. The document reads its
// text and paints its background through TextFieldInterface.
class TextFieldControl : public Control, public TextFieldInterface {
public:
    // The formatter's check of a text being typed: true to accept it. The default accepts all.
    using PartialCheck = std::function<bool(const std::string& proposed)>;
    // The end of editing: the text that the user committed.
    using Action = std::function<void(const platform::Text& text)>;
    // The text changed while being typed (the document, delegate of the panes' fields, turns a
    // field painted with the error colour white again).
    using Delegate = std::function<void(TextFieldControl& field)>;

    explicit TextFieldControl(std::string name = std::string()) : name_(std::move(name)) {}

    // The outlet name of the field (the widget's object name).
    const std::string& name() const { return name_; }

    platform::Text stringValue() const override { return text_; }
    // Programmatic: shows the text; never reaches the model.
    void setStringValue(const platform::Text& text);

    EditorColor backgroundColor() const override { return color_; }
    void setBackgroundColor(const EditorColor& color) override;

    // Asks for the keyboard focus with the whole text selected.
    void selectText() { changed(ControlChange::Focus); }
    // The same for a text that the user committed and that did not take effect (the question it
    // raised was cancelled): it stays the user's typing, so ending the editing commits it again,
    // even when nothing more is typed.
    void selectUncommittedText() {
        uncommitted_ = true;
        changed(ControlChange::Focus);
    }
    bool hasUncommittedText() const { return uncommitted_; }

    void setPartialCheck(PartialCheck check) { partialCheck_ = std::move(check); }
    void setAction(Action action) { action_ = std::move(action); }
    void setDelegate(Delegate delegate) { delegate_ = std::move(delegate); }

    // The formatter's verdict on a text being typed.
    bool isPartialStringValid(const std::string& proposed) const { return !partialCheck_ || partialCheck_(proposed); }

    // --- what the user did (called by the widget adapter) ---------------------------------------
    // The user typed: the text as it now stands in the widget. A text that the formatter refuses
    // is not taken (the widget keeps what it had); answers whether it was taken.
    bool userTyped(const std::string& text);
    // The user ended editing (Return, Tab or the focus moved away) with the text in the widget.
    // Nothing happens when the field is disabled.
    void userEndedEditing(const std::string& text);

private:
    std::string name_;
    platform::Text text_{""};
    bool uncommitted_ = false;
    EditorColor color_ = EditorColor::whiteColor();
    PartialCheck partialCheck_;
    Action action_;
    Delegate delegate_;
};

// A segmented control: one selected segment, or -1 for none.
class SegmentsControl : public Control {
public:
    using Action = std::function<void(int segment)>;

    explicit SegmentsControl(int segmentCount = 2) : segmentCount_(segmentCount) {}

    int segmentCount() const { return segmentCount_; }
    int selectedSegment() const { return selected_; }
    // Programmatic; a segment outside the control selects none.
    void setSelectedSegment(int segment);

    void setAction(Action action) { action_ = std::move(action); }
    // The user clicked a segment (ignored when disabled, hidden or outside the control).
    void userSelected(int segment);

private:
    int segmentCount_;
    int selected_ = -1;
    Action action_;
};

// A slider or stepper over the integers 0 to maxValue.
class SliderControl : public Control {
public:
    using Action = std::function<void(int value)>;

    int value() const { return value_; }
    int maxValue() const { return maxValue_; }
    int numberOfTickMarks() const { return tickMarks_; }
    void setValue(int value);
    void setMaxValue(int maxValue);
    void setNumberOfTickMarks(int tickMarks);

    void setAction(Action action) { action_ = std::move(action); }
    // The user moved the slider or clicked the stepper to the value (clamped to the range).
    void userChanged(int value);

private:
    int value_ = 0;
    int maxValue_ = 10;
    int tickMarks_ = 0;
    Action action_;
};

// An item of a pop-up menu.
struct MenuItem {
    enum class Kind { Header, Entry, Separator };
    Kind kind = Kind::Entry;
    std::string title;
    bool enabled = true;
    int indentationLevel = 0;
};

// The items of a menu, which many pop-ups may share, with each title's index.
class Menu {
public:
    explicit Menu(std::vector<MenuItem> items);
    const std::vector<MenuItem>& items() const { return items_; }
    // The index of the item titled so (the first one; separators have no title), or -1.
    int indexOfItemWithTitle(std::string_view title) const;

private:
    std::vector<MenuItem> items_;
    std::map<std::string, int, std::less<>> indexes_;
};

// A pop-up button over a menu whose items are enabled by its owner, never automatically. The
// items may be shared with other pop-ups; which of them are enabled is this pop-up's own.
class PopUpControl : public Control {
public:
    using Action = std::function<void(int index)>;

    const std::vector<MenuItem>& items() const;
    // The items; each starts enabled as the item says.
    void setMenu(std::shared_ptr<const Menu> menu);
    void setItems(std::vector<MenuItem> items) { setMenu(std::make_shared<const Menu>(std::move(items))); }
    bool isItemEnabled(int index) const;
    // The index of the item titled so (the first one), or -1.
    int indexOfItemWithTitle(const std::string& title) const;
    // The selected item's index, or -1 for none; its title, or absent.
    int indexOfSelectedItem() const { return selected_; }
    platform::Text titleOfSelectedItem() const;
    void selectItemAtIndex(int index);
    void setItemEnabled(int index, bool enabled);
    // A value that no item carries (a name that the menu does not offer), shown as the pop-up's
    // title while no item is selected; empty for none.
    const std::string& unlistedTitle() const { return unlistedTitle_; }
    void setUnlistedTitle(std::string title);

    void setAction(Action action) { action_ = std::move(action); }
    // The user chose the item (ignored for a disabled, header or separator item).
    void userSelected(int index);

private:
    std::shared_ptr<const Menu> menu_;
    std::vector<char> enabled_;
    int selected_ = -1;
    std::string unlistedTitle_;
    Action action_;
};

// A check box.
class CheckBoxControl : public Control {
public:
    using Action = std::function<void(bool state)>;
    bool state() const { return state_; }
    void setState(bool state);
    void setAction(Action action) { action_ = std::move(action); }
    void userToggled(bool state);

private:
    bool state_ = false;
    Action action_;
};

// A value of the model shown by a control. sync() shows the model's value when it changed since
// it was last shown, so that the controls follow the model key by key (a control that the user
// or the controller changed since keeps its state until its own key changes in the model);
// show() shows it in any case.
class ValueBinding {
public:
    ValueBinding(std::function<platform::Text()> read, std::function<void(const platform::Text&)> show)
        : read_(std::move(read)), show_(std::move(show)) {}
    void sync();
    void show();

private:
    std::function<platform::Text()> read_;
    std::function<void(const platform::Text&)> show_;
    platform::Text last_;
    bool shown_ = false;
};

// Sets the name of the undo group being built, only when one is open: naming with no group open
// would rename the previous, finished action of the Edit menu.
void nameOpenUndoGroup(platform::UndoManager* undoManager, const char* name);
// True while the undo manager undoes or redoes (refreshes then restore, never apply defaults).
bool isReplaying(const platform::UndoManager* undoManager);

// One edit of the user, as one step of the Edit menu: everything the edit registers with the
// undo manager while this lives goes into one group (the controllers then name it after what the
// user did rather than after the last setter that ran).
class UserEdit {
public:
    explicit UserEdit(platform::UndoManager* undoManager);
    ~UserEdit();
    UserEdit(const UserEdit&) = delete;
    UserEdit& operator=(const UserEdit&) = delete;

private:
    platform::UndoManager* undoManager_;
};
