#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/Controls.h"
#include "editor/MacroTable.h"
#include "editor/PaneInterfaces.h"
#include "platform/Text.h"

class MyDocument;
class ZoKemProfile;
class ZoKemParam;
class ZoKemMacroValue;
class MacroObject;
class ZoKemShortcut;
class ZoKemButton;

// What a drag of macro rows carries: the drag type and a text naming the table it came from and
// the dragged row. Nothing else is read from a drop.
struct DragPayload {
    std::string type;
    std::string data;
};

// The side pane of a document window: the shutter (the shutter parameter's channel and the
// shutter-open and -closed values), the three fixture-control macros (lamp strike, lamp douse,
// fixture reset) in tables with add, remove and reordering by drag and drop, and the DMX
// footprint with its manual override.
//
// The shutter parameter is the parameter whose linear range holds the mapping's two shutter
// shortcuts (those with a value) and which the buttons "shutter_open" and "shutter_closed" serve.
// Every change of the pane undoes as one step: macro rows as they are added, removed or moved,
// the shutter as a whole (parameter flag, shortcuts, buttons, values), the footprint.
class ZoKemSideController : public SideControllerInterface {
public:
    enum class Macro { Start, Douse, Reset };
    // Which sheet ended.
    enum class AlertContext { ShutterDMXField, ShutterOpenValueField, Other };

    // As loaded from the interface: the sections laid out, the tables ready for drags.
    ZoKemSideController();
    ~ZoKemSideController() override;
    ZoKemSideController(const ZoKemSideController&) = delete;
    ZoKemSideController& operator=(const ZoKemSideController&) = delete;

    void setProfile(ZoKemProfile* profile) override;
    ZoKemProfile* profile() const { return profile_; }
    void setMyDoc(MyDocument* document) override { doc_ = document; }
    MyDocument* myDoc() const { return doc_; }
    // The shutter channel shown (absent: none).
    void setShutterDMXValue(const platform::Text& channel) override;
    const platform::Text& shutterDMXValue() const { return shutterDMXValue_; }

    bool autoDmxOverride() const override { return autoDmxOverride_; }
    // Clearing the flag recomputes the channel count at once.
    void setAutoDmxOverride(bool flag) override;

    // Lays the sections out again (the window was resized).
    void layoutSideView() override;
    void setLayoutObserver(std::function<void()> observer) { layoutObserver_ = std::move(observer); }

    TextFieldRef shutterDMXField() const override { return shutterDMX_; }
    TextFieldRef shutterOpenValueField() const override { return shutterOpen_; }
    TextFieldRef shutterClosedValueField() const override { return shutterClosed_; }
    TextFieldRef dmxFootPrintTextField() const override { return footprint_; }
    MacroTableInterface* douseTable() const override { return douse_.get(); }
    MacroTableInterface* startTable() const override { return start_.get(); }
    MacroTableInterface* resetTable() const override { return reset_.get(); }
    TextFieldControl& shutterDMXTextField() { return *shutterDMX_; }
    TextFieldControl& shutterOpenTextField() { return *shutterOpen_; }
    TextFieldControl& shutterClosedTextField() { return *shutterClosed_; }
    TextFieldControl& footprintTextField() { return *footprint_; }
    CheckBoxControl& dmxOverrideCheckBox() { return override_; }
    // The patch icon (the built-in icons in the order of the icon list), the 3D model (the
    // built-in sets; none selected for the profile's own model files) and the note.
    PopUpControl& iconPopUp() { return iconPopUp_; }
    PopUpControl& modelPopUp() { return modelPopUp_; }
    TextFieldControl& noteTextField() { return *note_; }
    // The patch icon's file name and the 3D model's list index, for their pictures.
    platform::Text iconFileName() const;
    int modelListIndex() const;
    MacroTable& table(Macro macro) const;

    // --- macros ------------------------------------------------------------------------------
    // A delay, or a step on channel "1" (named after the parameter there), added at the end.
    void addDelay(Macro macro);
    void addAction(Macro macro);
    // Removes the selected row when exactly one is selected.
    void removeSelectedObject(Macro macro);
    void addStartDelay() { addDelay(Macro::Start); }
    void addDouseDelay() { addDelay(Macro::Douse); }
    void addResetDelay() { addDelay(Macro::Reset); }
    void addStartAction() { addAction(Macro::Start); }
    void addDouseAction() { addAction(Macro::Douse); }
    void addResetAction() { addAction(Macro::Reset); }
    void removeStartObject() { removeSelectedObject(Macro::Start); }
    void removeDouseObject() { removeSelectedObject(Macro::Douse); }
    void removeResetObject() { removeSelectedObject(Macro::Reset); }

