/*
 * Keeps the state of the editing controls without a window system. Each programmatic setter stores
 * its value and notifies the observing adapters of the part that changed, but only when the value
 * really differs. The user* entry points update the state and call the controller's handler
 * without notifying observers. Pop-ups share a Menu's items but keep their own per-item enabled
 * flags, which are rebuilt from the menu on each setMenu. The file ends with the binding that
 * mirrors a model value and the helpers that group and name undo actions.
 */
#include "editor/Controls.h"

#include <algorithm>

using platform::Text;

// Tokens start at 1 and only grow, so a removed observer's token is not handed out again. The
// vector keeps registration order, which is also the calling order.
Control::Token Control::addObserver(Observer observer) {
    observers_.emplace_back(nextToken_, std::move(observer));
    return nextToken_++;
}

void Control::removeObserver(Token token) {
    // A token that is unknown or already removed leaves the list unchanged.
    std::erase_if(observers_, [token](const auto& o) { return o.first == token; });
}

void Control::changed(ControlChange change) const {
    // An observer may remove itself (its widget is being rebound): call a copy.
    const auto observers = observers_;
    // An observer added during this loop is not called for the current change.
    for (const auto& [token, observer] : observers) observer(change);
}

void Control::setEnabled(bool enabled) {
    // Setting the same state again sends nothing, so adapters do not redraw needlessly.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    changed(ControlChange::Enabled);
}

void Control::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    changed(ControlChange::Hidden);
}

// --- text field ------------------------------------------------------------------------------

void TextFieldControl::setStringValue(const Text& text) {
    // An absent text is shown as the empty text. The uncommitted flag is cleared before the
    // equality check, so a programmatic set ends pending user typing even when the shown text
    // stays the same.
    const Text shown = text.present() ? text : Text("");
    uncommitted_ = false;
    if (shown == text_) return;
    text_ = shown;
    changed(ControlChange::Value);
}

void TextFieldControl::setBackgroundColor(const EditorColor& color) {
    if (color == color_) return;
    color_ = color;
    changed(ControlChange::Color);
}

bool TextFieldControl::userTyped(const std::string& text) {
    // A refused text is not stored and the delegate is not told. text_ itself only changes when
    // editing ends.
    if (!isEnabled() || !isPartialStringValid(text)) return false;
    if (delegate_) delegate_(*this);
    return true;
}

void TextFieldControl::userEndedEditing(const std::string& text) {
    if (!isEnabled()) return;
    // Observers are not told, since the widget already shows this text. The action receives text_
    // after it has been stored.
    uncommitted_ = false;
    text_ = Text(text);
    if (action_) action_(text_);
}

// --- segmented control -----------------------------------------------------------------------

void SegmentsControl::setSelectedSegment(int segment) {
    // Example: with 2 segments, setSelectedSegment(2) or setSelectedSegment(-5) becomes -1 and
    // selects none.
    if (segment < 0 || segment >= segmentCount_) segment = -1;
    if (segment == selected_) return;
    selected_ = segment;
    changed(ControlChange::Value);
}

void SegmentsControl::userSelected(int segment) {
    // Unlike setSelectedSegment, an out-of-range click is dropped rather than turned into -1, and
    // clicks on a hidden control are ignored as well.
    if (!isEnabled() || isHidden() || segment < 0 || segment >= segmentCount_) return;
    selected_ = segment;
    if (action_) action_(segment);
}

// --- slider ----------------------------------------------------------------------------------

void SliderControl::setValue(int value) {
    // With the range 0 to 10, setValue(15) stores 10 and setValue(-3) stores 0.
    value = std::clamp(value, 0, maxValue_);
    if (value == value_) return;
    value_ = value;
    changed(ControlChange::Value);
}

void SliderControl::setMaxValue(int maxValue) {
    if (maxValue == maxValue_) return;
    maxValue_ = maxValue;
    changed(ControlChange::Range);
    // The Range change goes out before the value is pulled down, so an adapter sees the new
    // maximum first. Example: with value 8, setMaxValue(5) sends Range and then Value with 5.
    if (value_ > maxValue_) setValue(maxValue_);
}

void SliderControl::setNumberOfTickMarks(int tickMarks) {
    if (tickMarks == tickMarks_) return;
    tickMarks_ = tickMarks;
    changed(ControlChange::Range);
}

void SliderControl::userChanged(int value) {
    if (!isEnabled()) return;
    // The value is clamped as in setValue, but observers are not told.
    value_ = std::clamp(value, 0, maxValue_);
    if (action_) action_(value_);
}

// --- pop-up ----------------------------------------------------------------------------------

