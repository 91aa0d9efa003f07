/*
 * Keeps one ParamItem row for each parameter of the profile's mapping, in channel order, and adds
 * and removes parameters undoably. arrangeRows rebuilds items_ from arrangedParams: it reuses rows
 * whose parameter is still there, makes rows for new ones and drops the rest, and it runs after
 * every insert, remove and syncFromModel. insertParamObjects and removeParamObjects each register
 * the other as their undo, so undo and redo alternate between them. Those undo actions hold self_
 * only weakly. New rows and removed names post kemParamSelectionChangeNotification with the
 * document.
 */
#include "editor/ZoKemParamController.h"

#include <algorithm>
#include <map>

#include "editor/MyDocument.h"
#include "model/ZoKemCommon.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"

using platform::Text;

// self_ points at this object and dies with it, so the weak copies in undo closures expire once
// the pane is destroyed.
ZoKemParamController::ZoKemParamController() : self_(std::make_shared<ZoKemParamController*>(this)) {}

ZoKemParamController::~ZoKemParamController() = default;

// Without a document there is no undo manager, and inserts and removals then register no undo.
platform::UndoManager* ZoKemParamController::undoManager() const { return doc_ ? doc_->undoManager() : nullptr; }

void ZoKemParamController::setProfile(ZoKemProfile* profile) {
    profile_ = profile;
    // Cleared first so that arrangeRows makes a fresh row for every parameter instead of reusing
    // rows of the previous profile.
    items_.clear();
    arrangeRows();
}

void ZoKemParamController::setMyDoc(MyDocument* document) {
    // Setting the same document again posts nothing.
    if (document == doc_) return;
    doc_ = document;
    for (const auto& item : items_) item->setMyDoc(document);
    // One notification for all the rows, as when rows are made: each brings every row of the
    // document up to date.
    if (doc_ && !items_.empty()) platform::NotificationCenter::defaultCenter().post(kemParamSelectionChangeNotification, doc_);
}

void ZoKemParamController::setEditedHandler(std::function<void()> handler) {
    edited_ = std::move(handler);
}

// Without a window handler the pane refreshes only itself.
void ZoKemParamController::edited() {
    if (edited_)
        edited_();
    else
        syncFromModel();
}

// --- rows ------------------------------------------------------------------------------------

