// Undo and redo in the window, with the keys and clicks a person uses: undoing every step gives
// back the profile as it was, redoing them gives back the profile the steps made, and the window
// is marked as edited exactly while the profile differs from its file.

#include "AppTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "app/PaneAdapters.h"
#include "model/ZoKemEncoder.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemShortcut.h"

namespace {

// A copy of the sample spot (intensity on 1 as Preheat with its own channel; Pan 16 bit on 2,
// Tilt 16 bit on 4, Color_1 on 6, Gobo_1 on 7, the shutter parameter on 8; 8 channels), opened
// in its window.
class UndoAndRedo : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        path = dir.filePath("StudioSpot.ZoCtrl");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(TINDRA_SOURCE_DIR "/resources/samples/StudioSpot.ZoCtrl", path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        doc = controller->openDocumentWithContentsOfFile(path);
        ASSERT_TRUE(doc);
        window = doc->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        opened = xml();
    }
    void TearDown() override {
        doc.reset();
        AppTest::TearDown();
    }

    ZoKemMapping& mapping() { return *doc->document().profile()->mappings(); }
    std::string xml() { return doc->document().profile()->toXML(0); }
    QByteArray onDisk() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool marked() { return window->isWindowModified(); }
    // The parameters named so.
    std::vector<std::shared_ptr<ZoKemParam>> named(const char* name) {
        std::vector<std::shared_ptr<ZoKemParam>> out;
        for (const auto& p : mapping().params())
            if (p->param_name() == name) out.push_back(p);
        return out;
    }
    QWidget* header() { return childNamed(window, "headerView"); }
    QWidget* rowOn(const char* channel) {
        QWidget* row = paramRowOnChannel(window, channel);
        EXPECT_NE(row, nullptr) << "row on " << channel;
        return row;
    }
    template <class T = QWidget>
    T* in(QWidget* parent, const char* name) {
        T* w = parent ? childNamed<T>(parent, name) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    void click(QWidget* w) {
        if (!w) return;
        QTest::mouseClick(w, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    void clickSegment(QWidget* control, int segment) {
        if (control) click(static_cast<SegmentedControl*>(control)->segmentButton(segment));
    }
    void selectRow(QWidget* row) {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
    }
    void choose(QComboBox* popUp, const QString& title) { choosePopUpEntry(popUp, title); }
    // Types into the field and leaves it with Tab.
    void typeTab(QLineEdit* field, const QString& text) {
        if (!field) return;
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QWidget* focused = window->focusWidget();
        QTest::keyClick(focused && focused->window() == window ? focused : window, k, modifiers);
        QCoreApplication::processEvents();
    }
    void ctrlZ() { key(Qt::Key_Z, Qt::ControlModifier); }
    void ctrlShiftZ() { key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
    void ctrlS() { key(Qt::Key_S, Qt::ControlModifier); }
    // The sheet on the window, when one waits for its answer.
    QMessageBox* sheet() {
        auto* box = childNamed<QMessageBox>(window, "alert");
        return box && box->isVisible() ? box : nullptr;
    }
    void answer(const char* button) {
        QMessageBox* box = sheet();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(childNamed<QAbstractButton>(box, button), Qt::LeftButton);
        QCoreApplication::processEvents();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<TindraDocument> doc;
    DocumentWindow* window = nullptr;
    std::string opened;
};

} // namespace

// The completion of a save (the Tilt or Pan that goes with the other) is a step of its own after
// the user's: the first Ctrl+Z takes back exactly what it added, and the window is marked; the
// next one takes back the user's edit. No parameter is ever held twice, and the file written next
// holds one.
TEST_F(UndoAndRedo, TheCompletionOfASaveIsTheFirstStepThatCtrlZTakesBack) {
    const struct {
        const char* what;
        const char* channel;  // the row of the parameter that the user takes away
        const char* completed;
        std::function<void(QWidget* row)> edit;
    } routes[] = {
        {"Tilt removed with \"−\"", "4", "Tilt",
         [this](QWidget* row) {
             selectRow(row);
             click(in(window, "removeParam"));
         }},
        {"Pan removed with \"−\"", "2", "Pan",
         [this](QWidget* row) {
             selectRow(row);
             click(in(window, "removeParam"));
         }},
        {"Tilt renamed \"Prism Index\"", "4", "Tilt",
         [this](QWidget* row) { choose(in<QComboBox>(row, "paramPopUp"), "Prism Index"); }},
        {"Tilt removed, a name typed and undone (a redo step before the save)", "4", "Tilt",
         [this](QWidget* row) {
             selectRow(row);
             click(in(window, "removeParam"));
             typeTab(in<QLineEdit>(header(), "shortNameTextField"), "SSp");
             ctrlZ();
         }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        TearDown();
        SetUp();
        route.edit(rowOn(route.channel));
        ASSERT_TRUE(named(route.completed).empty());
        const std::string edited = xml();

        ctrlS();
        ASSERT_EQ(sheet(), nullptr) << "the save went through";
        EXPECT_FALSE(marked());
        ASSERT_EQ(named(route.completed).size(), 1u) << "the completion added it";
        EXPECT_EQ(named(route.completed).front()->dmx_channel(), "0");
        EXPECT_NE(paramRowOnChannel(window, "0"), nullptr) << "with its row";
        const std::string saved = xml();

        ctrlZ();
        EXPECT_EQ(xml(), edited) << "the completion taken back, and nothing else";
        EXPECT_EQ(paramRowOnChannel(window, "0"), nullptr) << "no blank row is left";
        EXPECT_TRUE(marked());
        ctrlZ();
        EXPECT_EQ(xml(), opened);
        EXPECT_EQ(named(route.completed).size(), 1u);
        EXPECT_TRUE(marked()) << "the file holds the completion";
        ctrlShiftZ();
        ctrlShiftZ();
        EXPECT_EQ(xml(), saved);
        EXPECT_FALSE(marked());
        ctrlZ();
        ctrlZ();
        ctrlS();
        EXPECT_EQ(onDisk().count(QByteArray("param_name=\"") + route.completed + "\""), 1);
        EXPECT_FALSE(marked());
    }
}

// A save of a profile that the window shows unmarked leaves it unmarked: the step that the save's
// completion records on the way is behind the save point once the file is written.
TEST_F(UndoAndRedo, ASaveOfAnUnmarkedWindowLeavesItUnmarked) {
    const struct {
        const char* what;
        std::function<void()> before;
    } routes[] = {
        {"nothing edited", [] {}},
        {"a name typed and undone", [this] {
             typeTab(in<QLineEdit>(header(), "shortNameTextField"), "SSp");
             ctrlZ();
         }},
        {"saved once already", [this] { ctrlS(); }},
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.what);
        TearDown();
        SetUp();
        route.before();
        ASSERT_FALSE(marked());
        ctrlS();
        ASSERT_EQ(sheet(), nullptr) << "the save went through";
        EXPECT_FALSE(doc->isDocumentEdited());
        EXPECT_FALSE(marked()) << "the window shows what the document says";
        EXPECT_EQ(onDisk().toStdString(), xml());
    }
}

// The completion's parameter is a name in use: no other row's menu offers it.
TEST_F(UndoAndRedo, TheCompletionsParameterIsANameInUse) {
    selectRow(rowOn("2"));
    click(in(window, "removeParam"));
    ctrlS();
    ASSERT_EQ(named("Pan").size(), 1u);
    auto* popUp = in<QComboBox>(rowOn("6"), "paramPopUp");
    popUp->showPopup();
    popUp->hidePopup();
    const auto* items = qobject_cast<QStandardItemModel*>(popUp->model());
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->item(popUp->findText("Pan"))->isEnabled());
    emit popUp->activated(popUp->findText("Pan"));
    QCoreApplication::processEvents();
    EXPECT_EQ(named("Pan").size(), 1u);
    EXPECT_EQ(named("Color_1").size(), 1u);
}

// An intensity setting undone puts the intensity channel back as it was, even once another
// parameter has taken that channel, and the window is unmarked only with the profile as opened.
TEST_F(UndoAndRedo, UndoPutsTheIntensityChannelBack) {
    const struct {
        const char* click;
        const char* control;
        int segment;
    } clicks[] = {
        {"LED", "intensityTypeControl", 2},
        {"Separate", "intensityAllControl", 1},
        {"None", "intensityTypeControl", 4},
        {"Channel, already selected", "intensityAllControl", 0},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.click);
        TearDown();
        SetUp();
        typeTab(in<QLineEdit>(rowOn("2"), "dmxTextField"), "1");
        ASSERT_EQ(named("Pan").front()->dmx_channel(), "1");
        clickSegment(in(header(), c.control), c.segment);
        const std::string clicked = xml();
        ctrlZ();
        ctrlZ();
        EXPECT_EQ(mapping().intensityParam()->dmx_channel(), "1");
        EXPECT_EQ(named("Pan").front()->dmx_channel(), "2");
        EXPECT_EQ(xml(), opened);
        EXPECT_FALSE(marked());
        ctrlShiftZ();
        ctrlShiftZ();
        EXPECT_EQ(xml(), clicked);
        EXPECT_TRUE(marked());
    }
}

// Redo gives exactly the profile that the steps made: after "None", another type keeps separate
// intensity when it is redone.
TEST_F(UndoAndRedo, RedoAfterNoneGivesTheSameIntensity) {
    for (const auto& [type, segment] : {std::pair{"Preheat", 1}, {"Standard", 0}, {"Mechanical", 3}}) {
        SCOPED_TRACE(type);
        TearDown();
        SetUp();
        auto* types = in(header(), "intensityTypeControl");
        clickSegment(types, 4);
        clickSegment(types, segment);
        const std::string clicked = xml();
        EXPECT_NE(clicked.find("<separate_intensity/>"), std::string::npos);
        ctrlZ();
        ctrlZ();
        EXPECT_EQ(xml(), opened);
        EXPECT_FALSE(marked());
        ctrlShiftZ();
        ctrlShiftZ();
        EXPECT_EQ(xml(), clicked);
        EXPECT_EQ(static_cast<SegmentedControl*>(in(header(), "intensityAllControl"))->selectedSegment(), -1)
            << "no control chosen, as the first time";
    }
}

// Undoing a bit-depth change gives the encoder back its flags.
TEST_F(UndoAndRedo, UndoOfABitChangeKeepsTheEncodersFlags) {
    for (const char* button : {"defaultButton", "alternateButton"}) {  // Increment, Ignore
        SCOPED_TRACE(button);
        TearDown();
        SetUp();
        QWidget* color = rowOn("6");
        choose(in<QComboBox>(color, "paramPopUp"), "None");
        clickSegment(in(color, "bitsSelector"), 1);
        ASSERT_NE(sheet(), nullptr);
        EXPECT_EQ(sheet()->text(), "DMX Channel Conflict With 16 Bit Value");
        answer(button);
        ctrlZ();
        ctrlZ();
        ctrlZ();
        EXPECT_EQ(xml(), opened);
        EXPECT_TRUE(named("Color_1").front()->encoder()->invert_sensitivity());
        EXPECT_FALSE(marked());
    }
}

// "Cancel" on the shutter question leaves the typed channel as the user's typing: Ctrl+Z asks
// about it again and waits for the answer, which acts on the channel asked about; the undo of
// the answer puts back the shutter as the answer found it, and never brings back what an
// earlier undo took away.
TEST_F(UndoAndRedo, CtrlZAfterCancelOnTheShutterQuestion) {
    auto* open = in<QLineEdit>(window, "shutterOpenValueField");
    auto* channel = in<QLineEdit>(window, "shutterDMXField");
    const auto shutterOn = [&] {
        const auto p = mapping().shutterParam();
        return p ? p->dmx_channel().str() : std::string("none");
    };
    typeTab(open, "123");
    typeTab(channel, "9");
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->text(), "DMX Channel Non-Existant");
    answer("alternateButton");  // Cancel
    channel->setFocus();
    ctrlZ();
    ASSERT_NE(sheet(), nullptr) << "asked again";
    EXPECT_EQ(mapping().shutterOpenShortcut()->select(), "123") << "nothing undone while the question waits";
    answer("defaultButton");  // Create
    ASSERT_EQ(shutterOn(), "9");
    std::set<std::string> channels;
    for (const auto& p : mapping().params()) EXPECT_TRUE(channels.insert(p->dmx_channel().str()).second) << p->dmx_channel().str();
    ctrlZ();
    EXPECT_EQ(shutterOn(), "8");
    EXPECT_EQ(mapping().countOfParams(), 5u);
    EXPECT_EQ(mapping().shutterOpenShortcut()->select(), "123");
    EXPECT_TRUE(marked());
    ctrlZ();
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(marked());
    ctrlZ();
    EXPECT_EQ(xml(), opened) << "nothing more to undo";

    // The shutter moved first, then a channel no parameter uses, cancelled, and "Ignore".
    TearDown();
    SetUp();
    channel = in<QLineEdit>(window, "shutterDMXField");
    typeTab(channel, "6");
    ASSERT_EQ(shutterOn(), "6");
    typeTab(channel, "5");
    answer("alternateButton");  // Cancel
    channel->setFocus();
    ctrlZ();
    ASSERT_NE(sheet(), nullptr) << "asked again";
    answer("otherButton");  // Ignore
    EXPECT_EQ(shutterOn(), "none");
    ctrlZ();
    EXPECT_EQ(shutterOn(), "6");
    ctrlZ();
    EXPECT_EQ(shutterOn(), "8");
    EXPECT_EQ(named("Color_1").front()->linear_range()->countOfShortcuts(), 2u) << "no shutter shortcut left there";
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(marked());
}

// The channel count that "+" changed goes back with its undo, even once the count is set by hand.
TEST_F(UndoAndRedo, SetByHandAndUndo) {
    click(in(window, "addParam"));
    ASSERT_EQ(mapping().number_of_dmx_channels(), "9");
    click(in<QCheckBox>(window, "dmxFootPrintOverride"));
    ASSERT_TRUE(in<QCheckBox>(window, "dmxFootPrintOverride")->isChecked());
    ctrlZ();
    EXPECT_EQ(mapping().number_of_dmx_channels(), "8");
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(marked());
}

// A step undone puts back the channel count it found, whether the count is set by hand now or
// not: here the box is cleared after a move made while it was ticked, with the count already
// matching the channels (so the clearing is no step), and the undo of the move keeps the count.
TEST_F(UndoAndRedo, UndoKeepsTheCountAStepFoundOnceTheBoxIsCleared) {
    auto* box = in<QCheckBox>(window, "dmxFootPrintOverride");
    click(box);
    typeTab(in<QLineEdit>(window, "dmxFootPrintTextField"), "9");
    ASSERT_EQ(mapping().number_of_dmx_channels(), "9");
    typeTab(in<QLineEdit>(rowOn("7"), "dmxTextField"), "9");  // Gobo_1
    const std::string moved = xml();
    click(box);
    ASSERT_FALSE(box->isChecked());
    ASSERT_EQ(xml(), moved) << "the count already follows the channels";
    ctrlZ();
    EXPECT_EQ(named("Gobo_1").front()->dmx_channel(), "7");
    EXPECT_EQ(mapping().number_of_dmx_channels().str(), "9") << "the count the move found";
    ctrlShiftZ();
    EXPECT_EQ(xml(), moved);
    ctrlZ();
    ctrlZ();
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(marked());
}

// A click on the segment already selected changes nothing: no step, no mark.
TEST_F(UndoAndRedo, AClickOnTheSelectedSegmentIsNoEdit) {
    clickSegment(in(header(), "intensityTypeControl"), 1);  // Preheat
    clickSegment(in(header(), "intensityAllControl"), 0);   // Channel
    clickSegment(in(rowOn("2"), "bitsSelector"), 1);        // Pan's 16 bit
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(marked());
    EXPECT_FALSE(doc->document().undoManager()->canUndo());
}

// A new profile's intensity has no channel, which is written as channel 0: typing 0 into its
// field, or choosing the intensity type already chosen, changes nothing that is written and is no
// step.
TEST_F(UndoAndRedo, ChannelZeroIsTheNewIntensitysOwnChannel) {
    TearDown();
    AppTest::SetUp();
    doc = controller->newDocument();
    ASSERT_TRUE(doc);
    window = doc->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    opened = xml();
    platform::UndoManager* undo = doc->document().undoManager();
    auto* field = in<QLineEdit>(header(), "dmxTextField");
    if (!field) return;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "0");
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(undo->canUndo()) << undo->undoActionName();
    clickSegment(in(header(), "intensityTypeControl"), 0);
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(undo->canUndo()) << undo->undoActionName();
    EXPECT_FALSE(marked());
}