    // Undoable ("Add Start Macro Object", "Remove Douse Macro Object", ...). An insertion index
    // past the end appends; a removal removes that very object wherever it now is (nothing when
    // it is no longer in the macro).
    void insertObject(Macro macro, std::shared_ptr<MacroObject> object, std::size_t index);
    void removeObject(Macro macro, std::shared_ptr<MacroObject> object, std::size_t index);

    // --- drag and drop -------------------------------------------------------------------------
    // The drag of rows of a table: its type kemFixtureControlDataType and the table's token with
    // the first dragged row.
    DragPayload tableWriteRows(Macro macro, const std::vector<std::size_t>& rows) const;
    // Whether a drop of the payload above the row may happen: only a drag from this very table,
    // of a row it has, onto a row from 0 to its count.
    bool validateDrop(Macro macro, const DragPayload& payload, std::size_t row) const;
    // Moves the dragged row above the drop row; false (nothing moves) for a refused drop.
    bool acceptDrop(Macro macro, const DragPayload& payload, std::size_t row);
    // Moves the object at the source row so that it ends above the drop row (at drop - 1 when
    // it came from above). Undoable ("Move Start Macro Object", ...).
    void moveRow(std::size_t source, Macro macro, std::size_t drop);

    // --- shutter -----------------------------------------------------------------------------
    // The shutter channel field ended editing: an empty field drops the shutter parameter, the
    // channel of a parameter makes it the shutter parameter, any other channel raises the sheet
    // "DMX Channel Non-Existant" (Create, Cancel, Ignore).
    void shutterDMXChannelEndedEditing();
    void shutterOpenValueEndedEditing();
    void shutterClosedValueEndedEditing();
    void alertEnded(int code, AlertContext context);
    // Makes the parameter (or none) the shutter parameter.
    void moveShutterShortcutsToParam(const std::shared_ptr<ZoKemParam>& param);
    // The "No DMX Channel Set" sheet (nothing raises it).
    void runShutterValueAlert();

    // --- window ------------------------------------------------------------------------------
    void syncFromModel();
    void setEditedHandler(std::function<void()> handler) { edited_ = std::move(handler); }

private:
    struct ShutterState;
    struct FootprintState {
        platform::Text count;
        bool overridden = false;
    };
    ZoKemMacroValue* macroValue(Macro macro) const;
    platform::UndoManager* undoManager() const;
    void afterUserEdit(const char* actionName);
    void addMacroObject(Macro macro, std::shared_ptr<MacroObject> object);
    void moveObject(Macro macro, const std::shared_ptr<MacroObject>& object, std::size_t to);
    bool dragSourceRow(Macro macro, const DragPayload& payload, std::size_t* source) const;
    void raiseSheet(WindowInterface& window, const platform::Alert& alert, AlertContext context);
    void shutterValueEndedEditing(bool open);
    void shutterChannelTyped(const platform::Text& typed);
    ShutterState shutterState() const;
    void restoreShutterState(const ShutterState& state);
    void registerShutterRestore(const ShutterState& before, const char* actionName);
    FootprintState footprintState() const;
    void registerFootprintRestore(const FootprintState& before);

    ZoKemProfile* profile_ = nullptr;
    MyDocument* doc_ = nullptr;
    platform::Text shutterDMXValue_;
    bool autoDmxOverride_ = false;
    std::shared_ptr<TextFieldControl> shutterDMX_, shutterOpen_, shutterClosed_, footprint_;
    CheckBoxControl override_;
    PopUpControl iconPopUp_, modelPopUp_;
    std::shared_ptr<TextFieldControl> note_;
    std::unique_ptr<MacroTable> start_, douse_, reset_;
    std::vector<ValueBinding> bindings_;
    // The channel that the channel sheet asks about, and the channel shown before it was typed.
    struct PendingShutterQuestion {
        platform::Text channel;
        platform::Text shownBefore;
    };
    std::optional<PendingShutterQuestion> pendingShutter_;
    bool sheetRaised_ = false;
    std::function<void()> layoutObserver_;
    std::function<void()> edited_;
    // Undo actions and sheets hold this, weakly: one that outlives the pane does nothing.
    std::shared_ptr<ZoKemSideController*> self_;
};
