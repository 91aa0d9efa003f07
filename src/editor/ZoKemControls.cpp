/*
 * Holds the state of the window's controls apart from any real widget. Program code sets a control
 * through setters that ignore unchanged values and otherwise notify every observer with the kind
 * of change. The user* entry points record what the user did and call the control's action without
 * notifying, because the widget already shows it. Bindings pair a model read with a show into a
 * control, and ZoKemUserEdit brackets a user edit in one undo group for the life of the object.
 */
#include "editor/ZoKemControls.h"

#include <algorithm>

using platform::Text;

ZoKemControl::Token ZoKemControl::addObserver(Observer observer) {
    // Each observer gets the current token, and the counter then advances, so removeObserver can
    // find exactly that observer later.
    observers_.emplace_back(nextToken_, std::move(observer));
    return nextToken_++;
}

void ZoKemControl::removeObserver(Token token) {
    // An unknown or already removed token removes nothing.
    std::erase_if(observers_, [token](const auto& o) { return o.first == token; });
}

void ZoKemControl::changed(ZoKemControlChange change) const {
    // An observer may remove itself (its widget is being rebound): call a copy.
    const auto observers = observers_;
    // Because the loop runs over the copy, an observer added during this notification is not
    // called until the next one.
    for (const auto& [token, observer] : observers) observer(change);
}

void ZoKemControl::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    changed(ZoKemControlChange::Enabled);
}

void ZoKemControl::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    changed(ZoKemControlChange::Hidden);
}

// --- text field ------------------------------------------------------------------------------

void ZoKemTextField::setStringValue(const Text& text) {
    // An absent text is shown as the empty text, so setting absent after "" is not a change and
    // notifies nothing.
    const Text shown = text.present() ? text : Text("");
    if (shown == text_) return;
    text_ = shown;
    changed(ZoKemControlChange::Value);
}

void ZoKemTextField::setBackgroundColor(const EditorColor& color) {
    if (color == color_) return;
    color_ = color;
    changed(ZoKemControlChange::Color);
}

bool ZoKemTextField::userTyped(const std::string& text) {
    // The return value tells the caller whether the keystroke's text is accepted. The delegate
    // hears only accepted text.
    if (!isEnabled() || !isPartialStringValid(text)) return false;
    if (delegate_) delegate_(*this);
    return true;
}

void ZoKemTextField::userEndedEditing(const std::string& text) {
    if (!isEnabled()) return;
    // The text is stored without a notification because the field already shows what the user
    // typed; the action then commits it.
    text_ = Text(text);
    if (action_) action_(text_);
}

// --- segmented control -----------------------------------------------------------------------

void ZoKemSegmentedControl::setSelectedSegment(int segment) {
    // Any out-of-range segment becomes -1, no selection: with two segments, 5 selects none.
    if (segment < 0 || segment >= segmentCount_) segment = -1;
    if (segment == selected_) return;
    selected_ = segment;
    changed(ZoKemControlChange::Value);
}

void ZoKemSegmentedControl::userSelected(int segment) {
    // Unlike the setter, an invalid segment is ignored rather than cleared. A hidden control
    // refuses clicks, and the action runs even for the segment already chosen.
    if (!isEnabled() || isHidden() || segment < 0 || segment >= segmentCount_) return;
    selected_ = segment;
    if (action_) action_(segment);
}

// --- slider ----------------------------------------------------------------------------------

void ZoKemSliderControl::setValue(int value) {
    // With a maximum of 255, 300 shows as 255 and -4 as 0.
    value = std::clamp(value, 0, maxValue_);
    if (value == value_) return;
    value_ = value;
    changed(ZoKemControlChange::Value);
}

void ZoKemSliderControl::setMaxValue(int maxValue) {
    if (maxValue == maxValue_) return;
    maxValue_ = maxValue;
    changed(ZoKemControlChange::Range);
    // Range is reported before the value is pulled down, so observers know the new maximum when
    // the Value change arrives.
    if (value_ > maxValue_) setValue(maxValue_);
}

void ZoKemSliderControl::setNumberOfTickMarks(int tickMarks) {
    if (tickMarks == tickMarks_) return;
    tickMarks_ = tickMarks;
    changed(ZoKemControlChange::Range);
}

void ZoKemSliderControl::userChanged(int value) {
    if (!isEnabled()) return;
    // The user's value is clamped the same way but is not reported, as for every user* path.
    value_ = std::clamp(value, 0, maxValue_);
    if (action_) action_(value_);
}

// --- pop-up ----------------------------------------------------------------------------------

