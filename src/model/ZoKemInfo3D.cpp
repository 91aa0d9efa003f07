/*
 * Keeps the info_3d element's four model file names, its draw offset and its list index in step.
 * Choosing a built-in index copies that entry's offset and names, and setting any name moves the
 * index to the entry that name belongs to, or to -1. setListIndex registers an undo that restores
 * a captured ModelState, and restoreModelState registers the reverse capture before applying it,
 * so undo and redo alternate. toXML writes the names, then the focus, beam and draw children.
 */
#include "model/ZoKemInfo3D.h"

#include "model/XmlWriter.h"
#include "model/ZoKem3DBeam.h"
#include "model/ZoKem3DDraw.h"
#include "model/ZoKem3DFocus.h"

using platform::Number;
using platform::Text;

namespace {

// One built-in model set. The texts are made once, so that choosing the entry in use again
// hands the setters the very objects they hold and changes nothing.
struct BuiltInModel {
    // Absent hook and yoke (nullptr) mark entries made of a single model file; indexForString
    // skips absent names.
    Text offset, head, hook, yoke, whole;
};

const std::vector<BuiltInModel>& builtInModels() {
    static const std::vector<BuiltInModel> rows = {
        {Text("0 0 24"), Text("Generic Spot Medium Head.dwg"), Text("Generic Spot Medium Base.dwg"),
         Text("Generic Spot Medium Yoke.dwg"), Text("Generic Spot Medium Whole.dwg")},
        {Text("0 0 24"), Text("Generic Wash Medium Head.dwg"), Text("Generic Wash Medium Base.dwg"),
         Text("Generic Wash Medium Yoke.dwg"), Text("Generic Wash Medium Whole.dwg")},
        {Text("0 0 0"), Text("PAR.dwg"), nullptr, nullptr, Text("PAR.dwg")},
        {Text("0 0 0"), Text("Generic Scanner.dwg"), nullptr, nullptr, Text("Generic Scanner.dwg")},
        {Text("0 0 0"), Text("Object.dwg"), nullptr, nullptr, Text("Object.dwg")},
    };
    return rows;
}

// The PAR row, which init selects for a new element.
constexpr int kParEntry = 2;

// Guards the row lookup: -1 and any index past the five rows count as the profile's own models.
bool isBuiltInIndex(long long index) { return index >= 0 && index < static_cast<long long>(builtInModels().size()); }

} // namespace

ZoKemInfo3D::~ZoKemInfo3D() = default;

void ZoKemInfo3D::init() {
    focus_ = create<ZoKem3DFocus>(this);
    beam_ = create<ZoKem3DBeam>(this);
    draw_ = create<ZoKem3DDraw>(this);
    // Set directly, without undo. The setters below then find "PAR.dwg" in row 2, which equals the
    // held index, so the index object stays.
    listIndex_ = Number::make(kParEntry);
    const BuiltInModel& par = builtInModels()[kParEntry];
    setModel_3d_head(par.head);
    setModel_3d_whole(par.whole);
}

const std::vector<std::string>& ZoKemInfo3D::modelList() const {
    static const std::vector<std::string> names = {"Spot", "Wash", "PAR", "Mirror", "Object"};
    return names;
}

int ZoKemInfo3D::indexForString(const Text& name) {
    if (name.isNull()) return -1;
    const auto& rows = builtInModels();
    // Rows are scanned in order, and the first row holding the name gives the index.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const BuiltInModel& r = rows[static_cast<std::size_t>(i)];
        for (const Text* file : {&r.head, &r.hook, &r.yoke, &r.whole})
            if (file->present() && *file == name) return i;
    }
    return -1;
}

bool ZoKemInfo3D::isBasic3dModel() const {
    if (model_3d_head_.isNull()) return false;
    for (const BuiltInModel& r : builtInModels())
        if (r.head == model_3d_head_) return true;
    return false;
}

