// The undoable setters of the patch, the note and the 3D information, driven from one table:
// each registers its action name, skips only on the very object it holds, is undone to the old
// object and redone, and without a document registers nothing and calls nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeDocument.h"
#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKem3DFocus.h"
#include "model/ZoKemComment.h"
#include "model/ZoKemInfo3D.h"
#include "model/ZoKemNotation.h"
#include "model/ZoKemOptions.h"
#include "model/ZoKemPatch.h"
#include "model/ZoKemSettings.h"

using platform::Text;

namespace {

// One table row: the setter name for the trace, the expected action name, and a setter and getter
// over the profile. Both beam range parts share one action name, as do both zoom ratio parts.
struct SetterCase {
    const char* setter;
    const char* actionName;
    std::function<void(ZoKemProfile&, Text)> set;
    std::function<Text(ZoKemProfile&)> get;
};

// Reaches the comment held in the patch's notation.
ZoKemComment& commentOf(ZoKemProfile& p) { return *p.patch()->notation()->comment(); }

// A function-local static, built on first use and shared by every test below.
const std::vector<SetterCase>& setterCases() {
    static const std::vector<SetterCase> cases = {
        {"setIcon", "Change Icon", [](ZoKemProfile& p, Text v) { p.patch()->setIcon(v); },
         [](ZoKemProfile& p) { return p.patch()->icon(); }},
        {"setComment", "Change Comment", [](ZoKemProfile& p, Text v) { commentOf(p).setComment(v); },
         [](ZoKemProfile& p) { return commentOf(p).comment(); }},
        {"setTravel_pan", "Change Pan Travel", [](ZoKemProfile& p, Text v) { p.info_3d()->focus()->setTravel_pan(v); },
         [](ZoKemProfile& p) { return p.info_3d()->focus()->travel_pan(); }},
        {"setTravel_tilt", "Change Tilt Travel",
         [](ZoKemProfile& p, Text v) { p.info_3d()->focus()->setTravel_tilt(v); },
         [](ZoKemProfile& p) { return p.info_3d()->focus()->travel_tilt(); }},
        {"setOrthogonal_value_pan", "Change Pan Orthog",
         [](ZoKemProfile& p, Text v) { p.info_3d()->focus()->setOrthogonal_value_pan(v); },
         [](ZoKemProfile& p) { return p.info_3d()->focus()->orthogonal_value_pan(); }},
        {"setOrthogonal_value_tilt", "Change Tilt Orthog",
         [](ZoKemProfile& p, Text v) { p.info_3d()->focus()->setOrthogonal_value_tilt(v); },
         [](ZoKemProfile& p) { return p.info_3d()->focus()->orthogonal_value_tilt(); }},
        {"setRangeMin", "Change Beam Range", [](ZoKemProfile& p, Text v) { p.info_3d()->beam()->setRangeMin(v); },
         [](ZoKemProfile& p) { return p.info_3d()->beam()->rangeMin(); }},
        {"setRangeMax", "Change Beam Range", [](ZoKemProfile& p, Text v) { p.info_3d()->beam()->setRangeMax(v); },
         [](ZoKemProfile& p) { return p.info_3d()->beam()->rangeMax(); }},
        {"setRatioAntecedent", "Change Zoom Ratio",
         [](ZoKemProfile& p, Text v) { p.info_3d()->beam()->setRatioAntecedent(v); },
         [](ZoKemProfile& p) { return p.info_3d()->beam()->ratioAntecedent(); }},
        {"setRatioConsequent", "Change Zoom Ratio",
         [](ZoKemProfile& p, Text v) { p.info_3d()->beam()->setRatioConsequent(v); },
         [](ZoKemProfile& p) { return p.info_3d()->beam()->ratioConsequent(); }},
        {"setMax_length", "Change Draw Distance", [](ZoKemProfile& p, Text v) { p.info_3d()->draw()->setMax_length(v); },
         [](ZoKemProfile& p) { return p.info_3d()->draw()->max_length(); }},
    };
    return cases;
}

} // namespace

// Passing back the object the getter returned registers nothing, even with no group ended.
TEST(PatchAndInfo3DSetters, VerySameObjectRegistersNothing) {
    for (const auto& c : setterCases()) {
        SCOPED_TRACE(c.setter);
        FakeDocument doc;
        c.set(*doc.profile, c.get(*doc.profile));
        EXPECT_FALSE(doc.undo.canUndo());
        EXPECT_EQ(doc.undo.undoCount(), 0u);
    }
}

TEST(PatchAndInfo3DSetters, EqualTextFromElsewhereRegistersOneNamedAction) {
    for (const auto& c : setterCases()) {
        SCOPED_TRACE(c.setter);
        FakeDocument doc;
        Text old = c.get(*doc.profile);
        // A null value has no text to copy, so "note" is used instead; the setter must still
        // register one named step.
        Text equal(old.isNull() ? std::string("note") : old.str());
        c.set(*doc.profile, equal);
        doc.undo.endEventGroup();
        EXPECT_EQ(doc.undo.undoCount(), 1u);
        EXPECT_EQ(doc.undo.undoActionName(), c.actionName);
        // The setter stores the very object it was given, which is why identity and not just
        // equality is checked.
        EXPECT_TRUE(c.get(*doc.profile).sameObject(equal));
    }
}