ZoKemMenu::ZoKemMenu(std::vector<ZoKemMenuItem> items) : items_(std::move(items)) {
    // Separators get no index, and with duplicate titles emplace keeps the first one's index.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].kind != ZoKemMenuItem::Kind::Separator) indexes_.emplace(items_[i].title, static_cast<int>(i));
}

int ZoKemMenu::indexOfItemWithTitle(std::string_view title) const {
    const auto it = indexes_.find(title);
    return it == indexes_.end() ? -1 : it->second;
}

const std::vector<ZoKemMenuItem>& ZoKemPopUpControl::items() const {
    // A control without a menu answers with an empty list.
    static const std::vector<ZoKemMenuItem> none;
    return menu_ ? menu_->items() : none;
}

void ZoKemPopUpControl::setMenu(std::shared_ptr<const ZoKemMenu> menu) {
    menu_ = std::move(menu);
    // A new menu resets each item's enabled flag to the item's default and clears the selection.
    // Both Items and Value are reported.
    enabled_.clear();
    for (const ZoKemMenuItem& item : items()) enabled_.push_back(item.enabled ? 1 : 0);
    selected_ = -1;
    changed(ZoKemControlChange::Items);
    changed(ZoKemControlChange::Value);
}

bool ZoKemPopUpControl::isItemEnabled(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < enabled_.size() && enabled_[static_cast<std::size_t>(index)];
}

int ZoKemPopUpControl::indexOfItemWithTitle(const std::string& title) const {
    return menu_ ? menu_->indexOfItemWithTitle(title) : -1;
}

Text ZoKemPopUpControl::titleOfSelectedItem() const {
    if (selected_ < 0) return Text();
    return Text(items()[static_cast<std::size_t>(selected_)].title);
}

void ZoKemPopUpControl::selectItemAtIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= items().size()) index = -1;
    if (index == selected_) return;
    selected_ = index;
    changed(ZoKemControlChange::Value);
}

void ZoKemPopUpControl::setItemEnabled(int index, bool enabled) {
    if (index < 0 || static_cast<std::size_t>(index) >= enabled_.size()) return;
    char& flag = enabled_[static_cast<std::size_t>(index)];
    // The flag is compared as a bool, so only a real change is reported.
    if ((flag != 0) == enabled) return;
    flag = enabled ? 1 : 0;
    changed(ZoKemControlChange::Items);
}

void ZoKemPopUpControl::setUnlistedTitle(std::string title) {
    if (title == unlistedTitle_) return;
    unlistedTitle_ = std::move(title);
    changed(ZoKemControlChange::Value);
}

void ZoKemPopUpControl::userSelected(int index) {
    if (!isEnabled() || index < 0 || static_cast<std::size_t>(index) >= items().size()) return;
    const ZoKemMenuItem& item = items()[static_cast<std::size_t>(index)];
    // Only enabled entries can be chosen; separators and other kinds are ignored.
    if (item.kind != ZoKemMenuItem::Kind::Entry || !isItemEnabled(index)) return;
    selected_ = index;
    if (action_) action_(index);
}

// --- check box -------------------------------------------------------------------------------

void ZoKemCheckBox::setState(bool state) {
    if (state == state_) return;
    state_ = state;
    changed(ZoKemControlChange::Value);
}

void ZoKemCheckBox::userToggled(bool state) {
    if (!isEnabled()) return;
    state_ = state;
    if (action_) action_(state);
}

// --- bindings --------------------------------------------------------------------------------

void ZoKemBinding::sync() {
    const Text value = read_();
    // The first sync always shows; later ones show only when the model value differs from the last
    // one shown.
    if (shown_ && value == last_) return;
    shown_ = true;
    last_ = value;
    show_(value);
}

// Unlike sync, this shows even an unchanged value, putting a control back after a refused or no-op
// edit.
void ZoKemBinding::show() {
    shown_ = true;
    last_ = read_();
    show_(last_);
}

void zoKemNameOpenUndoGroup(platform::UndoManager* undoManager, const char* name) {
    // Naming happens only inside an open group. A null name leaves any existing name in place.
    if (name && undoManager && undoManager->groupingLevel() > 0) undoManager->setActionName(name);
}

bool zoKemIsReplaying(const platform::UndoManager* undoManager) {
    // Without an undo manager nothing counts as replaying.
    return undoManager && (undoManager->isUndoing() || undoManager->isRedoing());
}

ZoKemUserEdit::ZoKemUserEdit(platform::UndoManager* undoManager) : undoManager_(undoManager) {
    // Grouping here and ending it in the destructor makes every model change made while the object
    // lives a single undo step.
    if (undoManager_) undoManager_->beginUndoGrouping();
}

ZoKemUserEdit::~ZoKemUserEdit() {
    if (undoManager_) undoManager_->endUndoGrouping();
}
