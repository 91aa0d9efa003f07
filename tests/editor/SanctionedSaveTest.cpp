// Saving a sanctioned profile opened with "Edit": the merge onto the XML as opened carries back
// only some values, so a save whose edits the file cannot keep writes nothing and names them.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DocumentFilesSupport.h"
#include "EditorFakes.h"
#include "FixedClock.h"
#include "PaneTestWindow.h"
#include "XmlCheck.h"
#include "editor/MyDocument.h"
#include "model/ProfileMerge.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemControlMacros.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemIntensityParam.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMacroValue.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemProfile.h"
#include "model/ZoKemShortcut.h"
#include "model/ZoKemStep.h"
#include "platform/Number.h"
#include "platform/SystemLog.h"

using platform::Text;

namespace {

std::shared_ptr<ZoKemParam> param(MyDocument& doc, const char* name) {
    for (const auto& p : doc.profile()->mappings()->params())
        if (p->param_name() == name) return p;
    ADD_FAILURE() << "no parameter " << name;
    return ZoKemElementObject::create<ZoKemParam>(doc.profile()->mappings().get());
}

// The lines of the alert's list of edits that the file cannot keep.
std::vector<std::string> listedEdits(const EditorError& error) {
    std::vector<std::string> lines;
    const std::string text = error.localizedRecoverySuggestion();
    std::size_t at = 0;
    while ((at = text.find("\n• ", at)) != std::string::npos) {
        at += 1 + std::string("• ").size();
        lines.push_back(text.substr(at, text.find('\n', at) - at));
    }
    return lines;
}

// The row of the named parameter in the window's parameter list.
ParamItem& rowOf(PaneTestWindow& w, const char* name) {
    for (const auto& item : w.params().items())
        if (item->representedParam()->param_name() == name) return *item;
    ADD_FAILURE() << "no row for " << name;
    return w.row(0);
}

// A file opened with "Edit" in a document window with the real panes; the window is loaded
// (shown) only for the edits that the user types into it.
struct EditWindow : PaneTestWindow {
    explicit EditWindow(const std::string& path) {
        alerts.modalAnswer = 0;  // "Edit"
        opened = doc.readFromPath(path, chooser, alerts, &error);
    }
    FakeAlertPresenter alerts;
    ScriptedChooser chooser;
    std::shared_ptr<EditorError> error;
    bool opened = false;
};

class SanctionedSave : public testing::Test {
protected:
    void SetUp() override {
        // The rich fixture without its basic-profile mark: a sanctioned profile with a shutter,
        // macros and a reference entry.
        std::string rich = readText(dataPath("profiles/rich.ZoCtrl"));
        const std::string mark = "\t<profile_editor profile_type=\"Basic Profile\"/>\n";
        rich.erase(rich.find(mark), mark.size());
        oracle::writeFile(dir_.file("Rich.ZoCtrl"), rich);
        // A profile with a pan parameter and no tilt (the completion adds the tilt), and without
        // an option.
        std::string panOnly = smallProfile("Acme", "Pan Only", "", false,
                                           "\t<mappings number_of_dmx_channels=\"3\">\n"
                                           "\t\t<param param_name=\"Intensity\" short_label=\"Dim\" dmx_channel=\"1\" bits=\"8\"/>\n"
                                           "\t\t<param param_name=\"Pan\" short_label=\"Pan\" dmx_channel=\"2\" bits=\"8\"/>\n"
                                           "\t</mappings>\n");
        panOnly.insert(panOnly.find(" name=\""), " short_name=\"PO\"");
        oracle::writeFile(dir_.file("PanOnly.ZoCtrl"), panOnly);
        // The rich fixture without its macros (whose steps stand on the shutter parameter's
        // channel, so that it may move) and with the shutter parameter named "Strobe".
        std::string strobe = rich;
        const std::size_t macros = strobe.find("\t<control_macros>");
        const std::string macrosEnd = "</control_macros>\n";
        strobe.erase(macros, strobe.find(macrosEnd) + macrosEnd.size() - macros);
        const std::string shutterName = "param_name=\"Shutter\"";
        strobe.replace(strobe.find(shutterName), shutterName.size(), "param_name=\"Strobe\"");
        oracle::writeFile(dir_.file("Strobe.ZoCtrl"), strobe);
    }