TEST(PatchAndInfo3DSetters, UndoRestoresTheOldObjectAndRedoTheNewOne) {
    for (const auto& c : setterCases()) {
        SCOPED_TRACE(c.setter);
        FakeDocument doc;
        Text old = c.get(*doc.profile);
        Text first("77");
        Text second("88");
        c.set(*doc.profile, first);
        doc.undo.endEventGroup();
        c.set(*doc.profile, second);
        doc.undo.endEventGroup();
        EXPECT_EQ(doc.undo.undoCount(), 2u);

        doc.undo.undo();
        EXPECT_TRUE(c.get(*doc.profile).sameObject(first));
        doc.undo.undo();
        // The first undo restores the old object, which may be null, by identity.
        EXPECT_TRUE(c.get(*doc.profile).sameObject(old));
        EXPECT_EQ(doc.undo.redoActionName(), c.actionName);

        doc.undo.redo();
        EXPECT_TRUE(c.get(*doc.profile).sameObject(first));
        EXPECT_EQ(doc.undo.undoActionName(), c.actionName);
        doc.undo.redo();
        EXPECT_TRUE(c.get(*doc.profile).sameObject(second));
        EXPECT_FALSE(doc.undo.canRedo());
    }
}

// A profile with no document still stores the value, but it registers no step and makes no
// document call.
TEST(PatchAndInfo3DSetters, WithoutDocumentNothingIsRegisteredOrCalled) {
    for (const auto& c : setterCases()) {
        SCOPED_TRACE(c.setter);
        FakeDocument doc;
        doc.profile->setMyDoc(nullptr);
        const int callsBefore = doc.calls;
        c.set(*doc.profile, Text("5"));
        EXPECT_EQ(c.get(*doc.profile), "5");
        EXPECT_EQ(doc.calls, callsBefore);
        EXPECT_FALSE(doc.undo.canUndo());
    }
}

// rangeMax and ratioAntecedent are parts of the composite texts angle_range ("min max") and
// zoom_ratio ("a:c"). Undoing a part rebuilds the composite: rangeMax 20 gives "5 20", and undo
// returns it to "5 10".
TEST(PatchAndInfo3DSetters, UndoOfACompositePartRestoresTheComposite) {
    FakeDocument doc;
    auto& beam = *doc.profile->info_3d()->beam();
    beam.setRangeMax(Text("20"));
    doc.undo.endEventGroup();
    beam.setRatioAntecedent(Text("3"));
    doc.undo.endEventGroup();
    EXPECT_EQ(beam.angle_range(), "5 20");
    EXPECT_EQ(beam.zoom_ratio(), "3:1");
    doc.undo.undo();
    EXPECT_EQ(beam.zoom_ratio(), "1:1");
    doc.undo.undo();
    EXPECT_EQ(beam.angle_range(), "5 10");
    EXPECT_EQ(beam.rangeMax(), "10");
    doc.undo.redo();
    doc.undo.redo();
    EXPECT_EQ(beam.angle_range(), "5 20");
    EXPECT_EQ(beam.zoom_ratio(), "3:1");
}

// These composite and NoUndo setters, the 3D model names, and the option and settings flags change
// values without registering any step.
TEST(PatchAndInfo3DSetters, PlainSettersNeverRegister) {
    FakeDocument doc;
    auto& info = *doc.profile->info_3d();
    info.beam()->setAngle_range(Text("7 9"));
    info.beam()->setZoom_ratio(Text("1:4"));
    info.draw()->setOffset(Text("1 2 3"));
    info.setModel_3d_head(Text("Custom.dwg"));
    info.setModel_3d_hook(Text("Hook.dwg"));
    info.setModel_3d_yoke(Text("Yoke.dwg"));
    info.setModel_3d_whole(Text("Whole.dwg"));
    info.setListIndexNoUndo(platform::Number::make(1));
    doc.profile->patch()->setIconNoUndo(Text("Object.svg"));
    doc.profile->patch()->options()->setPreheat(true);
    doc.profile->patch()->settings()->setSeparate_intensity(true);
    EXPECT_FALSE(doc.undo.canUndo());
}

// A comment created with no parent has no profile, so its undoable setter throws NoProfileFound
// before storing and leaves the value null.
TEST(PatchAndInfo3DSetters, DetachedElementRaisesNoProfileFoundAndKeepsItsValue) {
    auto comment = ZoKemElementObject::create<ZoKemComment>(nullptr);
    EXPECT_THROW(comment->setComment(Text("x")), NoProfileFound);
    EXPECT_TRUE(comment->comment().isNull());
    // Elements whose construction sets defaults through undoable setters need their profile.
    EXPECT_THROW(ZoKemElementObject::create<ZoKemPatch>(nullptr), NoProfileFound);
    EXPECT_THROW(ZoKemElementObject::create<ZoKem3DFocus>(nullptr), NoProfileFound);
    EXPECT_THROW(ZoKemElementObject::create<ZoKem3DBeam>(nullptr), NoProfileFound);
    EXPECT_THROW(ZoKemElementObject::create<ZoKem3DDraw>(nullptr), NoProfileFound);
    EXPECT_THROW(ZoKemElementObject::create<ZoKemInfo3D>(nullptr), NoProfileFound);
}
