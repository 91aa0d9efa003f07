#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

#include "BinaryProfilePython.h"
#include "DocumentFilesSupport.h"
#include "EditorFakes.h"
#include "FixedClock.h"
#include "PaneTestWindow.h"
#include "SaveStageHook.h"
#include "Unprivileged.h"
#include "XmlCheck.h"
#include "bundle/BundleKeys.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "editor/MyDocument.h"
#include "editor/ResourceCatalog.h"
#include "model/ProfileMerge.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemStep.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemChronicle.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemOptions.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "platform/FileAttributes.h"
#include "platform/Number.h"
#include "platform/SystemLog.h"

using platform::ArchiveDictionary;
using platform::Text;

namespace {

// What an error says, validation messages included.
std::string describe(const std::shared_ptr<EditorError>& error) {
    if (!error) return "no error";
    std::string text = error->localizedDescription() + " " + error->localizedRecoverySuggestion();
    for (const std::string& m : error->userInfo().errorArray) text += " / " + m;
    return text;
}

class DocumentSave : public testing::Test {
protected:
    void writeBinary(const std::string& lines) {
        const auto r = oracle::runPython(dir_, std::string(oracle::kKeyedArchivePython) + oracle::kBinaryProfilePython + lines,
                                         {dir_.path().string()});
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // Saves as a bundle and reads the bundle's file dictionary back with our reader, without the
    // reserved keys.
    ArchiveDictionary savedBundleFiles(MyDocument& doc, const std::string& name = "out.ZoProf") {
        std::shared_ptr<EditorError> error;
        const bool saved = doc.saveToPath(dir_.file(name), kProfileBundleType, &error);
        EXPECT_TRUE(saved) << describe(error);
        const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(dir_.file(name));
        EXPECT_TRUE(files);
        ArchiveDictionary plain;
        if (files)
            for (const auto& [k, v] : *files)
                if (!bundle::isReservedKey(k)) plain.set(k, v);
        return plain;
    }
    // A profile that passes validation: a name, a short name and an intensity channel.
    static void nameIt(MyDocument& doc, const char* name) {
        doc.profile()->setName(Text(name));
        doc.profile()->setShort_name(Text("S1"));
        doc.profile()->mappings()->intensityParam()->setDmx_channel(Text("1"));
    }
    // The XML of Acme's "Spot" with what nameIt gives: it passes validation as it is.
    static std::string validSpotXml() {
        std::string xml = smallProfile("Acme", "Spot", "", false,
                                       "\t<mappings>\n\t\t<param param_name=\"Intensity\" dmx_channel=\"1\"/>\n\t</mappings>\n");
        xml.replace(xml.find(" name=\"Spot\""), 12, " name=\"Spot\" short_name=\"S1\"");
        return xml;
    }

    oracle::TempDir dir_;
    FixedClock clock_;
    platform::ScopedLogCapture log_;
};

// A window whose active field refuses to end editing.
class StubbornWindow : public FakeWindow {
public:
    bool endEditing() override { return false; }
};

} // namespace

// Opening and saving tell the document's listeners of its file, and a save of its edited state.
TEST_F(DocumentSave, ListenersHearOfTheFileAndTheSavedState) {
    using C = MyDocument::Change;
    std::vector<std::string> heard;
    MyDocument doc;
    const platform::Subscription listening = doc.addListener([&](C change) {
        heard.push_back(change == C::FileName ? "file " + std::filesystem::path(doc.filePath()).filename().string()
                        : change == C::EditedState ? (doc.isDocumentEdited() ? "edited" : "saved")
                                                   : "profile");
    });
    nameIt(doc, "Spot");
    doc.undoManager()->endEventGroup();
    std::shared_ptr<EditorError> error;
    ASSERT_TRUE(doc.saveToPath(dir_.file("a.ZoCtrl"), kRawProfileType, &error)) << describe(error);
    ASSERT_TRUE(doc.saveToPath(dir_.file("a.ZoCtrl"), kRawProfileType, &error)) << describe(error);
    EXPECT_EQ(heard, (std::vector<std::string>{"edited", "file a.ZoCtrl", "saved"})) << "the same file again: nothing";

    // A failed save writes nothing, but its completion stays in the profile (an edit record, the
    // date), which the saved file lacks: the document is edited, and the next save clears that.
    heard.clear();
    EXPECT_FALSE(doc.saveToPath(dir_.file("no/such/folder/b.ZoCtrl"), kRawProfileType, &error));
    EXPECT_EQ(heard, std::vector<std::string>{"edited"});
    EXPECT_EQ(std::filesystem::path(doc.filePath()).filename(), "a.ZoCtrl");
    heard.clear();
    ASSERT_TRUE(doc.saveToPath(dir_.file("a.ZoCtrl"), kRawProfileType, &error)) << describe(error);
    EXPECT_EQ(heard, std::vector<std::string>{"saved"});

    MyDocument opened;
    std::vector<C> heardOpening;
    const platform::Subscription listeningToOpening = opened.addListener([&](C change) { heardOpening.push_back(change); });
    FakeAlertPresenter alerts;
    ScriptedChooser chooser;
    ASSERT_TRUE(opened.readFromPath(dir_.file("a.ZoCtrl"), chooser, alerts, &error)) << describe(error);
    EXPECT_EQ(heardOpening, (std::vector<C>{C::ProfileReplaced, C::FileName}));
}

// Undo and redo back to the saved state make the document unedited again; a new edit made after
// undoing past the save throws away the redo steps that led back to the saved state, so the
// document stays edited until it is saved again, however the steps are undone and redone.
TEST_F(DocumentSave, ANewEditAfterUndoingPastTheSaveKeepsTheDocumentEdited) {
    const std::string path = dir_.file("AuraWash.ZoCtrl");
    oracle::writeFile(path, readText(samplePath("AuraWash.ZoCtrl")));
    PaneTestWindow w;
    FakeAlertPresenter alerts;
    alerts.modalAnswer = 0;  // "Edit"
    ScriptedChooser chooser;
    std::shared_ptr<EditorError> error;
    ASSERT_TRUE(w.doc.readFromPath(path, chooser, alerts, &error)) << describe(error);
    w.load();
    ASSERT_FALSE(w.doc.profile()->isBasicProfile());
    auto save = [&] {
        ASSERT_TRUE(w.doc.saveToPath(path, kRawProfileType, &error)) << describe(error);
        w.endEvent();  // the event loop closes the save's own group
    };

    w.type(w.header().nameField(), "Aura A");
    save();
    EXPECT_FALSE(w.doc.isDocumentEdited()) << "saved";
    w.undo();
    EXPECT_TRUE(w.doc.isDocumentEdited()) << "undone past the save";
    w.redo();
    EXPECT_FALSE(w.doc.isDocumentEdited()) << "redone back to the saved state";

    w.undo();  // the save's completion
    w.undo();  // the name
    w.type(w.header().shortNameField(), "AW");
    EXPECT_TRUE(w.doc.isDocumentEdited()) << "the saved name can no longer be reached";
    EXPECT_FALSE(w.undoManager().canRedo());
    w.undo();
    EXPECT_EQ(w.doc.profile()->name(), "Aura Wash 200") << "back before the save's edit, not at the saved state";
    EXPECT_TRUE(w.doc.isDocumentEdited());
    w.redo();
    EXPECT_TRUE(w.doc.isDocumentEdited());

    // The next save is the saved state again, and undo and redo around it work as before.
    save();
    EXPECT_FALSE(w.doc.isDocumentEdited());
    w.undo();
    EXPECT_TRUE(w.doc.isDocumentEdited());
    w.redo();
    EXPECT_FALSE(w.doc.isDocumentEdited());
    // An edit on top of the saved state, undone, is the saved state again.
    w.type(w.header().optionField(), "Wide");
    w.undo();
    EXPECT_FALSE(w.doc.isDocumentEdited());
}

// The completion before a save adds what the profile lacks (here the Tilt that goes with Pan).
// It is a step of its own after the user's, and the save point comes after it: right after the
// save the document is not edited; the first undo takes back exactly what the completion added
// and the document is edited; the next undo is the user's edit; redoing both is the file again.
// A save that does not go through keeps its completion as a step, which makes the document edited.
TEST_F(DocumentSave, TheCompletionOfASaveIsAStepOfItsOwn) {
    std::string xml = readText(samplePath("StudioSpot.ZoCtrl"));
    const std::size_t tiltAt = xml.find("\t\t<param param_name=\"Tilt\"");
    ASSERT_NE(tiltAt, std::string::npos);
    xml.erase(tiltAt, xml.find("</param>\n", tiltAt) + 9 - tiltAt);
    const std::string path = dir_.file("NoTilt.ZoCtrl");
    oracle::writeFile(path, xml);

    PaneTestWindow w;
    FakeAlertPresenter alerts;
    ScriptedChooser chooser;
    std::shared_ptr<EditorError> error;
    ASSERT_TRUE(w.doc.readFromPath(path, chooser, alerts, &error)) << describe(error);
    w.load();
    ASSERT_EQ(w.doc.profile()->mappings()->tiltParam(), nullptr);
    const std::string opened = w.doc.profile()->toXML(0);

    // The short name typed, and the save in the same event (its undo group still open).
    w.header().shortNameField().userTyped("SSp");
    w.header().shortNameField().userEndedEditing("SSp");
    const std::string typed = w.doc.profile()->toXML(0);
    ASSERT_TRUE(w.doc.saveToPath(path, kRawProfileType, &error)) << describe(error);
    EXPECT_FALSE(w.doc.isDocumentEdited()) << "right after the save";
    w.endEvent();
    EXPECT_FALSE(w.doc.isDocumentEdited()) << "after the save's event";
    const std::string saved = w.doc.profile()->toXML(0);
    EXPECT_EQ(readText(path), saved);
    ASSERT_NE(w.doc.profile()->mappings()->tiltParam(), nullptr);
    EXPECT_EQ(w.undoTitle(), std::string("Undo ") + MyDocument::kCompletionActionName);

    w.undo();
    EXPECT_EQ(w.doc.profile()->toXML(0), typed) << "the completion, and nothing else, taken back";
    EXPECT_TRUE(w.doc.isDocumentEdited());
    w.undo();
    EXPECT_EQ(w.doc.profile()->toXML(0), opened);
    EXPECT_TRUE(w.doc.isDocumentEdited());
    w.redo();
    w.redo();
    EXPECT_EQ(w.doc.profile()->toXML(0), saved);
    EXPECT_FALSE(w.doc.isDocumentEdited()) << "the profile is the file again";

    // A save that validation refuses keeps its completion as a step: the document is edited until
    // that step too is undone and the profile is the file again.
    std::shared_ptr<ZoKemParam> gobo;
    for (const auto& p : w.mapping().params())
        if (p->param_name() == "Gobo_1") gobo = p;
    ASSERT_TRUE(gobo);
    w.act([&] { gobo->setShort_label(Text("GoboWheel")); });
    EXPECT_FALSE(w.doc.saveToPath(path, kRawProfileType, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kSaveValidationErrorCode) << describe(error);
    EXPECT_EQ(w.undoTitle(), std::string("Undo ") + MyDocument::kCompletionActionName);
    w.undo();
    EXPECT_TRUE(w.doc.isDocumentEdited()) << "the label is not the file's";
    w.undo();
    EXPECT_EQ(gobo->short_label(), "Gobo");
    EXPECT_EQ(w.doc.profile()->toXML(0), saved);
    EXPECT_FALSE(w.doc.isDocumentEdited());
}

// The names that the validation of a save copies into macro steps go with the completion's step:
// its undo gives each step the name it had.
TEST_F(DocumentSave, TheUndoOfASaveGivesMacroStepsTheirNamesBack) {
    MyDocument doc;
    ZoKemProfile& profile = *doc.profile();
    const auto zoom = addEditorParam(profile, "2", "8", "Zoom", "Z");
    const auto step = addStep(profile, *profile.control_macros()->douseMacro(), "2");
    ASSERT_EQ(step->param_name(), "Zoom");
    zoom->setParam_name(Text("Iris"));
    doc.undoManager()->endEventGroup();
    const std::string before = profile.toXML(0);
    std::shared_ptr<EditorError> error;
    doc.dataOfType(kRawProfileType, &error);
    ASSERT_EQ(step->param_name(), "Iris") << "named after the parameter on its channel";
    doc.undoManager()->undo();
    EXPECT_EQ(step->param_name(), "Zoom");
    EXPECT_EQ(profile.toXML(0), before);
}

// Which saves must become Save As.
TEST_F(DocumentSave, TheSaveCommandBecomesSaveAsWhereTheFileMustNotBeReplaced) {
    const std::string basic = dir_.file("basic.ZoCtrl");
    oracle::writeFile(basic, smallProfile("Basic Profile", "Spot", "", true));
    ASSERT_TRUE(writeBundle(dir_.file("two.ZoProf"), {{"A.ZoCtrl", smallProfile("Basic Profile", "A", "", true)},
                                                     {"B.ZoCtrl", smallProfile("Basic Profile", "B", "", true)}}));
    ASSERT_TRUE(writeBundle(dir_.file("one.ZoProf"), {{"A.ZoCtrl", smallProfile("Basic Profile", "A", "", true)}}));
    writeBinary("write(sys.argv[1] + '/p.ZoPBin', blob([data(4, open(sys.argv[1] + '/basic.ZoCtrl', 'rb').read())]))\n");

    struct Case {
        std::string path;
        int openAs;
        MyDocument::SaveAction action;
    } cases[] = {
        {"", 0, MyDocument::SaveAction::SaveAs},  // a new document has no file
        {basic, 0, MyDocument::SaveAction::Save},
        {samplePath("AuraWash.ZoCtrl"), 0, MyDocument::SaveAction::Save},    // "Edit"
        {samplePath("AuraWash.ZoCtrl"), 1, MyDocument::SaveAction::SaveAs},  // "New Profile"
        {dir_.file("one.ZoProf"), 0, MyDocument::SaveAction::Save},
        {dir_.file("two.ZoProf"), 0, MyDocument::SaveAction::SaveAs},
        {dir_.file("p.ZoPBin"), 0, MyDocument::SaveAction::SaveAs},
        // A profile of this editor's own inside other elements: its own XML would hold nothing of
        // them, so the file it came from is not replaced. A sanctioned one's merge keeps them.
        {dataPath("profiles/nested.ZoCtrl"), 0, MyDocument::SaveAction::SaveAs},
        {dataPath("profiles/wrapped.ZoCtrl"), 0, MyDocument::SaveAction::Save},  // "Edit"
    };
    for (const Case& c : cases) {
        if (c.path.empty()) {
            MyDocument doc;
            EXPECT_EQ(doc.determineProperSaveAction(), c.action);
            continue;
        }
        OpenedDocument o(c.path, c.openAs);
        ASSERT_TRUE(o.opened) << c.path;
        EXPECT_EQ(o.doc.determineProperSaveAction(), c.action) << c.path << " " << c.openAs;
    }

    // Ending the field's editing comes first; when it does not end, nothing is saved: a save
    // then would miss what the user typed.
    MyDocument doc;
    StubbornWindow window;
    MyDocumentOutlets outlets;
    outlets.window = &window;
    doc.windowControllerDidLoadNib(outlets);
    log_.clear();
    EXPECT_EQ(doc.determineProperSaveAction(), MyDocument::SaveAction::None);
    EXPECT_EQ(log_.lines(), std::vector<std::string>{"Unable to end editing"});
}

namespace {

// A small profile that passes validation as it is, with `extra` inside, and `head` between the
// declaration and the profile.
std::string profileWith(bool basic, const std::string& extra, const std::string& head = "") {
    std::string xml = smallProfile(basic ? "Basic Profile" : "Acme", "Spot", "", basic,
                                   extra + "\t<mappings>\n\t\t<param param_name=\"Intensity\" dmx_channel=\"1\"/>\n"
                                           "\t</mappings>\n");
    xml.replace(xml.find(" name=\"Spot\""), 12, " name=\"Spot\" short_name=\"S1\"");
    xml.insert(xml.find("<profile "), head);
    return xml;
}

} // namespace

// A profile of this editor's own is saved as its model's own XML. When the file holds what that
// XML does not keep, or refers to entities whose text it does not hold, a save in place would
// write less than the file held: Save becomes Save As, and a save under a new name lets the next
// one go in place. A sanctioned profile keeps what its model does not hold through the merge.
TEST_F(DocumentSave, AFileHoldingWhatTheSaveWouldNotKeepIsSavedUnderANewName) {
    const std::string doctype = "<!DOCTYPE profile SYSTEM \"console.dtd\">\n";
    const std::string madeBy = "\t<patch><notation><comment>Made by &maker; in 2010</comment></notation></patch>\n";
    std::string attribute = profileWith(true, "");
    attribute.replace(attribute.find(" name=\"Spot\""), 12, " name=\"Spot\" maker_code=\"7\"");
    const struct {
        const char* what;
        std::string xml;
        int openAs;  // 0 "Edit"
        bool notKept;
        bool entities;
        MyDocument::SaveAction action;
    } cases[] = {
        {"an unknown element", profileWith(true, "\t<extras><note>keep me</note></extras>\n"), 0, true, false,
         MyDocument::SaveAction::SaveAs},
        {"an element the model drops", profileWith(true, "\t<palette name=\"Red\"/>\n"), 0, true, false,
         MyDocument::SaveAction::SaveAs},
        {"an unknown attribute", attribute, 0, true, false, MyDocument::SaveAction::SaveAs},
        {"an XML comment", profileWith(true, "\t<!-- checked by hand -->\n"), 0, true, false,
         MyDocument::SaveAction::SaveAs},
        {"an entity in a profile of this editor's own", profileWith(true, madeBy, doctype), 0, false, true,
         MyDocument::SaveAction::SaveAs},
        {"an entity in a sanctioned profile", profileWith(false, madeBy, doctype), 0, false, true,
         MyDocument::SaveAction::SaveAs},
        {"a sanctioned profile's unknown element", profileWith(false, "\t<extras><note>keep me</note></extras>\n"), 0,
         false, false, MyDocument::SaveAction::Save},
        {"the editor's own XML", profileWith(true, ""), 0, false, false, MyDocument::SaveAction::Save},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_.file("in" + std::to_string(n) + ".ZoCtrl");
        oracle::writeFile(path, c.xml);
        OpenedDocument o(path, c.openAs);
        ASSERT_TRUE(o.opened);
        // The file is compared with its model when a save first asks, as it was opened: an edit
        // made since changes nothing of the answer.
        o.doc.profile()->setShort_name(Text("S9"));
        EXPECT_EQ(o.doc.determineProperSaveAction(), c.action);
        EXPECT_EQ(o.doc.openedContentNotKept().has_value(), c.notKept);
        EXPECT_EQ(o.doc.openedUnresolvedEntities(), c.entities);
        if (c.action == MyDocument::SaveAction::Save) continue;
        // Saved under a new name: the file opened is left as it was, the next save is in place.
        std::shared_ptr<EditorError> error;
        ASSERT_TRUE(o.doc.saveToPath(dir_.file("out" + std::to_string(n++) + ".ZoCtrl"), kRawProfileType, &error))
            << describe(error);
        EXPECT_EQ(readText(path), c.xml);
        EXPECT_EQ(o.doc.determineProperSaveAction(), MyDocument::SaveAction::Save);
    }
}

// Whatever this editor writes it reads back whole: the samples, the test fixtures it wrote, a new
// profile with every value set, and profiles saved and opened again are saved in place.
TEST_F(DocumentSave, EveryProfileThisEditorWritesIsSavedInPlace) {
    // A new profile with everything the editor sets, saved as XML and as a bundle.
    {
        MyDocument doc;
        nameIt(doc, "Beam & <Spot>");
        ZoKemProfile& p = *doc.profile();
        p.setOption(Text("Mode \"2\""));
        p.setTags(Text("spot"));
        p.chronicle()->setLegacy_name(Text("BS old"));
        p.patch()->options()->setPreheat(true);
        p.patch()->notation()->comment()->setComment(Text("Line one\nLine <two> & three"));
        FakeDocument::addParamTo(p, "2", "16", "Pan")->setShort_label(Text("Pan"));
        std::shared_ptr<EditorError> error;
        ASSERT_TRUE(doc.saveToPath(dir_.file("new.ZoCtrl"), kRawProfileType, &error)) << describe(error);
        ASSERT_TRUE(doc.saveToPath(dir_.file("new.ZoProf"), kProfileBundleType, &error)) << describe(error);
    }
    // A sample saved by the editor, and a new profile based on a sanctioned one.
    for (const auto& [from, openAs, to] : {std::tuple{samplePath("StudioSpot.ZoCtrl"), 0, "spot.ZoCtrl"},
                                           std::tuple{samplePath("AuraWash.ZoCtrl"), 1, "aura.ZoCtrl"}}) {
        OpenedDocument o(from, openAs);
        ASSERT_TRUE(o.opened) << from;
        o.doc.profile()->setShort_name(Text("S2"));
        std::shared_ptr<EditorError> error;
        ASSERT_TRUE(o.doc.saveToPath(dir_.file(to), kRawProfileType, &error)) << from << ": " << describe(error);
    }
    const struct {
        std::string path;
        int openAs;
        MyDocument::SaveAction action;
    } cases[] = {
        {samplePath("StudioSpot.ZoCtrl"), 0, MyDocument::SaveAction::Save},
        {samplePath("AuraWash.ZoCtrl"), 0, MyDocument::SaveAction::Save},  // "Edit"
        {samplePath("Samples.ZoProf"), 0, MyDocument::SaveAction::SaveAs},  // one of two profiles
        {dataPath("profiles/rich.ZoCtrl"), 0, MyDocument::SaveAction::Save},
        {dataPath("profiles/degrees.ZoCtrl"), 0, MyDocument::SaveAction::Save},
        {dir_.file("new.ZoCtrl"), 0, MyDocument::SaveAction::Save},
        {dir_.file("new.ZoProf"), 0, MyDocument::SaveAction::Save},
        {dir_.file("spot.ZoCtrl"), 0, MyDocument::SaveAction::Save},
        {dir_.file("aura.ZoCtrl"), 0, MyDocument::SaveAction::Save},
    };
    for (const auto& c : cases) {
        OpenedDocument o(c.path, c.openAs);
        ASSERT_TRUE(o.opened) << c.path;
        EXPECT_EQ(o.doc.openedContentNotKept(), std::nullopt) << c.path;
        EXPECT_FALSE(o.doc.openedUnresolvedEntities()) << c.path;
        EXPECT_EQ(o.doc.determineProperSaveAction(), c.action) << c.path;
    }
}

TEST_F(DocumentSave, TheSavePanelProposesNameAndOption) {
    struct Case {
        const char* name;
        const char* option;
        const char* field;
        const char* proposed;
    } cases[] = {
        {"Spot", "Wide", "", "Spot - Wide"},
        {"Spot", nullptr, "whatever", "Spot"},
        {"Spot", "", "", "Spot"},
        {nullptr, nullptr, "", "Untitled"},
        {nullptr, "Wide", "", "Untitled - Wide"},
        {"AC/DC Spot", nullptr, "", "AC-DC Spot"},
        {"Spot", "Wide", "Spot - Wide.ZoProf", "Spot - Wide.ZoProf"},  // already completed: kept
    };
    for (const Case& c : cases) {
        MyDocument doc;
        if (c.name) doc.profile()->setName(Text(c.name));
        if (c.option) doc.profile()->setOption(Text(c.option));
        FakeSavePanel panel(c.field);
        EXPECT_TRUE(doc.prepareSavePanel(panel));
        EXPECT_EQ(panel.name, c.proposed) << (c.name ? c.name : "(absent)");
    }

    // A profile opened from a binary profile keeps the panel's own name.
    oracle::writeFile(dir_.file("basic.ZoCtrl"), smallProfile("Basic Profile", "Spot", "Wide", true));
    writeBinary("write(sys.argv[1] + '/p.ZoPBin', blob([data(4, open(sys.argv[1] + '/basic.ZoCtrl', 'rb').read())]))\n");
    OpenedDocument o(dir_.file("p.ZoPBin"));
    ASSERT_TRUE(o.opened);
    FakeSavePanel panel("p.ZoProf");
    EXPECT_TRUE(o.doc.prepareSavePanel(panel));
    EXPECT_EQ(panel.sets, 0);
}

// As raw XML: a basic profile writes the model's own XML, a sanctioned one opened with "Edit" the
// merge onto the XML as opened, the same opened with "New Profile" its own XML as a basic profile.
TEST_F(DocumentSave, RawXmlIsTheModelsOwnOrTheMerge) {
    const std::string sample = samplePath("AuraWash.ZoCtrl");
    OpenedDocument edit(sample, 0);
    ASSERT_TRUE(edit.opened);
    edit.doc.profile()->setShort_name(Text("Aura2"));
    std::shared_ptr<EditorError> error;
    const auto merged = edit.doc.dataOfType(kRawProfileType, &error);
    ASSERT_TRUE(merged) << describe(error);
    const std::string mergedXml(merged->begin(), merged->end());
    EXPECT_EQ(mergedXml, ProfileMerge::mergeEdits(edit.doc.profile(), readText(sample)).xml);
    EXPECT_NE(mergedXml, edit.doc.profile()->toXML(0));
    EXPECT_NE(mergedXml.find("short_name=\"Aura2\""), std::string::npos);
    EXPECT_NE(mergedXml.find("AW_PAN_MAX"), std::string::npos);  // what the model does not hold stays
    EXPECT_TRUE(xmlIsWellFormed(mergedXml));

    OpenedDocument fresh(sample, 1);
    ASSERT_TRUE(fresh.opened);
    const auto own = fresh.doc.dataOfType(kRawProfileType, &error);
    ASSERT_TRUE(own) << describe(error);
    EXPECT_EQ(std::string(own->begin(), own->end()), fresh.doc.profile()->toXML(0));
    EXPECT_NE(std::string(own->begin(), own->end()).find("profile_type=\"Basic Profile\""), std::string::npos);
}

// A basic profile's bundle: its XML under its name, then the icon and model files from the
// resources; names the resources lack are taken from the opened bundle, or left out.
TEST_F(DocumentSave, ABasicProfilesBundleTakesItsFilesFromTheResources) {
    MyDocument doc;
    nameIt(doc, "Spot");
    ArchiveDictionary files = savedBundleFiles(doc);
    EXPECT_EQ(keysOf(files), (std::vector<std::string>{"Spot.ZoCtrl", "PAR.svg", "PAR.dwg"}));
    EXPECT_EQ(textOf(files.find("PAR.svg")), readText(resourcePath("icons/PAR.svg")));
    EXPECT_EQ(textOf(files.find("PAR.dwg")), readText(resourcePath("models/PAR.dwg")));
    EXPECT_EQ(textOf(files.find("Spot.ZoCtrl")), doc.profile()->toXML(0));

    // The Spot set names hook and yoke as well.
    doc.profile()->info_3d()->setListIndex(platform::Number::make(0));
    doc.profile()->patch()->setIcon(Text("MovingHeadSpot.svg"));
    files = savedBundleFiles(doc);
    EXPECT_EQ(keysOf(files), (std::vector<std::string>{"Spot.ZoCtrl", "MovingHeadSpot.svg", "Generic Spot Medium Whole.dwg",
                                                        "Generic Spot Medium Head.dwg", "Generic Spot Medium Base.dwg",
                                                        "Generic Spot Medium Yoke.dwg"}));
    for (const char* model : {"Whole", "Head", "Base", "Yoke"}) {
        const std::string name = std::string("Generic Spot Medium ") + model + ".dwg";
        EXPECT_EQ(textOf(files.find(name)), readText(resourcePath("models/" + name))) << name;
    }

    // Names are looked up exactly, never as paths: these find nothing.
    for (const char* icon : {"../icons/PAR.svg", "icons/PAR.svg", "par.svg", "PAR.SVG", "/etc/hostname.svg"}) {
        doc.profile()->patch()->setIcon(Text(icon));
        files = savedBundleFiles(doc);
        EXPECT_FALSE(files.contains(icon)) << icon;
        EXPECT_EQ(files.size(), 5u) << icon;
    }
}

// A profile of this editor's own opened from a bundle goes back with every file of that bundle:
// its own files win over the application's files of the same name, which are added only where
// the bundle has none; the XML keeps the name it came with.
TEST_F(DocumentSave, ABasicProfileFromABundleKeepsTheBundlesOwnFiles) {
    const std::string xml = smallProfile("Basic Profile", "Spot", "", true,
                                         "\t<patch icon=\"MovingHeadSpot.svg\"/>\n\t<info_3d model_3d_head=\"Head.dwg\" "
                                         "model_3d_whole=\"PAR.dwg\" model_3d_hook=\"Generic Spot Medium Base.dwg\" "
                                         "model_3d_yoke=\"Generic Spot Medium Yoke.dwg\"/>\n");
    ASSERT_TRUE(writeBundle(dir_.file("in.ZoProf"), {{"MovingHeadSpot.svg", "<svg>mine</svg>"},
                                                    {"PAR.dwg", "an old PAR drawing"},
                                                    {"My Spot.ZoCtrl", xml},
                                                    {"notes.txt", "rigging notes"}}));
    OpenedDocument o(dir_.file("in.ZoProf"));
    ASSERT_TRUE(o.opened);
    ASSERT_TRUE(o.doc.profile()->isBasicProfile());
    EXPECT_EQ(o.doc.determineProperSaveAction(), MyDocument::SaveAction::Save);
    nameIt(o.doc, "Spot");
    const ArchiveDictionary files = savedBundleFiles(o.doc);
    EXPECT_EQ(keysOf(files), (std::vector<std::string>{"MovingHeadSpot.svg", "PAR.dwg", "notes.txt", "My Spot.ZoCtrl",
                                                        "Generic Spot Medium Base.dwg", "Generic Spot Medium Yoke.dwg"}));
    EXPECT_EQ(textOf(files.find("MovingHeadSpot.svg")), "<svg>mine</svg>");
    EXPECT_EQ(textOf(files.find("PAR.dwg")), "an old PAR drawing");
    EXPECT_EQ(textOf(files.find("notes.txt")), "rigging notes");
    EXPECT_EQ(textOf(files.find("My Spot.ZoCtrl")), o.doc.profile()->toXML(0));
    EXPECT_EQ(textOf(files.find("Generic Spot Medium Yoke.dwg")),
              readText(resourcePath("models/Generic Spot Medium Yoke.dwg")));
    // "Head.dwg" is nowhere and left out, with a word.
    EXPECT_EQ(o.doc.leftOutFiles(), std::vector<std::string>{"the 3D model of the head \"Head.dwg\" is neither among "
                                                             "the application's resources nor in the opened files"});

    // A new profile based on a sanctioned profile of a bundle is new: its XML under its name, the
    // application's icon, nothing else of the bundle.
    ASSERT_TRUE(writeBundle(dir_.file("sanctioned.ZoProf"),
                            {{"Theirs.ZoCtrl", validSpotXml()}, {"notes.txt", "rigging notes"}}));
    OpenedDocument fresh(dir_.file("sanctioned.ZoProf"), /*"New Profile"*/ 1);
    ASSERT_TRUE(fresh.opened);
    ASSERT_TRUE(fresh.doc.newFromTemplate());
    EXPECT_EQ(keysOf(savedBundleFiles(fresh.doc, "new.ZoProf")), (std::vector<std::string>{"Spot.ZoCtrl", "PAR.svg", "PAR.dwg"}));
}

// A profile from a binary profile: its records under their paths (models as "zo3d"), the
// configuration under the name the XML gives, and the merge under a name made of its identity.
TEST_F(DocumentSave, AProfileFromABinaryProfileBundlesItsRecords) {
    const std::string xml = readText(samplePath("AuraWash.ZoCtrl"));
    std::string withConfig = xml;
    withConfig.replace(withConfig.find("<patch icon"), 6, "<patch default_configuration=\"cfg/aura.xml\"");
    oracle::writeFile(dir_.file("profile.xml"), withConfig);
    writeBinary(R"PY(
xml = open(sys.argv[1] + '/profile.xml', 'rb').read()
items = [lst(1, [text(27, ' Acme '), text(28, 'Spot 1'), text(29, '-Wide-')]), u32(2, 3330936000), data(4, xml, compress=True),
         lst(12, [lst(0, [text(16, 'icon'), text(13, 'MovingHeadWash.svg'), data(14, b'<svg>record</svg>')]),
                  lst(0, [text(16, 'model_3d_head'), text(13, 'models/Generic Wash Medium Head.dwg'), data(14, b'records', compress=True)]),
                  lst(0, [text(16, 'model_3d_whole'), text(13, 'Whole'), data(14, b'whole records')]),
                  lst(0, [text(16, 'icon'), text(13, '../../escape.svg'), data(14, b'no')]),
                  lst(0, [text(16, 'icon'), text(13, '/abs.svg'), data(14, b'no')])]),
         lst(17, [data(18, b'<configuration/>')])]
write(sys.argv[1] + '/p.ZoPBin', blob(items))
)PY");
    OpenedDocument o(dir_.file("p.ZoPBin"), /*openAs=*/0);
    ASSERT_TRUE(o.opened) << (o.error ? o.error->localizedDescription() : "");
    const ArchiveDictionary files = savedBundleFiles(o.doc);
    EXPECT_EQ(keysOf(files), (std::vector<std::string>{"MovingHeadWash.svg", "models/Generic Wash Medium Head.zo3d",
                                                        "Whole.zo3d", "cfg/aura.xml", "Acme - Spot 1 - Wide.ZoCtrl"}));
    EXPECT_EQ(textOf(files.find("MovingHeadWash.svg")), "<svg>record</svg>");
    EXPECT_EQ(textOf(files.find("models/Generic Wash Medium Head.zo3d")), "records");
    EXPECT_EQ(textOf(files.find("cfg/aura.xml")), "<configuration/>");
    EXPECT_EQ(textOf(files.find("Acme - Spot 1 - Wide.ZoCtrl")),
              ProfileMerge::mergeEdits(o.doc.profile(), withConfig).xml);
}

TEST_F(DocumentSave, TheXmlNameOfABinaryProfileComesFromItsIdentity) {
    struct Case {
        const char* manufacturer;
        const char* name;
        const char* option;
        const char* file;
    } cases[] = {
        {"Acme", "Spot 1", "Wide", "Acme - Spot 1 - Wide.ZoCtrl"},
        {"Acme", "", "Wide", "Acme.ZoCtrl"},  // an option only with a name
        {"", "Spot", "Wide", "Spot - Wide.ZoCtrl"},
        {"-", "Old Spot", "Legacy", "Old Spot - Legacy.ZoCtrl"},
        {" - ", "", "", "Untitled.ZoCtrl"},
        {"A/B", "..", "", "A-B - ...ZoCtrl"},
    };
    for (const Case& c : cases) {
        BinaryProfileContents d;
        d.manufacturer = Text(c.manufacturer);
        d.fixtureName = Text(c.name);
        d.option = Text(c.option);
        d.profileXML = validSpotXml();
        MyDocument doc;
        doc.setLoadedFromBinaryFormat(true);
        doc.setInputBinaryProfile(d);
        doc.setOriginalProfileXML(*d.profileXML);
        FakeAlertPresenter alerts;
        alerts.modalAnswer = 0;  // "Edit"
        doc.loadXMLProfile(*d.profileXML, alerts);
        const ArchiveDictionary files = savedBundleFiles(doc);
        EXPECT_EQ(keysOf(files), std::vector<std::string>{c.file}) << c.manufacturer << "/" << c.name << "/" << c.option;
    }
}

// A profile from a bundle of several: every file of the old bundle but its profile XMLs (exact
// "ZoCtrl") and reserved entries, and the merge under the opened file's name.
TEST_F(DocumentSave, AProfileFromABundleKeepsTheBundlesOtherFiles) {
    const std::string aura = readText(samplePath("AuraWash.ZoCtrl"));
    ASSERT_TRUE(writeBundle(dir_.file("in.ZoProf"), {{"Other.ZoCtrl", smallProfile("Acme", "Other", "", false)},
                                                    {"icons/MovingHeadWash.svg", "<svg>theirs</svg>"},
                                                    {"lib/Aura.ZoCtrl", aura},
                                                    {"readme.txt", "notes"},
                                                    {"Lower.zoctrl", smallProfile("Acme", "Lower", "", false)},
                                                    {"changes.ZoCtrl", "<changelog><entry>v2</entry></changelog>"}}));
    OpenedDocument o(dir_.file("in.ZoProf"), 0, 1);
    ASSERT_TRUE(o.opened);
    ASSERT_EQ(o.doc.originalFileName(), "lib/Aura.ZoCtrl");
    EXPECT_EQ(o.doc.determineProperSaveAction(), MyDocument::SaveAction::SaveAs);
    const ArchiveDictionary files = savedBundleFiles(o.doc);
    // The other profile is left out; the changelog, an XML that is no profile, stays.
    EXPECT_EQ(keysOf(files), (std::vector<std::string>{"icons/MovingHeadWash.svg", "readme.txt", "Lower.zoctrl",
                                                        "changes.ZoCtrl", "lib/Aura.ZoCtrl"}));
    EXPECT_EQ(textOf(files.find("icons/MovingHeadWash.svg")), "<svg>theirs</svg>");
    EXPECT_EQ(textOf(files.find("lib/Aura.ZoCtrl")), ProfileMerge::mergeEdits(o.doc.profile(), aura).xml);

    // The clean-up on its own.
    ArchiveDictionary in;
    for (const char* key : {"a.ZoCtrl", "b.svg", bundle::kBillOfMaterialsKey, bundle::kFileAttributesKey,
                            bundle::kSubdirectoriesKey, "c.ZOCTRL"})
        in.set(key, bytesValue(key));
    EXPECT_EQ(keysOf(MyDocument::cleanUpInputFileDictionary(in)), (std::vector<std::string>{"b.svg", "c.ZOCTRL"}));
}

// A bundle packed from a folder (a private file, a script, an empty folder, and beside the profile
// other XMLs: a profile inside another element and a changelog), opened and saved over itself:
// every entry the save does not write stays, with the attributes recorded for it, and so do the
// folders; the profile XML it writes takes the attributes of the entry it replaces, with the time
// of the save. Saved to another file, the XMLs that are no profile of the bundle (a changelog, a
// profile inside another element, which the bundle does not list) stay like any other file, and
// keep their attributes there too.
TEST_F(DocumentSave, ABundleSavedOverItselfKeepsEveryEntryItDoesNotWriteWithItsAttributes) {
    const std::string aura = readText(samplePath("AuraWash.ZoCtrl"));
    const std::string wrapped = "<?xml version=\"1.0\"?>\n<export>\n" + aura.substr(aura.find("<profile ")) + "</export>\n";
    const std::vector<std::pair<std::string, std::string>> folder = {
        {"StudioSpot.ZoCtrl", readText(samplePath("StudioSpot.ZoCtrl"))},
        {"WrappedWash.ZoCtrl", wrapped},
        {"changes.ZoCtrl", "<changelog><entry>v2</entry></changelog>\n"},
        {"readme.txt", "private notes"},
        {"tools/run.sh", "#!/bin/sh\n"}};
    for (const auto& [name, text] : folder) {
        std::filesystem::create_directories(std::filesystem::path(dir_.file("Studio/" + name)).parent_path());
        ASSERT_TRUE(oracle::writeFile(dir_.file("Studio/" + name), text));
    }
    ASSERT_EQ(::chmod(dir_.file("Studio/readme.txt").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(dir_.file("Studio/tools/run.sh").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.file("Studio/StudioSpot.ZoCtrl").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_.file("Studio/empty_folder"));
    const std::string path = dir_.file("Studio.ZoProf");
    std::string why;
    ASSERT_TRUE(ZoZazuduzUzovoru::bundlePath(dir_.file("Studio"), path, {}, &why)) << why;
    const auto packed = ZoZazuduzUzovoru::dictionaryFromBundle(path);
    ASSERT_TRUE(packed);

    OpenedDocument o(path);
    ASSERT_TRUE(o.opened) << describe(o.error);
    ASSERT_EQ(o.doc.determineProperSaveAction(), MyDocument::SaveAction::Save) << "one profile in the bundle";
    o.doc.profile()->setShort_name(Text("SSp"));
    std::shared_ptr<EditorError> error;
    ASSERT_TRUE(o.doc.saveToPath(path, kProfileBundleType, &error)) << describe(error);
    const auto saved = ZoZazuduzUzovoru::dictionaryFromBundle(path);
    ASSERT_TRUE(saved);

    const auto attributes = [](const ArchiveDictionary& files, const std::string& key) {
        const platform::ArchiveValue* all = files.find(bundle::kFileAttributesKey);
        const platform::ArchiveValue* a = all && all->dictionary() ? all->dictionary()->find(key) : nullptr;
        return a && a->dictionary() ? *a->dictionary() : ArchiveDictionary();
    };
    const auto folders = [](const ArchiveDictionary& files) {
        const platform::ArchiveValue* f = files.find(bundle::kSubdirectoriesKey);
        return f && f->dictionary() ? *f->dictionary() : ArchiveDictionary();
    };
    for (const auto& [name, text] : folder) {
        if (name == "StudioSpot.ZoCtrl") {
            // The XML the save rewrites takes the attributes of the entry it replaces (its mode
            // 0600 above all), with the time of the save and its own size.
            const std::string written = textOf(saved->find(name));
            EXPECT_NE(written.find("short_name=\"SSp\""), std::string::npos);
            ArchiveDictionary expected = attributes(*packed, name);
            ASSERT_TRUE(expected.find(platform::kFilePosixPermissions));
            EXPECT_EQ(expected.find(platform::kFilePosixPermissions)->integerValue(), 0600);
            expected.set(platform::kFileModificationDate, platform::ArchiveValue::date(platform::now()));
            expected.set(platform::kFileSize, platform::ArchiveValue::integer(static_cast<std::int64_t>(written.size())));
            EXPECT_EQ(attributes(*saved, name), expected);
            continue;
        }
        EXPECT_EQ(textOf(saved->find(name)), text) << name;
        EXPECT_EQ(attributes(*saved, name), attributes(*packed, name)) << name;
    }
    const ArchiveDictionary script = attributes(*saved, "tools/run.sh");
    const platform::ArchiveValue* mode = script.find(platform::kFilePosixPermissions);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->integerValue(), 0755);
    EXPECT_TRUE(folders(*saved).contains("empty_folder"));
    EXPECT_EQ(folders(*saved), folders(*packed));

    // To another file: no other profile to leave out; every file keeps its attributes and folders.
    const ArchiveDictionary copy = savedBundleFiles(o.doc, "Copy.ZoProf");
    for (const char* kept : {"StudioSpot.ZoCtrl", "readme.txt", "tools/run.sh", "changes.ZoCtrl", "WrappedWash.ZoCtrl"})
        EXPECT_TRUE(copy.contains(kept)) << kept;
    EXPECT_EQ(textOf(copy.find("changes.ZoCtrl")), "<changelog><entry>v2</entry></changelog>\n");
    EXPECT_EQ(textOf(copy.find("WrappedWash.ZoCtrl")), wrapped);
    const auto copied = ZoZazuduzUzovoru::dictionaryFromBundle(dir_.file("Copy.ZoProf"));
    ASSERT_TRUE(copied);
    EXPECT_EQ(attributes(*copied, "readme.txt"), attributes(*packed, "readme.txt"));
    EXPECT_EQ(folders(*copied), folders(*packed));
}

// A saved bundle reads back with python's zlib and plistlib, its XML passes xmllint, and
// reopening it gives the same profile.
TEST_F(DocumentSave, ASavedBundleReadsBackEverywhere) {
    OpenedDocument o(samplePath("StudioSpot.ZoCtrl"));
    ASSERT_TRUE(o.opened);
    std::shared_ptr<EditorError> error;
    ASSERT_TRUE(o.doc.saveToPath(dir_.file("Studio Spot.ZoProf"), kProfileBundleType, &error))
        << describe(error);

    const auto r = oracle::runPython(dir_, std::string(oracle::kKeyedArchivePython) + oracle::kBundlePython + R"PY(
blocks = dict(read_bundle(sys.argv[1])[3])
files = unarchive(inflate(blocks[101]))
bom = unarchive(inflate(blocks[102]))
print(sorted(k for k in files if not k.startswith('com.')))
print(sorted(bom))
open(sys.argv[2], 'wb').write(files['Studio Spot.ZoCtrl'])
)PY",
                                     {dir_.file("Studio Spot.ZoProf"), dir_.file("extracted.ZoCtrl")});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output,
              "['Generic Spot Medium Base.dwg', 'Generic Spot Medium Head.dwg', 'Generic Spot Medium Whole.dwg', "
              "'Generic Spot Medium Yoke.dwg', 'MovingHeadSpot.svg', 'Studio Spot.ZoCtrl']\n"
              "['Basic Profile/Studio Spot/Standard']\n");
    EXPECT_TRUE(xmlIsWellFormed(readText(dir_.file("extracted.ZoCtrl"))));

    OpenedDocument again(dir_.file("Studio Spot.ZoProf"));
    ASSERT_TRUE(again.opened);
    EXPECT_EQ(again.doc.profile()->toXML(0), o.doc.profile()->toXML(0));
}

// A library profile cut short, opened with "Edit" and edited: nothing can be merged onto XML that
// could not be read whole, so Save As writes the profile as the editor holds it (what could be
// read, with the edit), says once what that leaves out, and leaves the damaged file as it is.
// Later saves merge onto the file it wrote.
TEST_F(DocumentSave, ADamagedLibraryProfileOpenedWithEditIsSavedWithItsEdits) {
    const std::string xml = readText(samplePath("AuraWash.ZoCtrl"));
    const std::string cut = xml.substr(0, 1400);
    for (const char* type : {kRawProfileType, kProfileBundleType}) {
        SCOPED_TRACE(type);
        const std::string damaged = dir_.file(std::string("cut-") + (type == kRawProfileType ? "raw" : "bundle") + ".ZoCtrl");
        oracle::writeFile(damaged, cut);
        OpenedDocument o(damaged, 0);  // "Edit"
        ASSERT_TRUE(o.opened) << describe(o.error);
        ASSERT_TRUE(o.doc.openedDamagedProfile());
        ASSERT_FALSE(o.doc.profile()->isBasicProfile());
        ASSERT_EQ(o.doc.determineProperSaveAction(), MyDocument::SaveAction::SaveAs);
        o.doc.profile()->setShort_name(Text("AW2"));
        o.doc.undoManager()->endEventGroup();

        const std::string saved = dir_.file(std::string("saved") + (type == kRawProfileType ? ".ZoCtrl" : ".ZoProf"));
        std::shared_ptr<EditorError> outcome;
        ASSERT_TRUE(o.doc.saveToPath(saved, type, &outcome)) << describe(outcome);
        ASSERT_TRUE(outcome) << "the save says what the file leaves out";
        EXPECT_EQ(outcome->code(), kSavedWithWarnings);
        EXPECT_NE(describe(outcome).find("without what could not be read of the damaged profile"), std::string::npos)
            << describe(outcome);
        EXPECT_EQ(readText(damaged), cut) << "the damaged file is left as it is";
        EXPECT_FALSE(o.doc.isDocumentEdited());

        std::string written = readText(saved);
        if (type == kProfileBundleType) {
            const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(saved);
            ASSERT_TRUE(files);
            written = textOf(files->find(std::filesystem::path(damaged).filename().string()));
        }
        EXPECT_TRUE(xmlIsWellFormed(written)) << written;
        EXPECT_NE(written.find("short_name=\"AW2\""), std::string::npos);
        EXPECT_NE(written.find("name=\"Aura Wash 200\""), std::string::npos);
        EXPECT_NE(written.find("User Edited Sanctioned Profile"), std::string::npos) << "marked as every merge marks it";

        // The next save goes in place, merges onto what was written, and says nothing more.
        ASSERT_EQ(o.doc.determineProperSaveAction(), MyDocument::SaveAction::Save);
        o.doc.profile()->setShort_name(Text("AW3"));
        o.doc.undoManager()->endEventGroup();
        ASSERT_TRUE(o.doc.saveToPath(saved, type, &outcome)) << describe(outcome);
        EXPECT_FALSE(outcome) << describe(outcome);
        std::string again = readText(saved);
        if (type == kProfileBundleType) {
            const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(saved);
            ASSERT_TRUE(files);
            again = textOf(files->find(std::filesystem::path(damaged).filename().string()));
        }
        EXPECT_NE(again.find("short_name=\"AW3\""), std::string::npos);
    }
}

// Saves that cannot produce their bytes fail with an error and leave the file on disk as it was.
TEST_F(DocumentSave, AFailedSaveLeavesTheFileUntouched) {
    const std::string target = dir_.file("keep.ZoProf");
    oracle::writeFile(target, std::string("the old file"));

    // Validation: a new profile without a name.
    {
        MyDocument doc;
        std::shared_ptr<EditorError> error;
        EXPECT_FALSE(doc.saveToPath(target, kProfileBundleType, &error));
        ASSERT_TRUE(error);
        EXPECT_TRUE(std::dynamic_pointer_cast<ZoKemValidationError>(error));
    }
    // No bundle: a name that is not UTF-8 cannot be archived.
    {
        MyDocument doc;
        nameIt(doc, "Spot \xff");
        std::shared_ptr<EditorError> error;
        EXPECT_FALSE(doc.saveToPath(target, kProfileBundleType, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kBundleWriteError);
    }
    // The write: a folder that does not exist.
    {
        MyDocument doc;
        nameIt(doc, "Spot");
        std::shared_ptr<EditorError> error;
        EXPECT_FALSE(doc.saveToPath(dir_.file("no/such/folder.ZoProf"), kProfileBundleType, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kFileWriteError);
        EXPECT_NE(error->localizedDescription().find("No such file or directory"), std::string::npos)
            << error->localizedDescription();
        EXPECT_TRUE(doc.filePath().empty());
    }
    EXPECT_EQ(readText(target), "the old file");
}

// A bundle save names every file it had to leave out, in the log and in the detail of its
// outcome: saved with warnings, or the error of a save that failed. A bundler that cannot pack
// the files says why.
TEST_F(DocumentSave, TheOutcomeNamesWhatABundleLeftOutAndWhyItCouldNotBePacked) {
    const std::string nowhere = "\" is neither among the application's resources nor in the opened files";
    oracle::writeFile(dir_.file("binary.ZoCtrl"), validSpotXml());
    writeBinary(R"PY(
xml = open(sys.argv[1] + '/binary.ZoCtrl', 'rb').read()
write(sys.argv[1] + '/p.ZoPBin', blob([lst(1, [text(27, 'Acme'), text(28, 'Spot'), text(29, '')]), data(4, xml),
     lst(12, [lst(0, [text(16, 'icon'), text(13, '../../escape.svg'), data(14, b'no')]),
              lst(0, [text(16, 'icon'), text(13, 'kept.svg'), data(14, b'<svg/>')])]),
     lst(17, [data(18, b'<configuration/>')])]))
)PY");
    const auto missingIcon = [](MyDocument& d) { d.profile()->patch()->setIcon(Text("Custom.svg")); };
    struct Case {
        const char* name;
        std::function<void(MyDocument&)> build;  // on a new document named Spot
        std::string target;
        const char* type;
        bool saved;
        int code;  // 0: no error
        std::string description;
        std::vector<std::string> leftOut;  // as the log names them
    } cases[] = {
        {"every file found", [](MyDocument&) {}, "found.ZoProf", kProfileBundleType, true, 0, "", {}},
        {"an icon and a model found nowhere",
         [&](MyDocument& d) {
             missingIcon(d);
             d.profile()->info_3d()->setModel_3d_head(Text("Head.dwg"));
         },
         "partial.ZoProf", kProfileBundleType, true, kSavedWithWarnings,
         "\"partial.ZoProf\" was saved without some of the profile's files.",
         {"the patch icon \"Custom.svg" + nowhere, "the 3D model of the head \"Head.dwg" + nowhere}},
        {"raw XML holds no other file", missingIcon, "raw.ZoCtrl", kRawProfileType, true, 0, "", {}},
        {"a write that fails", missingIcon, "no/such/folder.ZoProf", kProfileBundleType, false,
         kFileWriteError,
         "\"folder.ZoProf\" cannot be saved: ",
         {"the patch icon \"Custom.svg" + nowhere}},
        {"files that cannot be packed",
         [&](MyDocument& d) {
             missingIcon(d);
             d.profile()->setName(Text("Spot \xff"));
         },
         "unpacked.ZoProf", kProfileBundleType, false, kBundleWriteError,
         "The profile cannot be saved as a bundle: the files cannot be packed: it cannot be archived: a text is not "
         "valid UTF-8 or holds a NUL character. The file on disk was not changed.",
         {"the patch icon \"Custom.svg" + nowhere}},
        {"records of a binary profile that have no place in a bundle",
         [&](MyDocument& d) {
             FakeAlertPresenter alerts;
             alerts.modalAnswer = 0;  // "Edit"
             ScriptedChooser chooser;
             std::shared_ptr<EditorError> error;
             ASSERT_TRUE(d.readFromPath(dir_.file("p.ZoPBin"), chooser, alerts, &error));
         },
         "fromBinary.ZoProf", kProfileBundleType, true, kSavedWithWarnings,
         "\"fromBinary.ZoProf\" was saved without some of the profile's files.",
         {"the icon file \"../../escape.svg\" of the binary profile names no place inside a bundle",
          "the configuration of the binary profile has no file name in its profile XML"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyDocument doc;
        nameIt(doc, "Spot");
        c.build(doc);
        log_.clear();
        std::shared_ptr<EditorError> error;
        EXPECT_EQ(doc.saveToPath(dir_.file(c.target), c.type, &error), c.saved) << describe(error);
        EXPECT_EQ(error ? error->code() : 0, c.code) << describe(error);
        if (!error) continue;
        EXPECT_EQ(error->localizedDescription().substr(0, c.description.size()), c.description);
        std::string detail;
        std::vector<std::string> logged;
        for (const std::string& phrase : c.leftOut) {
            detail += (detail.empty() ? "" : "\n") + std::string(1, static_cast<char>(std::toupper(phrase[0]))) +
                      phrase.substr(1) + ".";
            logged.push_back("Bundle of the profile \"" + doc.profile()->name().str() + "\": " + phrase + "; it is left out");
        }
        EXPECT_EQ(error->localizedRecoverySuggestion(), detail);
        std::vector<std::string> lines;
        for (const std::string& line : log_.lines())
            if (line.rfind("Bundle of the profile", 0) == 0) lines.push_back(line);
        EXPECT_EQ(lines, logged);
    }

    // A save refused for an edit the file cannot keep still names that edit when files are left out too.
    MyDocument doc;
    FakeAlertPresenter alerts;
    alerts.modalAnswer = 0;  // "Edit"
    ScriptedChooser chooser;
    std::shared_ptr<EditorError> error;
    ASSERT_TRUE(doc.readFromPath(dir_.file("p.ZoPBin"), chooser, alerts, &error));
    auto intensity = doc.profile()->mappings()->intensityParam();
    intensity->setBits(Text(intensity->bits() == "16" ? "8" : "16"));
    EXPECT_FALSE(doc.saveToPath(dir_.file("refused.ZoProf"), kProfileBundleType, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kEditsNotKeptError);
    const std::string detail = error->localizedRecoverySuggestion();
    EXPECT_NE(detail.find("\n• Intensity: bit depth " + intensity->bits().str()), std::string::npos) << detail;
    EXPECT_NE(detail.find("\n\nThe icon file \"../../escape.svg\" of the binary profile names no place inside a bundle."),
              std::string::npos)
        << detail;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("refused.ZoProf")));
}

// Save of a profile opened through a symbolic link writes the file the link leads to, and the link
// stays; a file the user may not write is refused with a clear error, and the document keeps its
// file and its edits (run as a user without privileges: a root process may write anything).
TEST_F(DocumentSave, SavingThroughALinkWritesItsFileAndAFileTheUserMayNotWriteIsRefused) {
    std::filesystem::create_directory(dir_.path() / "library");
    const std::string real = dir_.file("library/Studio Spot.ZoCtrl");
    oracle::writeFile(real, readText(samplePath("StudioSpot.ZoCtrl")));
    std::filesystem::create_symlink("library/Studio Spot.ZoCtrl", dir_.path() / "spot.ZoCtrl");
    {
        OpenedDocument o(dir_.file("spot.ZoCtrl"));
        ASSERT_TRUE(o.opened);
        o.doc.profile()->setName(Text("Stage Spot"));
        std::shared_ptr<EditorError> error;
        ASSERT_TRUE(o.doc.saveToPath(o.doc.filePath(), o.doc.fileType(), &error)) << describe(error);
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir_.path() / "spot.ZoCtrl")));
        EXPECT_EQ(readText(real), o.doc.profile()->toXML(0));
        EXPECT_EQ(o.doc.filePath(), dir_.file("spot.ZoCtrl"));
    }

    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir_.path() / "library").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    const std::string before = readText(real);
    const std::optional<std::string> failed = unprivileged::run([&]() -> std::string {
        OpenedDocument o(dir_.file("spot.ZoCtrl"));
        if (!o.opened) return "not opened";
        o.doc.profile()->setName(Text("Their Spot"));
        std::shared_ptr<EditorError> error;
        if (o.doc.saveToPath(o.doc.filePath(), o.doc.fileType(), &error)) return "saved";
        std::string said;
        if (!error || error->localizedDescription() != "\"spot.ZoCtrl\" cannot be saved: you may not write " + real +
                                                          " (Permission denied). The file on disk was not changed.")
            said += "error: " + describe(error) + "; ";
        if (o.doc.filePath() != dir_.file("spot.ZoCtrl") || !(o.doc.profile()->name() == "Their Spot")) said += "document changed";
        return said;
    });
    if (!failed) GTEST_SKIP() << "this process cannot drop its privileges";
    EXPECT_EQ(*failed, "");
    EXPECT_EQ(readText(real), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "library"), {}), 1) << "no temporary left";
}

