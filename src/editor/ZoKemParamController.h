#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/ParamItem.h"
#include "editor/PaneInterfaces.h"
#include "platform/Text.h"

class MyDocument;
class ZoKemProfile;
class ZoKemParam;

// The parameter pane of a document window: one row (ParamItem) per parameter of the mapping,
// arranged by DMX channel. Adds parameters (with their encoder and top and bottom shortcuts) and
// removes them, both undoably ("Add Param", "Remove Param", with "s" for two or more), keeping
// the document's names in use up to date and telling the rows which names are free again.
class ZoKemParamController : public ParamControllerInterface {
public:
    using ParamList = std::vector<std::shared_ptr<ZoKemParam>>;

    ZoKemParamController();
    ~ZoKemParamController() override;
    ZoKemParamController(const ZoKemParamController&) = delete;
    ZoKemParamController& operator=(const ZoKemParamController&) = delete;

    // The profile whose parameters the pane shows: one row for each, made now.
    void setProfile(ZoKemProfile* profile) override;
    ZoKemProfile* profile() const { return profile_; }
    // The document; the rows made before it came (the document gives the pane its profile
    // first) take it now.
    void setMyDoc(MyDocument* document) override;
    MyDocument* myDoc() const { return doc_; }

    // The mapping's parameters sorted by the integer value of their channels (an absent or empty
    // channel counts 0); parameters on equal channels keep the mapping's order.
    ParamList arrangedParams() const override;
    // The rows, in arranged order.
    std::vector<ParamItemInterface*> paramItems() const override;
    const std::vector<std::unique_ptr<ParamItem>>& items() const { return items_; }
    ParamItem* itemForParam(const ZoKemParam& param) const;
    // The position of the row in arranged order; the number of rows when it is none of them.
    std::size_t indexOfItem(const ParamItem* item) const;
    // The row of the parameter added last (the mapping's newest), which the list brings into
    // sight after an add; none without parameters.
    std::optional<std::size_t> indexOfNewestParamRow() const;

    // --- actions ---------------------------------------------------------------------------
    // Ends field editing ("Unable to end editing" in the log when the window refuses), then adds
    // a parameter on the channel after the highest one in use.
    void addParam();
    // Removes the selected parameters.
    void removeParam();

    // A new parameter on the channel (none: no channel) with its encoder and a top and a bottom
    // shortcut, added undoably; null without a profile.
    std::shared_ptr<ZoKemParam> addParamWithDMXChannel(const platform::Text& channel) override;
    // Undoable; the channel count is recomputed unless the user set it by hand. Parameters are
    // added at the end of the mapping's list; the undo of a removal puts each back where it was.
    void addParamObjects(const ParamList& params) { insertParamObjects(params, {}); }
    void removeParamObjects(const ParamList& params);

    // --- selection -------------------------------------------------------------------------
    // The user clicked the row at the index: it alone is selected, or with `extend` its selection
    // is toggled and the others keep theirs.
    void userClickedRow(std::size_t index, bool extend);
    void setSelectedParams(const ParamList& params);
    ParamList selectedObjects() const;

    // --- window ------------------------------------------------------------------------------
    // Rows made for parameters that appeared, rows of parameters that went dropped, the rest
    // re-arranged; then every row shows what changed in its parameter.
    void syncFromModel();
    // Called when rows were made, dropped or re-arranged (the list view lays out again).
    void setRowsObserver(std::function<void()> observer) { rowsObserver_ = std::move(observer); }
    // Called after every user edit made through the pane or its rows (the window brings all its
    // panes up to date); without one the pane brings itself up to date.
    void setEditedHandler(std::function<void()> handler);

private:
    platform::UndoManager* undoManager() const;
    // Adds the parameters at the end, or, given their positions in the order they were removed,
    // puts them back at those positions (the last removed first).
    void insertParamObjects(const ParamList& params, const std::vector<std::size_t>& positions);
    void arrangeRows();
    void edited();

    ZoKemProfile* profile_ = nullptr;
    MyDocument* doc_ = nullptr;
    std::vector<std::unique_ptr<ParamItem>> items_;
    std::function<void()> rowsObserver_;
    std::function<void()> edited_;
    // Undo actions hold this, weakly: an action that outlives the pane does nothing.
    std::shared_ptr<ZoKemParamController*> self_;
};