    using Edit = std::function<void(MyDocument&)>;

    // An edit that the user types into the case's window, shown with the real panes.
    Edit typed(std::function<void(PaneTestWindow&)> typing) {
        return [this, typing](MyDocument&) {
            window_->load();
            typing(*window_);
        };
    }

    // A copy of a sample or fixture in the test's folder (saves write there).
    std::string copyOf(const std::string& source, const std::string& name) {
        if (source != name) oracle::writeFile(dir_.file(name), readText(source));
        return dir_.file(name);
    }

    oracle::TempDir dir_;
    EditWindow* window_ = nullptr;  // the window of the case that runs
    FakeSidePane side_;
    FixedClock clock_;
    platform::ScopedLogCapture log_;
};

} // namespace

// Edits of the samples and fixtures, opened with "Edit" and saved as XML in place: edits that the
// merge carries save as the merge always did, byte for byte; a save with any edit that the file
// cannot keep writes nothing, leaves the document edited and names each such edit.
TEST_F(SanctionedSave, EditsTheFileCannotKeepAreRefusedByName) {
    const std::string aura = samplePath("AuraWash.ZoCtrl");
    const std::string rich = dir_.file("Rich.ZoCtrl");
    const std::string panOnly = dir_.file("PanOnly.ZoCtrl");
    const std::string strobe = dir_.file("Strobe.ZoCtrl");
    struct Case {
        const char* what;
        std::string file;
        Edit edit;
        std::vector<std::string> notKept;  // empty: the save goes through
    };
    const std::vector<Case> cases = {
        // Carried by the merge.
        {"nothing", aura, [](MyDocument&) {}, {}},
        {"profile texts", aura,
         [](MyDocument& d) {
             d.profile()->setName(Text("Aura Wash 250"));
             d.profile()->setShort_name(Text("Aura250"));
             d.profile()->setOption(Text("Basic & Fine"));
         },
         {}},
        {"label and home on the same channel", aura,
         [](MyDocument& d) {
             param(d, "Tilt")->setShort_label(Text("TLT"));
             param(d, "Red")->setHome_value(Text("0"));
         },
         {}},
        {"sensitivity", aura, [](MyDocument& d) { param(d, "Pan")->setSensitivity(Text("55")); }, {}},
        {"note", aura,
         [](MyDocument& d) { d.profile()->patch()->notation()->comment()->setComment(Text("Needs <new> firmware")); },
         {}},
        {"a channel moved and moved back", aura,
         [](MyDocument& d) {
             param(d, "Tilt")->setDmx_channel(Text("15"));
             param(d, "Tilt")->setDmx_channel(Text("5"));
         },
         {}},
        {"macro step value", rich,
         [](MyDocument& d) {
             auto step = std::dynamic_pointer_cast<ZoKemStep>(d.profile()->control_macros()->douseMacro()->macroObjects()[0]);
             step->setValue(Text("150"));
         },
         {}},
        {"reference label", rich,
         [](MyDocument& d) { d.profile()->mappings()->params().back()->setShort_label(Text("Fine2")); }, {}},
        // The tilt that the completion adds is no edit of the user's.
        {"pan without tilt", panOnly, [](MyDocument& d) { d.profile()->setShort_name(Text("PO1")); }, {}},
        // An emptied note is written as an empty comment, which reads back as no note.
        {"note emptied", aura, typed([](PaneTestWindow& w) { w.type(w.side().noteTextField(), ""); }), {}},
        {"note typed and emptied where the file has none", panOnly, typed([](PaneTestWindow& w) {
             w.type(w.side().noteTextField(), "Check the fan");
             w.type(w.side().noteTextField(), "");
         }),
         {}},
        // Numbers are kept by their value, whatever their spelling.
        {"channel typed with a leading zero", aura,
         typed([](PaneTestWindow& w) { w.type(rowOf(w, "Tilt").dmxField(), "05"); }), {}},
        {"top value typed with a leading zero", aura,
         typed([](PaneTestWindow& w) { w.type(rowOf(w, "Pan").topShortcutField(), "065535"); }), {}},
        {"shutter value typed with a leading zero", rich,
         typed([](PaneTestWindow& w) { w.type(w.side().shutterOpenTextField(), "0255"); }), {}},
        {"shutter parameter's channel typed with a leading zero", strobe,
         typed([](PaneTestWindow& w) { w.type(rowOf(w, "Strobe").dmxField(), "08"); }), {}},

        // Not carried: refused.
        {"the issue's example: tilt moved and relabelled", aura,
         [](MyDocument& d) {
             param(d, "Tilt")->setDmx_channel(Text("15"));
             param(d, "Tilt")->setShort_label(Text("TLT"));
         },
         {"Tilt: label “TLT”", "Tilt: DMX channel 15"}},
        {"carried and lost together", aura,
         [](MyDocument& d) {
             d.profile()->setName(Text("Aura Wash 250"));
             param(d, "Blue")->setDmx_channel(Text("12"));
         },
         {"Blue: DMX channel 12"}},
        {"bit depth", aura, [](MyDocument& d) { param(d, "Blue")->setBits(Text("16")); }, {"Blue: bit depth 16"}},
        {"renamed", aura, [](MyDocument& d) { param(d, "Red")->setParam_name(Text("Cyan")); },
         {"Red: name “Cyan”"}},
        {"removed", aura,
         [](MyDocument& d) {
             d.profile()->mappings()->removeObjectFromParamsAtIndex(d.profile()->mappings()->countOfParams() - 1);
         },
         {"Blue: removed"}},
        {"added", aura,
         [](MyDocument& d) {
             auto* mapping = d.profile()->mappings().get();
             auto zoom = ZoKemElementObject::create<ZoKemParam>(mapping);
             zoom->setDmx_channel(Text("12"));
             zoom->setParam_name(Text("Zoom"));
             zoom->setShort_label(Text("Zoom"));
             zoom->createReferencedEncoder();
             mapping->insertObjectInParamsAtIndex(zoom, mapping->countOfParams());
         },
         {"Zoom: added (DMX channel 12)"}},
        {"top value", aura,
         [](MyDocument& d) { param(d, "Pan")->linear_range()->topShortcut()->setSelect(Text("60000")); },
         {"Pan: top value 60000"}},
        {"intensity", aura,
         [](MyDocument& d) { d.profile()->mappings()->intensityParam()->setBits(Text("8")); },
         {"Intensity: bit depth 8"}},
        {"option the file lacks", panOnly, [](MyDocument& d) { d.profile()->setOption(Text("Wide")); },
         {"Profile: option “Wide”"}},
        {"icon", aura, [](MyDocument& d) { d.profile()->patch()->setIcon(Text("MovingHeadSpot.svg")); },
         {"Patch: icon “MovingHeadSpot.svg”"}},
        // The footprint as typed into its field (the side pane's override on); the one the
        // document sets from the channels follows the channels, which are edits of their own.
        {"footprint by hand", aura,
         [this](MyDocument& d) {
             side_.autoOverride = true;
             MyDocumentOutlets outlets;
             outlets.sideController = &side_;
             d.windowControllerDidLoadNib(outlets);
             d.profile()->mappings()->setNumber_of_dmx_channels(Text("12"));
         },
         {"Advanced: DMX footprint 12"}},
        {"shutter value", rich,
         [](MyDocument& d) { d.profile()->mappings()->shutterOpenShortcut()->setSelect(Text("250")); },
         {"Shutter: open value 250"}},
        {"3D model", aura,
         [](MyDocument& d) { d.profile()->info_3d()->setListIndex(platform::Number::make(0)); },
         {"3D model: files “Generic Spot Medium Whole.dwg”"}},
        {"note where the file has none", panOnly,
         typed([](PaneTestWindow& w) { w.type(w.side().noteTextField(), "Check the fan"); }),
         {"Note: text “Check the fan”"}},
        // A moved channel, whatever its spelling, is named as the user typed it.
        {"channel typed with a leading zero, moved", aura,
         typed([](PaneTestWindow& w) { w.type(rowOf(w, "Tilt").dmxField(), "015"); }), {"Tilt: DMX channel 015"}},
        // An emptied number is no "0".
        {"shutter value 0 emptied", rich,
         typed([](PaneTestWindow& w) { w.type(w.side().shutterClosedTextField(), ""); }),
         {"Shutter: closed value (empty)"}},
        // The shutter parameter's new channel is that parameter's edit, named once; the shutter
        // moved to another parameter is the shutter's.
        {"shutter parameter moved", strobe,
         typed([](PaneTestWindow& w) { w.type(rowOf(w, "Strobe").dmxField(), "10"); }), {"Strobe: DMX channel 10"}},
        {"shutter moved to another parameter", rich,
         typed([](PaneTestWindow& w) { w.type(w.side().shutterDMXTextField(), "7"); }), {"Shutter: DMX channel 7"}},
        {"the completion's tilt, moved by the user", panOnly,
         [](MyDocument& d) {
             std::shared_ptr<EditorError> first;
             ASSERT_TRUE(d.dataOfType(kRawProfileType, &first)) << first->localizedRecoverySuggestion();
             param(d, "Tilt")->setDmx_channel(Text("3"));
         },
         {"Tilt: added (DMX channel 3)"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = copyOf(c.file, "case" + std::to_string(++n) + ".ZoCtrl");
        EditWindow o(path);
        window_ = &o;
        ASSERT_TRUE(o.opened);
        ASSERT_FALSE(o.doc.profile()->isBasicProfile());
        const std::string opened = readText(path);
        c.edit(o.doc);

        std::shared_ptr<EditorError> error;
        const bool saved = o.doc.saveToPath(path, kRawProfileType, &error);
        if (c.notKept.empty()) {
            ASSERT_TRUE(saved) << (error ? error->localizedRecoverySuggestion() : "");
            // Exactly the merge's bytes, as every such save wrote them.
            EXPECT_EQ(readText(path), ProfileMerge::mergeEdits(o.doc.profile(), opened).xml);
            EXPECT_FALSE(o.doc.isDocumentEdited());
            // Saving again, as the user may, is no different.
            EXPECT_TRUE(o.doc.saveToPath(path, kRawProfileType, &error));
            continue;
        }
        ASSERT_FALSE(saved);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kEditsNotKeptError);
        EXPECT_EQ(error->localizedDescription(), "The profile cannot be saved: its file cannot keep some of your edits.");
        EXPECT_EQ(listedEdits(*error), c.notKept);
        EXPECT_NE(error->localizedRecoverySuggestion().find("\"New Profile\" keeps them"), std::string::npos);
        EXPECT_NE(error->localizedRecoverySuggestion().find("save it with Save As"), std::string::npos);
        EXPECT_EQ(readText(path), opened) << "nothing written";
        EXPECT_TRUE(o.doc.isDocumentEdited()) << "the edits are not in the file";
        EXPECT_EQ(o.doc.filePath(), path);
    }
}

// A sanctioned profile chosen from a bundle is saved as a bundle holding the merge: the same check
// guards it, and a refused save leaves no bundle behind.
TEST_F(SanctionedSave, ABundleSaveIsCheckedAsAnXmlSave) {
    OpenedDocument o(samplePath("Samples.ZoProf"), /*"Edit"*/ 0, /*choice*/ std::nullopt);
    std::optional<std::size_t> aura;
    for (std::size_t i = 0; i < o.chooser.shown.at(0).size(); ++i)
        if (o.chooser.shown[0][i].fixture_name == "Aura Wash 200") aura = i;
    ASSERT_TRUE(aura);
    OpenedDocument edit(samplePath("Samples.ZoProf"), 0, aura);
    ASSERT_TRUE(edit.opened);
    ASSERT_FALSE(edit.doc.profile()->isBasicProfile());

    param(edit.doc, "Tilt")->setDmx_channel(Text("15"));
    std::shared_ptr<EditorError> error;
    EXPECT_FALSE(edit.doc.saveToPath(dir_.file("out.ZoProf"), kProfileBundleType, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kEditsNotKeptError);
    EXPECT_EQ(listedEdits(*error), std::vector<std::string>{"Tilt: DMX channel 15"});
    EXPECT_FALSE(std::filesystem::exists(dir_.file("out.ZoProf")));

    param(edit.doc, "Tilt")->setDmx_channel(Text("5"));
    param(edit.doc, "Tilt")->setShort_label(Text("TLT"));
    ASSERT_TRUE(edit.doc.saveToPath(dir_.file("out.ZoProf"), kProfileBundleType, &error))
        << error->localizedRecoverySuggestion();
    const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(dir_.file("out.ZoProf"));
    ASSERT_TRUE(files);
    EXPECT_EQ(textOf(files->find(edit.doc.originalFileName().str())),
              ProfileMerge::mergeEdits(edit.doc.profile(), edit.doc.originalProfileXML()).xml);
}

// A sanctioned profile that a library wraps in an element of its own saves in place with its
// wrapper: the edits the merge carries go into the profile inside it, the file reads back with
// them and saves again unchanged; an edit the file cannot keep is still refused by name.
TEST_F(SanctionedSave, AProfileInsideALibraryElementSavesInsideIt) {
    const std::string path = copyOf(dataPath("profiles/wrapped.ZoCtrl"), "Wrapped.ZoCtrl");
    const std::string opened = readText(path);
    {
        OpenedDocument o(path, /*"Edit"*/ 0);
        ASSERT_TRUE(o.opened);
        ASSERT_FALSE(o.doc.profile()->isBasicProfile());
        param(o.doc, "Pan")->setDmx_channel(Text("5"));
        std::shared_ptr<EditorError> error;
        ASSERT_FALSE(o.doc.saveToPath(path, kRawProfileType, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kEditsNotKeptError) << error->localizedRecoverySuggestion();
        EXPECT_EQ(listedEdits(*error), std::vector<std::string>{"Pan: DMX channel 5"});
        EXPECT_EQ(readText(path), opened) << "nothing written";
    }

    OpenedDocument o(path, /*"Edit"*/ 0);
    ASSERT_TRUE(o.opened);
    o.doc.profile()->setName(Text("Beam 60 & Co"));
    param(o.doc, "Tilt")->setShort_label(Text("TLT"));
    std::shared_ptr<EditorError> error;
    ASSERT_TRUE(o.doc.saveToPath(path, kRawProfileType, &error)) << (error ? error->localizedRecoverySuggestion() : "");
    const std::string saved = readText(path);
    EXPECT_TRUE(xmlIsWellFormed(saved)) << saved;
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile_library>\n"
                          "\t<profile format=\"0.7\" type=\"moving_head\" manufacturer=\"Basic Profile\" "
                          "name=\"Beam 60 &amp; Co\" short_name=\"B60\">\n"
                          "\t\t<profile_editor profile_type=\"User Edited Sanctioned Profile\"/>\n",
                          0),
              0u)
        << saved;
    EXPECT_NE(saved.find("\n\t\t\t<param short_label=\"TLT\" home_value=\"128\" param_name=\"Tilt\""), std::string::npos)
        << saved;
    EXPECT_TRUE(saved.ends_with("\n\t</profile>\n</profile_library>\n")) << saved;

    OpenedDocument again(path, /*"Edit"*/ 0);
    ASSERT_TRUE(again.opened);
    EXPECT_EQ(again.doc.profile()->name(), "Beam 60 & Co");
    EXPECT_EQ(param(again.doc, "Tilt")->short_label(), "TLT");
    ASSERT_TRUE(again.doc.saveToPath(path, kRawProfileType, &error)) << (error ? error->localizedRecoverySuggestion() : "");
    EXPECT_EQ(readText(path), saved);
}