Menu::Menu(std::vector<MenuItem> items) : items_(std::move(items)) {
    // Every non-separator title, headers included, maps to its index. emplace keeps the first
    // index when a title repeats, so a lookup finds the first such item.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].kind != MenuItem::Kind::Separator) indexes_.emplace(items_[i].title, static_cast<int>(i));
}

int Menu::indexOfItemWithTitle(std::string_view title) const {
    const auto it = indexes_.find(title);
    return it == indexes_.end() ? -1 : it->second;
}

const std::vector<MenuItem>& PopUpControl::items() const {
    // With no menu set, a shared empty list is returned, so the returned reference stays valid
    // after the call.
    static const std::vector<MenuItem> none;
    return menu_ ? menu_->items() : none;
}

void PopUpControl::setMenu(std::shared_ptr<const Menu> menu) {
    menu_ = std::move(menu);
    // One flag per item is rebuilt from the new items. The selection is cleared because old
    // indexes no longer apply, and both Items and Value are sent.
    enabled_.clear();
    for (const MenuItem& item : items()) enabled_.push_back(item.enabled ? 1 : 0);
    selected_ = -1;
    changed(ControlChange::Items);
    changed(ControlChange::Value);
}

bool PopUpControl::isItemEnabled(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < enabled_.size() && enabled_[static_cast<std::size_t>(index)];
}

int PopUpControl::indexOfItemWithTitle(const std::string& title) const {
    return menu_ ? menu_->indexOfItemWithTitle(title) : -1;
}

Text PopUpControl::titleOfSelectedItem() const {
    // selected_ is only set within items().size() by selectItemAtIndex and userSelected, and
    // setMenu resets it, so it always indexes the current items.
    if (selected_ < 0) return Text();
    return Text(items()[static_cast<std::size_t>(selected_)].title);
}

void PopUpControl::selectItemAtIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items().size()) index = -1;
    if (index == selected_) return;
    selected_ = index;
    changed(ControlChange::Value);
}

void PopUpControl::setItemEnabled(int index, bool enabled) {
    if (index < 0 || static_cast<std::size_t>(index) >= enabled_.size()) return;
    char& flag = enabled_[static_cast<std::size_t>(index)];
    // The flag is stored as a char, so it is compared as a boolean.
    if ((flag != 0) == enabled) return;
    flag = enabled ? 1 : 0;
    changed(ControlChange::Items);
}

void PopUpControl::setUnlistedTitle(std::string title) {
    if (title == unlistedTitle_) return;
    unlistedTitle_ = std::move(title);
    changed(ControlChange::Value);
}

void PopUpControl::userSelected(int index) {
    if (!isEnabled() || index < 0 || static_cast<std::size_t>(index) >= items().size()) return;
    const MenuItem& item = items()[static_cast<std::size_t>(index)];
    // Headers and separators cannot be chosen. The pop-up's own flag decides whether an item is
    // enabled, not MenuItem::enabled.
    if (item.kind != MenuItem::Kind::Entry || !isItemEnabled(index)) return;
    selected_ = index;
    if (action_) action_(index);
}

// --- check box -------------------------------------------------------------------------------

void CheckBoxControl::setState(bool state) {
    if (state == state_) return;
    state_ = state;
    changed(ControlChange::Value);
}

void CheckBoxControl::userToggled(bool state) {
    if (!isEnabled()) return;
    state_ = state;
    if (action_) action_(state);
}

// --- bindings --------------------------------------------------------------------------------

void ValueBinding::sync() {
    // The model is read on every call, but show_ runs only on the first sync or when the value
    // differs from the one last shown. A control changed in between therefore keeps its state
    // until its model value moves.
    const Text value = read_();
    if (shown_ && value == last_) return;
    shown_ = true;
    last_ = value;
    show_(value);
}

void ValueBinding::show() {
    shown_ = true;
    // Shows the value in any case and records it, so a following sync with an unchanged model does
    // nothing.
    last_ = read_();
    show_(last_);
}

void nameOpenUndoGroup(platform::UndoManager* undoManager, const char* name) {
    // groupingLevel() > 0 means a group is open. A null name or null manager does nothing.
    if (name && undoManager && undoManager->groupingLevel() > 0) undoManager->setActionName(name);
}

bool isReplaying(const platform::UndoManager* undoManager) {
    return undoManager && (undoManager->isUndoing() || undoManager->isRedoing());
}

UserEdit::UserEdit(platform::UndoManager* undoManager) : undoManager_(undoManager) {
    // The group is opened here and closed by the destructor, so everything registered within the
    // object's scope forms one group, even on an early return or exception. A null manager makes
    // both steps do nothing.
    if (undoManager_) undoManager_->beginUndoGrouping();
}

UserEdit::~UserEdit() {
    if (undoManager_) undoManager_->endUndoGrouping();
}