// Open, change one value, undo, redo, save, reopen: the change is there and nothing else differs,
// for each kind of file.
TEST_F(DocumentSave, RoundTripOfEveryKind) {
    const std::string spot = readText(samplePath("StudioSpot.ZoCtrl"));
    oracle::writeFile(dir_.file("spot.ZoCtrl"), spot);
    writeBinary(R"PY(
xml = open(sys.argv[1] + '/spot.ZoCtrl', 'rb').read()
write(sys.argv[1] + '/spot.ZoPBin', blob([lst(1, [text(27, 'Basic Profile'), text(28, 'Studio Spot'), text(29, 'Standard')]),
                                          data(4, xml, compress=True)]))
)PY");
    ASSERT_TRUE(writeBundle(dir_.file("spot.ZoProf"), {{"Studio Spot.ZoCtrl", spot}}));
    const std::string aura = samplePath("AuraWash.ZoCtrl");

    struct Case {
        std::string path;
        const char* type;
        int openAs;
    } cases[] = {{dir_.file("spot.ZoCtrl"), kRawProfileType, 0},
                 {dir_.file("spot.ZoPBin"), kProfileBundleType, 0},
                 {dir_.file("spot.ZoProf"), kProfileBundleType, 0},
                 {aura, kRawProfileType, 0},
                 {aura, kProfileBundleType, 0}};
    int n = 0;
    for (const Case& c : cases) {
        // Each open draws the same identifiers (the new profile's own intensity encoder has one).
        std::optional<FixedRandomSource> ids(std::in_place);
        OpenedDocument o(c.path, c.openAs);
        ASSERT_TRUE(o.opened) << c.path;
        o.doc.profile()->setShort_name(Text("Changed"));
        o.doc.undoManager()->undo();
        EXPECT_NE(o.doc.profile()->short_name(), "Changed");
        o.doc.undoManager()->redo();
        EXPECT_TRUE(o.doc.isDocumentEdited());
        const std::string out = dir_.file("saved" + std::to_string(n++) + "." + extensionForDocumentType(c.type));
        std::shared_ptr<EditorError> error;
        ASSERT_TRUE(o.doc.saveToPath(out, c.type, &error)) << c.path << ": " << describe(error);
        EXPECT_FALSE(o.doc.isDocumentEdited());
        EXPECT_EQ(o.doc.filePath(), out);

        ids.emplace();
        OpenedDocument again(out, c.openAs, 0);
        ASSERT_TRUE(again.opened) << out;
        EXPECT_EQ(again.doc.profile()->short_name(), "Changed") << out;
        std::string expected = o.doc.profile()->toXML(0);
        // The merge marks an edited library profile as the user's own.
        if (!o.doc.profile()->isBasicProfile()) {
            const std::string library = "manufacturer=\"Corvel Lighting\"";
            ASSERT_NE(expected.find(library), std::string::npos);
            expected.replace(expected.find(library), library.size(), "manufacturer=\"Basic Profile\"");
        }
        EXPECT_EQ(again.doc.profile()->toXML(0), expected) << out;
    }
}