// Choosing "None" for an entry that is a reference already changes nothing and is no step. A
// reference is written with its label and channel alone, and a name chosen later gets that name's
// shortcut values and sensitivity: the row takes no input for those while the entry is one, and
// takes it again once a name is chosen, by hand or by undo.
TEST_F(UndoAndRedo, AReferenceRowTakesNoEditThatNothingKeeps) {
    QWidget* row = rowOn("7");
    const std::vector<const char*> unkept = {"topShortcutValueTextField", "bottomShortcutValueTextField",
                                             "sensitivitySlider", "sensitivityStepper"};
    const auto enabled = [&](bool expected) {
        for (const char* name : unkept) {
            if (QWidget* w = in(row, name)) {
                EXPECT_EQ(w->isEnabled(), expected) << name;
            }
        }
        for (const char* kept : {"labelTextField", "dmxTextField", "homeTextField", "bitsSelector"})
            EXPECT_TRUE(in(row, kept)->isEnabled()) << kept;
    };
    enabled(true);
    choose(in<QComboBox>(row, "paramPopUp"), "None");
    ASSERT_EQ(named("None").size(), 1u);
    enabled(false);

    const std::string before = xml();
    platform::UndoManager* undo = doc->document().undoManager();
    const std::size_t steps = undo->undoCount();
    choose(in<QComboBox>(row, "paramPopUp"), "None");
    EXPECT_EQ(xml(), before);
    EXPECT_EQ(undo->undoCount(), steps) << undo->undoActionName();

    ctrlZ();
    EXPECT_EQ(xml(), opened);
    enabled(true);
    ctrlShiftZ();
    enabled(false);
    choose(in<QComboBox>(row, "paramPopUp"), "Prism");
    enabled(true);
}

