/*
 * Drives the parameter list of a test window. It checks that rows are ordered by the integer value
 * of their channels and that an add goes after the highest occupied channel. It also checks that
 * removing the selected rows is one undoable step and that row menus and released names keep in
 * step with the mapping. ListWindow adds parameters straight to the profile and then loads the
 * panes with an empty undo history, so each test's steps start from an unedited document.
 * ReleasedNames listens for one document's selection-change notification and keeps, in order, the
 * old names it carries.
 */
#include <gtest/gtest.h>

#include <any>

#include "PaneTestWindow.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemEncoderDefault.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemRepresentation.h"
#include "model/ZoKemShortcut.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"

using platform::Text;

namespace {

struct ListWindow : PaneTestWindow {
    // Passes the same name as both the name and the label.
    std::shared_ptr<ZoKemParam> add(const char* channel, const char* bits = "8", const char* name = nullptr) {
        return addEditorParam(*doc.profile(), channel, bits, name, name);
    }
    void show() {
        // Setup done through add is erased from the undo history before the panes load.
        undoManager().removeAllActions();
        load();
    }
    std::vector<std::string> rowChannels() {
        std::vector<std::string> out;
        // Reads each row's channel in row order, which is the order the list shows, not the
        // mapping's order.
        for (const auto& item : params().items()) out.push_back(item->representedObject()->dmx_channel().orNull());
        return out;
    }
};

// Records the released names that kemParamSelectionChangeNotification carries for a document.
struct ReleasedNames {
    explicit ReleasedNames(const void* doc) {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            kemParamSelectionChangeNotification, doc, [this](const platform::Notification& n) {
                const auto it = n.userInfo.find(kemOldParamNameKey);
                // A notification without an old name is recorded as "-", so it still shows in the
                // list.
                names.push_back(it == n.userInfo.end() ? std::string("-") : std::any_cast<std::string>(it->second));
            });
    }
    // The observer's callback captures this, so it is removed before the recorder goes away.
    ~ReleasedNames() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
    std::vector<std::string> names;
    platform::NotificationCenter::Token token;
};

} // namespace

TEST(ParamController, RowsAreArrangedByTheIntegerValueOfTheirChannels) {
    ListWindow w;
    w.add("10");
    w.add("9");
    w.add("");
    w.add("02");
    w.show();
    // As strings "10" would come before "9"; by integer value the empty channel comes first and
    // "02" counts as 2.
    EXPECT_EQ(w.rowChannels(), (std::vector<std::string>{"", "02", "9", "10"}));
    // A channel typed into a row moves the row.
    w.type(w.row(0).dmxField(), "11");
    EXPECT_EQ(w.rowChannels(), (std::vector<std::string>{"02", "9", "10", "11"}));
    EXPECT_EQ(w.doc.paramController()->paramItems().size(), 4u);
    // The third parameter added had the empty channel; typed as 11, it is now the last of four
    // rows, row 3.
    EXPECT_EQ(w.doc.getCollectionViewItemRepresentingParam(*w.mapping().params()[2]), &w.row(3));
}