// Before a save in place the document compares the file with the one it opened or last saved:
// another program's change of any one part of its identity (a later time by a single
// nanosecond, another size, another file put in its place by a rename), its removal, or a change
// of the file a link leads to is asked about; "Cancel" leaves the file as the other program made
// it, "Save Anyway" writes it, and from then on the document compares with the file it wrote. An
// untouched file, and one the document has just saved, save without a question.
TEST_F(DocumentSave, AFileChangedOnDiskIsReplacedOnlyWhenTheUserSaysSo) {
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    std::string xml = smallProfile("Acme", "Spot", "", true,
                                   "\t<mappings>\n\t\t<param param_name=\"Intensity\" dmx_channel=\"1\"/>\n\t</mappings>\n");
    xml.replace(xml.find(" name=\"Spot\""), 12, " name=\"Spot\" short_name=\"S1\"");
    const auto keepTime = [](const std::string& path, fs::file_time_type time) { fs::last_write_time(path, time); };
    const struct {
        const char* change;
        bool throughLink;
        std::function<void(const std::string& file, fs::file_time_type opened)> apply;  // none: untouched
    } cases[] = {
        {"untouched", false, nullptr},
        {"rewritten with the same bytes and a time one nanosecond later", false,
         [&](const std::string& file, fs::file_time_type opened) {
             oracle::writeFile(file, xml);
             keepTime(file, opened + 1ns);
         }},
        {"a byte longer, at the same time", false,
         [&](const std::string& file, fs::file_time_type opened) {
             oracle::writeFile(file, xml + "\n");
             keepTime(file, opened);
         }},
        {"replaced by another file of the same bytes and time", false,
         [&](const std::string& file, fs::file_time_type opened) {
             oracle::writeFile(file + ".new", xml);
             keepTime(file + ".new", opened);
             fs::rename(file + ".new", file);
         }},
        {"removed", false, [](const std::string& file, fs::file_time_type) { fs::remove(file); }},
        {"untouched, through a link", true, nullptr},
        {"the file the link leads to rewritten later", true,
         [&](const std::string& file, fs::file_time_type opened) {
             oracle::writeFile(file, xml);
             keepTime(file, opened + 1s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string file = dir_.file("spot.ZoCtrl");
        const std::string link = dir_.file("link.ZoCtrl");
        fs::remove(file);
        fs::remove(link);
        ASSERT_TRUE(oracle::writeFile(file, xml));
        if (c.throughLink) fs::create_symlink("spot.ZoCtrl", link);
        const std::string opened = c.throughLink ? link : file;
        OpenedDocument o(opened);
        ASSERT_TRUE(o.opened) << describe(o.error);
        o.doc.profile()->setShort_name(Text("S2"));

        FakeAlertPresenter alerts;
        alerts.modalAnswer = 0;  // Cancel
        std::string theirs = xml;
        if (c.apply) {
            c.apply(file, fs::last_write_time(file));
            theirs = fs::exists(file) ? readText(file) : "<removed>";
        }
        EXPECT_EQ(o.doc.fileChangedOnDisk(), c.apply != nullptr);
        EXPECT_EQ(o.doc.confirmSaveInPlace(alerts), c.apply == nullptr);
        if (c.apply) {
            ASSERT_EQ(alerts.modals.size(), 1u);
            EXPECT_EQ(alerts.modals[0].message, std::string("The file “") + (c.throughLink ? "link" : "spot") + ".ZoCtrl" +
                                                    "” has been changed by another application since it was "
                                                    "opened or saved. Do you want to save it anyway?");
            EXPECT_EQ(alerts.modals[0].defaultButton, "Save Anyway");
            EXPECT_EQ(alerts.modals[0].alternateButton, "Cancel");
            EXPECT_FALSE(alerts.modals[0].escapeAnswersDefault) << "Escape cancels";
            EXPECT_EQ(fs::exists(file) ? readText(file) : "<removed>", theirs) << "nothing written";
            alerts.modalAnswer = 1;  // Save Anyway
            EXPECT_TRUE(o.doc.confirmSaveInPlace(alerts));
        } else {
            EXPECT_TRUE(alerts.modals.empty());
        }

        std::shared_ptr<EditorError> error;
        ASSERT_TRUE(o.doc.saveToPath(o.doc.filePath(), kRawProfileType, &error)) << describe(error);
        EXPECT_NE(readText(file).find("short_name=\"S2\""), std::string::npos);
        EXPECT_EQ(fs::is_symlink(link), c.throughLink) << "the link stays a link";
        // The file is the document's own save now.
        alerts.modals.clear();
        EXPECT_FALSE(o.doc.fileChangedOnDisk());
        EXPECT_TRUE(o.doc.confirmSaveInPlace(alerts));
        EXPECT_TRUE(alerts.modals.empty());
    }
}

// Another program that rewrites the file while a save in place runs (after the temporary is
// written, before the rename) is asked about right before the rename, with the same question.
// "Cancel" leaves its bytes, writes nothing and keeps the document edited and comparing with the
// file it opened, so the next save asks again; "Save Anyway" writes the save, which the document
// compares with from then on; without anyone to ask the file is kept and the save fails. A
// "Save Anyway" given before the save covers the file as it was then, not a later change.
TEST_F(DocumentSave, AChangeMadeWhileASaveInPlaceRunsIsReplacedOnlyWhenTheUserSaysSo) {
    using namespace std::chrono_literals;
    namespace fs = std::filesystem;
    std::string xml = smallProfile("Acme", "Spot", "", true,
                                   "\t<mappings>\n\t\t<param param_name=\"Intensity\" dmx_channel=\"1\"/>\n\t</mappings>\n");
    xml.replace(xml.find(" name=\"Spot\""), 12, " name=\"Spot\" short_name=\"S1\"");
    const std::string question = "The file “spot.ZoCtrl” has been changed by another application since it was opened "
                                 "or saved. Do you want to save it anyway?";
    // Another program's version of the file, a minute later than the one before it.
    const auto rewriteLater = [](const std::string& path, const std::string& bytes) {
        const auto before = fs::last_write_time(path);
        ASSERT_TRUE(oracle::writeFile(path, bytes));
        fs::last_write_time(path, before + 1min);
    };
    const std::string theirs = xml + "<!-- theirs -->\n";
    const std::string theirsAgain = xml + "<!-- theirs, again -->\n";

    const struct {
        const char* name;
        bool changedBefore;       // also changed before the save, and "Save Anyway" answered then
        bool withAlerts;
        int answer;               // to the question asked during the save
        std::size_t questions;    // asked in all
        bool saved;
    } cases[] = {
        {"Cancel", false, true, 0, 1, false},
        {"Save Anyway", false, true, 1, 1, true},
        {"nobody to ask", false, false, 1, 0, false},
        {"Save Anyway before the save, Cancel during it", true, true, 0, 2, false},
        {"Save Anyway before the save and during it", true, true, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir_.file("spot.ZoCtrl");
        ASSERT_TRUE(oracle::writeFile(file, xml));
        OpenedDocument o(file);
        ASSERT_TRUE(o.opened) << describe(o.error);
        o.doc.profile()->setShort_name(Text("S2"));
        FakeAlertPresenter alerts;
        alerts.modalAnswer = 1;
        if (c.changedBefore) {
            rewriteLater(file, theirs);
            ASSERT_TRUE(o.doc.confirmSaveInPlace(alerts));
            ASSERT_EQ(alerts.modals.size(), 1u);
        } else {
            ASSERT_TRUE(o.doc.confirmSaveInPlace(alerts));
            ASSERT_TRUE(alerts.modals.empty());
        }
        alerts.modalAnswer = c.answer;
        const std::string left = c.changedBefore ? theirsAgain : theirs;
        bool changed = false;
        const SaveStageHook other([&](platform::SaveStage stage, const std::string& target) {
            EXPECT_EQ(target, file);
            if (stage != platform::SaveStage::TemporaryWritten || changed) return;
            changed = true;
            rewriteLater(target, left);
        });

        std::shared_ptr<EditorError> error;
        EXPECT_EQ(o.doc.saveToPath(o.doc.filePath(), kRawProfileType, &error, c.withAlerts ? &alerts : nullptr), c.saved);
        EXPECT_TRUE(changed);
        ASSERT_EQ(alerts.modals.size(), c.questions);
        for (const platform::Alert& alert : alerts.modals) {
            EXPECT_EQ(alert.message, question);
            EXPECT_EQ(alert.defaultButton, "Save Anyway");
            EXPECT_EQ(alert.alternateButton, "Cancel");
            EXPECT_FALSE(alert.escapeAnswersDefault);
        }
        EXPECT_EQ(fs::directory_iterator(dir_.path()) == fs::directory_iterator(), false);
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".spot", 0), std::string::npos) << "no temporary left";
        if (c.saved) {
            EXPECT_EQ(error, nullptr) << describe(error);
            EXPECT_NE(readText(file).find("short_name=\"S2\""), std::string::npos);
            EXPECT_FALSE(o.doc.isDocumentEdited());
            EXPECT_FALSE(o.doc.fileChangedOnDisk());
            continue;
        }
        EXPECT_EQ(readText(file), left) << "the other program's bytes stay";
        EXPECT_TRUE(o.doc.isDocumentEdited());
        EXPECT_TRUE(o.doc.fileChangedOnDisk());
        if (c.withAlerts)
            EXPECT_EQ(error, nullptr) << describe(error);
        else
            EXPECT_NE(describe(error).find("another program changed it"), std::string::npos) << describe(error);
        // The next save asks again, before it writes anything.
        alerts.modals.clear();
        alerts.modalAnswer = 0;
        EXPECT_FALSE(o.doc.confirmSaveInPlace(alerts));
        EXPECT_EQ(alerts.modals.size(), 1u);
    }
}

// A change another program makes right after the save's rename is its change, not the save: the
// document compares with the file as it wrote it, and the next save asks.
TEST_F(DocumentSave, AChangeMadeRightAfterTheRenameIsSeenAtTheNextSave) {
    using namespace std::chrono_literals;
    namespace fs = std::filesystem;
    for (const char* type : {kRawProfileType, kProfileBundleType}) {
        SCOPED_TRACE(type);
        const std::string file = dir_.file(std::string("spot.") + (type == kRawProfileType ? "ZoCtrl" : "ZoProf"));
        MyDocument doc;
        nameIt(doc, "Spot");
        std::shared_ptr<EditorError> error;
        ASSERT_TRUE(doc.saveToPath(file, type, &error)) << describe(error);
        doc.profile()->setShort_name(Text("S2"));
        std::string written;
        const SaveStageHook other([&](platform::SaveStage stage, const std::string& target) {
            if (stage != platform::SaveStage::Replaced) return;
            written = readText(target);
            const auto time = fs::last_write_time(target);
            ASSERT_TRUE(oracle::writeFile(target, written));  // the same bytes, rewritten
            fs::last_write_time(target, time + 1s);
        });
        FakeAlertPresenter alerts;
        ASSERT_TRUE(doc.saveToPath(doc.filePath(), type, &error, &alerts)) << describe(error);
        EXPECT_TRUE(alerts.modals.empty());
        EXPECT_FALSE(written.empty());
        EXPECT_TRUE(doc.fileChangedOnDisk());
        alerts.modalAnswer = 0;
        EXPECT_FALSE(doc.confirmSaveInPlace(alerts));
        EXPECT_EQ(alerts.modals.size(), 1u);
    }
}