void ZoKemInfo3D::followName(const Text& name) {
    const int index = indexForString(name);
    // Replaced only when the value changes, so the held Number object survives while the names
    // stay in the same entry; setListIndex compares by object.
    if (index != listIndex_.intValue()) listIndex_ = Number::make(index);
}

void ZoKemInfo3D::setModel_3d_head(Text value) {
    // Skips only the very object held; an equal but distinct text is still stored and runs
    // followName again.
    if (value.sameObject(model_3d_head_)) return;
    model_3d_head_ = std::move(value);
    followName(model_3d_head_);
}

void ZoKemInfo3D::setModel_3d_hook(Text value) {
    if (value.sameObject(model_3d_hook_)) return;
    model_3d_hook_ = std::move(value);
    followName(model_3d_hook_);
}

void ZoKemInfo3D::setModel_3d_yoke(Text value) {
    if (value.sameObject(model_3d_yoke_)) return;
    model_3d_yoke_ = std::move(value);
    followName(model_3d_yoke_);
}

void ZoKemInfo3D::setModel_3d_whole(Text value) {
    if (value.sameObject(model_3d_whole_)) return;
    model_3d_whole_ = std::move(value);
    followName(model_3d_whole_);
}

ZoKemInfo3D::ModelState ZoKemInfo3D::modelState() const {
    return ModelState{model_3d_head_, model_3d_hook_, model_3d_yoke_, model_3d_whole_, draw_->offset(), listIndex_};
}

void ZoKemInfo3D::restoreModelState(const ModelState& state) {
    auto target = self<ZoKemInfo3D>();
    // The redo captures the state before this restore, so undoing the undo brings the choice back.
    registerUndoAction([target, redo = modelState()]() { target->restoreModelState(redo); }, "Change 3D Model");
    setModelStateNoUndo(state);
}

void ZoKemInfo3D::setModelStateNoUndo(const ModelState& state) {
    model_3d_head_ = state.head;
    model_3d_hook_ = state.hook;
    model_3d_yoke_ = state.yoke;
    model_3d_whole_ = state.whole;
    draw_->setOffset(state.offset);
    listIndex_ = state.index;
}

void ZoKemInfo3D::setListIndex(Number index) {
    if (index.sameObject(listIndex_)) return;
    auto target = self<ZoKemInfo3D>();
    // Captures the state before the choice, so one undo restores the names, the offset and the
    // index object together.
    registerUndoAction([target, before = modelState()]() { target->restoreModelState(before); }, "Change 3D Model");
    setListIndexNoUndo(std::move(index));
}

void ZoKemInfo3D::setListIndexNoUndo(Number index) {
    listIndex_ = std::move(index);
    // Out-of-range values, such as -1 for the profile's own files, only replace the index.
    if (!isBuiltInIndex(listIndex_.value())) return;
    const BuiltInModel& row = builtInModels()[static_cast<std::size_t>(listIndex_.value())];
    draw_->setOffset(row.offset);
    // Each setter may move the index; the whole model's name, set last, names the entry.
    setModel_3d_head(row.head);
    setModel_3d_hook(row.hook);
    setModel_3d_yoke(row.yoke);
    // Example for entry 3: a stored null hook moves the index to -1, and the whole name "Generic
    // Scanner.dwg" brings it back to 3, as a new Number object.
    setModel_3d_whole(row.whole);
}

std::string ZoKemInfo3D::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<info_3d" + xmlAttribute("model_3d_head", model_3d_head_) +
                      xmlAttribute("model_3d_whole", model_3d_whole_);
    // Hook and yoke go together: written only when both are held.
    if (model_3d_hook_.present() && model_3d_yoke_.present())
        out += xmlAttribute("model_3d_hook", model_3d_hook_) + xmlAttribute("model_3d_yoke", model_3d_yoke_);
    out += ">\n";
    out += focus_->toXML(depth + 1);
    out += beam_->toXML(depth + 1);
    out += draw_->toXML(depth + 1);
    out += indent + "</info_3d>\n";
    return out;
}
