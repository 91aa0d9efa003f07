#pragma once

#include <memory>
#include <vector>

#include "editor/EditorColor.h"
#include "model/DocumentInterface.h"
#include "platform/AlertPresenter.h"
#include "platform/Text.h"

class MyDocument;
class ZoKemProfile;
class ZoKemParam;

// What the document needs of the panes of its window. The window system's front end implements
// these over its widgets; the tests implement them with fakes. The document does not own any of
// them: they belong to the window and must outlive the document's use of them.

// A text field of a pane, or a cell of a macro table, as far as the document reads its text and
// paints its background. Fields are handed out by shared pointer, so that a validation error that
// keeps a list of fields to paint never refers to a destroyed one (an adapter whose widget is
// gone simply ignores the paint).
class TextFieldInterface {
public:
    virtual ~TextFieldInterface() = default;
    virtual platform::Text stringValue() const = 0;
    virtual EditorColor backgroundColor() const = 0;
    virtual void setBackgroundColor(const EditorColor& color) = 0;
};
using TextFieldRef = std::shared_ptr<TextFieldInterface>;

// The document's window: it presents alerts and sheets, and ends the editing of a field.
class WindowInterface : public platform::AlertPresenter {
public:
    // Takes the keyboard focus from the field being typed into, which ends its editing (its text
    // reaches the model). True when the editing ended; false when the field refuses to give up
    // the focus, or a question about its text (or any other sheet of the window) is still open.
    virtual bool endEditing() = 0;
};

// The application delegate, which keeps track of the current document.
class AppDelegateInterface {
public:
    virtual ~AppDelegateInterface() = default;
    virtual void setCurrentDocument(MyDocument* document) = 0;
};

// The header pane: the profile's names and the intensity settings.
class HeaderControllerInterface : public HeaderInterface {
public:
    virtual void setProfile(ZoKemProfile* profile) = 0;
    virtual void setMyDoc(MyDocument* document) = 0;
    // Clears every segment selection of the intensity controls (and the intensity modes).
    virtual void deselectSegments() = 0;
    // Shows the intensity settings of a profile of this editor's own as they are stored, when
    // its window is loaded: the controls of its intensity type and control, and its channel,
    // whether or not the flags and channel stored with them are what choosing them would give.
    // Changes nothing of the profile.
    virtual void showIntensitySettings() = 0;
    virtual TextFieldRef nameTextField() const = 0;
    virtual TextFieldRef shortNameTextField() const = 0;
    // The intensity parameter's DMX channel.
    virtual TextFieldRef dmxTextField() const = 0;
};

// A macro table of the side pane.
class MacroTableInterface {
public:
    virtual ~MacroTableInterface() = default;
    // The cell at the column and row, prepared for painting; null when there is no such cell.
    virtual TextFieldRef preparedCellAtColumn(int column, int row) = 0;
    // Turns the cells that a validation pass painted white again; each pass starts with it.
    virtual void resetPaintedCells() {}
};

// The side pane: shutter, macros and the DMX footprint.
class SideControllerInterface {
public:
    virtual ~SideControllerInterface() = default;
    virtual void setProfile(ZoKemProfile* profile) = 0;
    virtual void setMyDoc(MyDocument* document) = 0;
    // The shutter parameter's channel, absent when there is no shutter parameter.
    virtual void setShutterDMXValue(const platform::Text& channel) = 0;
    // True when the user entered the channel footprint by hand.
    virtual bool autoDmxOverride() const = 0;
    // Sets whether the footprint is entered by hand; cleared, the footprint follows the channels
    // again.
    virtual void setAutoDmxOverride(bool flag) = 0;
    virtual void layoutSideView() = 0;

    virtual TextFieldRef shutterDMXField() const = 0;
    virtual TextFieldRef shutterOpenValueField() const = 0;
    virtual TextFieldRef shutterClosedValueField() const = 0;
    virtual TextFieldRef dmxFootPrintTextField() const = 0;
    virtual MacroTableInterface* douseTable() const = 0;
    virtual MacroTableInterface* startTable() const = 0;
    virtual MacroTableInterface* resetTable() const = 0;
};

// A row of the parameter pane, with the fields that validation paints.
class ParamItemInterface : public ParamRowInterface {
public:
    virtual TextFieldRef dmxTextField() const = 0;
    virtual TextFieldRef homeTextField() const = 0;
    virtual TextFieldRef topShortcutValueTextField() const = 0;
    virtual TextFieldRef bottomShortcutValueTextField() const = 0;
    virtual TextFieldRef labelTextField() const = 0;
};

// The parameter pane: the rows of the mapping's parameters.
class ParamControllerInterface {
public:
    virtual ~ParamControllerInterface() = default;
    virtual void setProfile(ZoKemProfile* profile) = 0;
    virtual void setMyDoc(MyDocument* document) = 0;
    // The parameters that the pane's array controller arranges (the mapping's, sorted by channel).
    virtual std::vector<std::shared_ptr<ZoKemParam>> arrangedParams() const = 0;
    // The rows of the collection view, in order, one per content object.
    virtual std::vector<ParamItemInterface*> paramItems() const = 0;
    // A new parameter on the channel (none: no channel) with its encoder and a top and a bottom
    // shortcut, added undoably; null when the pane has no profile.
    virtual std::shared_ptr<ZoKemParam> addParamWithDMXChannel(const platform::Text& channel) = 0;
};

// The outlets that the window's interface connects to the document.
struct MyDocumentOutlets {
    WindowInterface* window = nullptr;
    HeaderControllerInterface* headerController = nullptr;
    SideControllerInterface* sideController = nullptr;
    ParamControllerInterface* paramController = nullptr;
    AppDelegateInterface* appDelegate = nullptr;
};