// A shortcut value field that is emptied stands for 0, which is what the file holds for an empty
// value: emptying a field that holds 0 is no step and leaves no mark, and emptying one that holds
// another value is a step to 0 that the field shows and Ctrl+Z takes back.
TEST_F(UndoAndRedo, AnEmptiedShortcutValueIsTheZeroTheFileHolds) {
    QWidget* row = rowOn("7");
    auto* topField = in<QLineEdit>(row, "topShortcutValueTextField");
    auto* bottomField = in<QLineEdit>(row, "bottomShortcutValueTextField");
    if (!topField || !bottomField) return;
    platform::UndoManager* undo = doc->document().undoManager();

    typeTab(bottomField, "");
    EXPECT_EQ(bottomField->text(), "0");
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(undo->canUndo()) << undo->undoActionName();
    EXPECT_FALSE(marked());

    typeTab(topField, "");
    EXPECT_EQ(topField->text(), "0");
    const std::shared_ptr<ZoKemParam> gobo = named("Gobo_1").front();
    EXPECT_EQ(gobo->linear_range()->topShortcut()->select(), "0");
    EXPECT_TRUE(marked());
    ctrlZ();
    EXPECT_EQ(topField->text(), "255");
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(marked());
}

// A reference entry's bit-depth selector never shows a depth that the entry does not hold: after
// Ctrl+Z of a depth given to it, it shows the depth given back, and a click on that is no step.
TEST_F(UndoAndRedo, AReferencesSelectorShowsTheDepthItHolds) {
    QWidget* row = rowOn("2");
    choose(in<QComboBox>(row, "paramPopUp"), "None");
    auto* selector = static_cast<SegmentedControl*>(in(row, "bitsSelector"));
    if (!selector) return;
    EXPECT_EQ(selector->selectedSegment(), -1);
    clickSegment(selector, 0);
    EXPECT_EQ(selector->selectedSegment(), 0);
    const std::shared_ptr<ZoKemParam> reference = named("None").front();
    EXPECT_EQ(reference->bits(), "8");

    ctrlZ();
    EXPECT_EQ(reference->bits(), "16");
    EXPECT_EQ(selector->selectedSegment(), 1);
    platform::UndoManager* undo = doc->document().undoManager();
    const std::size_t steps = undo->undoCount();
    clickSegment(selector, 1);
    EXPECT_EQ(undo->undoCount(), steps) << undo->undoActionName();
    EXPECT_TRUE(undo->canRedo());
    ctrlZ();
    EXPECT_EQ(xml(), opened);
    EXPECT_FALSE(marked());
}