TEST(ParamController, AddGoesAfterTheHighestChannelWithEncoderAndShortcutsAndUndoes) {
    ListWindow w;
    w.add("1");
    w.add("2");
    w.add("3");
    w.add("4", "16");
    w.show();
    w.act([&] { w.params().addParam(); });
    ASSERT_EQ(w.mapping().countOfParams(), 5u);
    const auto added = w.mapping().params().back();
    // The 16-bit parameter on channel 4 takes channels 4 and 5, so the new one lands on 6 and the
    // footprint grows from 5 to 6.
    EXPECT_EQ(added->dmx_channel(), "6");
    EXPECT_EQ(added->bits(), "8");
    EXPECT_EQ(added->home_value(), "0");
    ASSERT_NE(added->encoder(), nullptr);
    EXPECT_EQ(added->sensitivity(), "1");
    ASSERT_EQ(added->linear_range()->countOfShortcuts(), 2u);
    EXPECT_EQ(added->encoder()->objectInDefaultsAtIndex(0)->button(), "top");
    EXPECT_EQ(added->encoder()->objectInDefaultsAtIndex(1)->button(), "bottom");
    EXPECT_EQ(w.params().items().back()->representedObject(), added);
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "6");
    EXPECT_EQ(w.undoTitle(), "Undo Add Param");
    EXPECT_EQ(w.doc.changeCount(), 1);

    // Undo removes both the parameter and its row and gives back the footprint of 5; redo brings
    // back the same object.
    w.undo();
    EXPECT_EQ(w.mapping().countOfParams(), 4u);
    EXPECT_EQ(w.params().items().size(), 4u);
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "5");
    EXPECT_FALSE(w.doc.isDocumentEdited());
    w.redo();
    EXPECT_EQ(w.params().items().size(), 5u);
    EXPECT_EQ(w.mapping().params().back(), added);
    EXPECT_TRUE(w.doc.isDocumentEdited());
}

// The list asks the pane which row to bring into sight after an add: the row of the newest
// parameter, wherever the channel order puts it.
TEST(ParamController, TheNewestParametersRowIsTheOneToShow) {
    ListWindow w;
    EXPECT_FALSE(w.params().indexOfNewestParamRow()) << "no profile yet";
    w.show();
    EXPECT_FALSE(w.params().indexOfNewestParamRow()) << "no parameter";
    w.add("1");
    w.add("5");
    // Parameters added straight to the model need a sync before the list has their rows.
    w.act([&] { w.params().syncFromModel(); });
    w.act([&] { w.params().addParam(); });
    // The new parameter lands on channel 6, after 1 and 5, so its row is the third.
    EXPECT_EQ(w.params().indexOfNewestParamRow(), 2u);
    w.act([&] { w.params().addParamWithDMXChannel(Text("3")); });
    ASSERT_EQ(w.rowChannels(), (std::vector<std::string>{"1", "3", "5", "6"}));
    // Channel 3 sorts between 1 and 5, so the newest row is now row 1 although it was added last.
    EXPECT_EQ(w.params().indexOfNewestParamRow(), 1u);
    EXPECT_EQ(w.params().indexOfItem(&w.row(1)), 1u);
    EXPECT_EQ(w.params().indexOfItem(nullptr), 4u) << "no row: the number of rows";
}

TEST(ParamController, AddWhileTheFootprintIsEnteredByHandKeepsIt) {
    ListWindow w;
    w.add("1");
    w.show();
    w.act([&] { w.side().dmxOverrideCheckBox().userToggled(true); });
    w.type(w.side().footprintTextField(), "24");
    w.act([&] { w.params().addParam(); });
    EXPECT_EQ(w.mapping().params().back()->dmx_channel(), "2");
    // With the footprint entered by hand, the add does not recompute it from the channels in use.
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "24");
}

TEST(ParamController, RemovingTwoIsOneStepThatReleasesAndRestoresTheirNames) {
    ListWindow w;
    auto pan = w.add("1", "8", "Pan");
    auto tilt = w.add("2", "8", "Tilt");
    w.add("3", "8", "Zoom");
    w.show();
    ReleasedNames released(&w.doc);
    w.params().userClickedRow(0, false);
    // The second click extends the selection, so rows 0 and 1 are both removed.
    w.params().userClickedRow(1, true);
    w.act([&] { w.params().removeParam(); });
    EXPECT_EQ(w.mapping().countOfParams(), 1u);
    EXPECT_EQ(w.params().items().size(), 1u);
    EXPECT_EQ(w.undoTitle(), "Undo Remove Params");
    // Each removed name is announced once, Pan then Tilt.
    EXPECT_EQ(released.names, (std::vector<std::string>{"Pan", "Tilt"}));
    EXPECT_EQ(w.doc.assignedParams(), (std::set<std::string>{"Zoom"}));
    // The Zoom row's menu.
    const auto enabled = [&](const char* title) {
        const auto& popUp = w.params().items().back()->paramPopUp();
        return popUp.isItemEnabled(popUp.indexOfItemWithTitle(title));
    };
    EXPECT_TRUE(enabled("Pan"));
    EXPECT_EQ(w.mapping().number_of_dmx_channels(), "3");

    w.undo();
    ASSERT_EQ(w.params().items().size(), 3u);
    EXPECT_EQ(w.doc.assignedParams(), (std::set<std::string>{"Pan", "Tilt", "Zoom"}));
    // Undo assigns both names again, so the remaining row's menu disables them.
    EXPECT_FALSE(enabled("Pan"));
    EXPECT_FALSE(enabled("Tilt"));
    EXPECT_EQ(w.row(0).representedObject(), pan);
    EXPECT_EQ(w.row(1).representedObject(), tilt);
    EXPECT_EQ(w.redoTitle(), "Redo Remove Params");
    w.redo();
    EXPECT_EQ(w.mapping().countOfParams(), 1u);
}