ZoKemParamController::ParamList ZoKemParamController::arrangedParams() const {
    ParamList out;
    if (!profile_ || !profile_->mappings()) return out;
    // Each channel read once, not at every comparison.
    std::vector<std::pair<int, const std::shared_ptr<ZoKemParam>*>> byChannel;
    for (const auto& p : profile_->mappings()->params())
        if (p) byChannel.emplace_back(p->dmxChannelInt(), &p);
    // Stable, so equal channels keep the mapping's order: channels 3, 1, 3 give the second
    // parameter, then the first, then the third.
    std::stable_sort(byChannel.begin(), byChannel.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.reserve(byChannel.size());
    for (const auto& [channel, p] : byChannel) out.push_back(*p);
    return out;
}

std::vector<ParamItemInterface*> ZoKemParamController::paramItems() const {
    std::vector<ParamItemInterface*> out;
    out.reserve(items_.size());
    for (const auto& item : items_) out.push_back(item.get());
    return out;
}

ParamItem* ZoKemParamController::itemForParam(const ZoKemParam& param) const {
    for (const auto& item : items_)
        if (item->representedObject().get() == &param) return item.get();
    return nullptr;
}

std::size_t ZoKemParamController::indexOfItem(const ParamItem* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return i;
    // The row count serves as the not-found value.
    return items_.size();
}

std::optional<std::size_t> ZoKemParamController::indexOfNewestParamRow() const {
    if (!profile_ || !profile_->mappings() || profile_->mappings()->params().empty()) return std::nullopt;
    // The newest is taken as the mapping's last parameter, which is where addParamObjects appends.
    const std::shared_ptr<ZoKemParam>& newest = profile_->mappings()->params().back();
    const ParamItem* item = newest ? itemForParam(*newest) : nullptr;
    if (!item) return std::nullopt;
    return indexOfItem(item);
}

void ZoKemParamController::arrangeRows() {
    const ParamList arranged = arrangedParams();
    std::vector<const ParamItem*> oldOrder;
    // Rows are moved out into a map keyed by parameter address; oldOrder keeps their raw pointers
    // only for the comparison below, and they are never dereferenced.
    std::map<const ZoKemParam*, std::unique_ptr<ParamItem>> existing;
    for (auto& item : items_) {
        oldOrder.push_back(item.get());
        existing.emplace(item->representedObject().get(), std::move(item));
    }

    MyDocument* const doc = doc_;
    std::vector<std::unique_ptr<ParamItem>> rows;
    rows.reserve(arranged.size());
    bool made = false;
    for (const auto& param : arranged) {
        if (auto it = existing.find(param.get()); it != existing.end()) {
            rows.push_back(std::move(it->second));
            existing.erase(it);
            continue;
        }
        auto row = std::make_unique<ParamItem>();
        if (doc) row->setMyDoc(doc);
        // The row captures this; rows live in items_, so they never outlive the pane.
        row->setEditedHandler([this] { edited(); });
        // One notification for all the new rows, below, rather than one per row: each brings
        // every row of the document up to date.
        row->setRepresentedObject(param, false);
        rows.push_back(std::move(row));
        made = true;
    }
    items_ = std::move(rows);
    // Destroys the rows of parameters that left the mapping.
    existing.clear();  // the rows of parameters that left the mapping

    // Swapping rows A, B to B, A counts as a change even though no row was made.
    bool changed = oldOrder.size() != items_.size();
    for (std::size_t i = 0; !changed && i < items_.size(); ++i) changed = oldOrder[i] != items_[i].get();

    // Without a document nothing is posted; setMyDoc posts once the document arrives.
    if (made && doc) platform::NotificationCenter::defaultCenter().post(kemParamSelectionChangeNotification, doc);
    if (changed && rowsObserver_) rowsObserver_();
}

void ZoKemParamController::syncFromModel() {
    arrangeRows();
    for (const auto& item : items_) item->syncFromModel();
}

// --- adding and removing ---------------------------------------------------------------------

void ZoKemParamController::addParam() {
    if (!doc_) return;
    UserEdit edit(undoManager());
    if (WindowInterface* window = doc_->mainWindow(); window && !window->endEditing())
        platform::systemLog("Unable to end editing");
    // The channel after the highest in use, widened before adding one: a highest channel of 12
    // gives "13".
    addParamWithDMXChannel(platform::stringWithInt(static_cast<long long>(doc_->maxDmxChannel()) + 1));
    edited();
}

void ZoKemParamController::removeParam() {
    UserEdit edit(undoManager());
    removeParamObjects(selectedObjects());
    edited();
}

std::shared_ptr<ZoKemParam> ZoKemParamController::addParamWithDMXChannel(const Text& channel) {
    if (!profile_ || !profile_->mappings()) return nullptr;
    auto param = ZoKemElementObject::create<ZoKemParam>(profile_->mappings().get());
    // An empty channel leaves the parameter without one.
    if (channel.present()) param->setDmx_channel(channel);
    param->createReferencedEncoder();
    param->createShortcutAndDefaultWithLabel(Text("top"));
    param->createShortcutAndDefaultWithLabel(Text("bottom"));
    addParamObjects({param});
    return param;
}

void ZoKemParamController::insertParamObjects(const ParamList& params, const std::vector<std::size_t>& positions) {
    if (!profile_ || !profile_->mappings() || params.empty()) return;
    if (platform::UndoManager* um = undoManager()) {
        std::weak_ptr<ZoKemParamController*> pane = self_;
        // The undo removes exactly these objects again.
        um->registerUndo([pane, params] {
            if (auto p = pane.lock()) (*p)->removeParamObjects(params);
        });
        nameOpenUndoGroup(um, params.size() >= 2 ? "Add Params" : "Add Param");
    }
    ZoKemMapping& mapping = *profile_->mappings();
    if (positions.size() == params.size()) {
        // Positions were recorded in removal order, each valid for the list left by the earlier
        // removals, so inserting in reverse rebuilds the list: removing A then C from A, B, C
        // records 0 and 1; the undo inserts C at 1 (B, C), then A at 0 (A, B, C).
        for (std::size_t k = params.size(); k-- > 0;)
            if (params[k]) mapping.insertObjectInParamsAtIndex(params[k], positions[k]);
    } else {
        for (const auto& p : params)
            if (p) mapping.insertObjectInParamsAtIndex(p, mapping.countOfParams());
    }
    arrangeRows();
    if (doc_) doc_->updateMaxDmxChannel();
}

void ZoKemParamController::removeParamObjects(const ParamList& params) {
    if (!profile_ || !profile_->mappings() || params.empty()) return;
    platform::UndoManager* um = undoManager();
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    {
        platform::UndoGroup group(um);
        ZoKemMapping& mapping = *profile_->mappings();
        // Where each one was, so that the undo puts the list back as it was (the order of the
        // parameters is the order of the file).
        ParamList removed;
        std::vector<std::size_t> positions;
        for (const auto& p : params) {
            auto& list = mapping.params();
            const auto it = std::find(list.begin(), list.end(), p);
            // Parameters not in the mapping, including repeats already removed, are skipped and
            // kept out of the undo.
            if (it == list.end()) continue;
            removed.push_back(p);
            positions.push_back(static_cast<std::size_t>(it - list.begin()));
            // Removed at once, so the next parameter's index is found in the shortened list, as
            // insertParamObjects expects.
            mapping.removeObjectFromParamsAtIndex(positions.back());
        }
        std::weak_ptr<ZoKemParamController*> pane = self_;
        // Only what was actually removed is put back, each at its recorded position.
        if (um)
            um->registerUndo([pane, removed, positions] {
                if (auto p = pane.lock()) (*p)->insertParamObjects(removed, positions);
            });
        arrangeRows();

        for (const auto& p : removed) {
            const Text name = p ? p->param_name() : Text();
            // Parameters without a name leave the document's assigned names alone.
            if (!name.present() || !doc_) continue;
            doc_->removeAssignedParamsObject(name);
            MyDocument* doc = doc_;
            if (um) um->registerUndo([doc, name] { doc->addAssignedParamsObject(name); });
            // The old name goes with the notification so that rows can offer it again.
            center.post(kemParamSelectionChangeNotification, doc_, {{kemOldParamNameKey, name.str()}});
        }
        if (doc_) {
            doc_->updateMaxDmxChannel();
            // Undoing the removal lets the rows refresh their offered names once the names are
            // assigned again.
            MyDocument* doc = doc_;
            if (um)
                um->registerUndo([doc] {
                    platform::NotificationCenter::defaultCenter().post(kemParamSelectionChangeNotification, doc);
                });
        }
    }
    // The name counts the parameters asked for, not those actually found.
    if (um && um->isUndoRegistrationEnabled()) um->setActionName(params.size() >= 2 ? "Remove Params" : "Remove Param");
}

// --- selection -------------------------------------------------------------------------------

void ZoKemParamController::userClickedRow(std::size_t index, bool extend) {
    // Clicks past the last row are ignored.
    if (index >= items_.size()) return;
    if (extend) {
        items_[index]->setSelected(!items_[index]->isSelected());
        return;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->setSelected(i == index);
}

void ZoKemParamController::setSelectedParams(const ParamList& params) {
    // Rows whose parameter is in the list are selected, all others deselected; parameters without
    // a row are ignored.
    for (const auto& item : items_)
        item->setSelected(std::find(params.begin(), params.end(), item->representedObject()) != params.end());
}

ZoKemParamController::ParamList ZoKemParamController::selectedObjects() const {
    ParamList out;
    for (const auto& item : items_)
        if (item->isSelected()) out.push_back(item->representedObject());
    return out;
}