// Undoing a removal puts each parameter back where it was in the mapping's list (the order of the
// file), not at its end.
TEST(ParamController, UndoingARemovalPutsEachParameterBackWhereItWas) {
    ListWindow w;
    const auto a = w.add("1"), b = w.add("2"), c = w.add("3"), d = w.add("4");
    w.show();
    const std::string shown = w.doc.profile()->toXML(0);
    w.params().userClickedRow(0, false);
    w.params().userClickedRow(2, true);
    w.act([&] { w.params().removeParam(); });
    // Rows 0 and 2 hold a and c, leaving b and d.
    ASSERT_EQ(w.mapping().params(), (std::vector<std::shared_ptr<ZoKemParam>>{b, d}));
    w.undo();
    EXPECT_EQ(w.mapping().params(), (std::vector<std::shared_ptr<ZoKemParam>>{a, b, c, d}));
    // Besides the order, the whole profile serialises exactly as it did before the removal.
    EXPECT_EQ(w.doc.profile()->toXML(0), shown);
    EXPECT_FALSE(w.doc.isDocumentEdited());
    w.redo();
    EXPECT_EQ(w.mapping().params(), (std::vector<std::shared_ptr<ZoKemParam>>{b, d}));
}

TEST(ParamController, RemovingNothingSelectedDoesNothing) {
    ListWindow w;
    w.add("1", "8", "Pan");
    w.show();
    w.act([&] { w.params().removeParam(); });
    EXPECT_EQ(w.mapping().countOfParams(), 1u);
    // With no selection no step is recorded, so there is nothing to undo.
    EXPECT_FALSE(w.undoManager().canUndo());
}

TEST(ParamController, AWindowThatWillNotEndEditingIsLogged) {
    struct StubbornWindow : FakeWindow {
        bool endEditing() override { return false; }
    } stubborn;
    MyDocument doc;
    DocumentPanes panes;
    // Outside PaneTestWindow, the panes get the refusing window and a null second outlet.
    doc.windowControllerDidLoadNib(panes.outlets(&stubborn, nullptr));
    platform::ScopedLogCapture log;
    panes.params().addParam();
    // The refusal is logged exactly once.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Unable to end editing"});
    EXPECT_EQ(doc.profile()->mappings()->countOfParams(), 1u) << "the parameter is added all the same";
}

TEST(ParamController, AParameterAddedByTheSaveCompletionGetsItsRow) {
    ListWindow w;
    w.add("1", "8", "Pan");
    w.show();
    w.doc.preSaveProfileCompletion();  // adds the missing Tilt
    // The completion changes the model directly, so the panes are synced before the rows are
    // counted; the new row comes first in channel order.
    w.panes.syncFromModel();
    ASSERT_EQ(w.params().items().size(), 2u);
    EXPECT_EQ(w.row(0).representedObject()->param_name(), "Tilt");
    EXPECT_EQ(w.row(0).paramPopUp().titleOfSelectedItem(), "Tilt");
}
