/*
 * Holds a shortcut's select, label and identifier. Select and label change through undoable
 * setters. The select is validated against a limit taken from the owning parameter's bit depth.
 * The file also carries keyed archiving and the XML form, where an empty select is written as "0".
 */
#include "model/ZoKemShortcut.h"

#include "model/XmlWriter.h"
#include "model/KeyedCoding.h"
#include "model/ZoKemLinearRange.h"
#include "model/ZoKemMapping.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemProfile.h"
#include "platform/Numbers.h"

using platform::Text;

void ZoKemShortcut::init() {
    // Shared by every new shortcut: texts never change.
    static const Text zero("0");
    static const Text dashes("--");
    setSelect(zero);
    setLabel(dashes);
}

void ZoKemShortcut::setSelect(Text value) {
    // Identity, not equality: an equal text held in another object still registers an undo and
    // replaces the one held.
    if (value.sameObject(select_)) return;
    // The undo is registered with the old value before it is overwritten.
    registerUndoSetter(&ZoKemShortcut::setSelect, select_, "Change Shortcut Value");
    select_ = std::move(value);
}

void ZoKemShortcut::setLabel(Text value) {
    if (value.sameObject(label_)) return;
    registerUndoSetter(&ZoKemShortcut::setLabel, label_, "Change Shortcut Label");
    label_ = std::move(value);
}

ZoKemParam* ZoKemShortcut::owningParam() const {
    // The shutter shortcuts are tested first because their parent is the mapping, so the
    // linear-range test below would miss them.
    const ZoKemMapping* mapping = profile()->mappings().get();
    if (mapping && (mapping->shutterOpenShortcut().get() == this || mapping->shutterClosedShortcut().get() == this))
        return mapping->shutterParam().get();
    if (auto* range = dynamic_cast<const ZoKemLinearRange*>(parent()))
        return dynamic_cast<ZoKemParam*>(range->parent());
    return nullptr;
}

bool ZoKemShortcut::validateSelect(Text& value) const {
    const ZoKemParam* param = owningParam();
    // No owning parameter means the 8-bit limit. For example, "300" passes for a 16-bit parameter,
    // and for an 8-bit one it is swapped for the held select.
    const int limit = param && param->is16Bit() ? 65535 : 255;
    // Always returns true: a bad value is not rejected but replaced, so the edit silently falls
    // back.
    if (!platform::isAllDigits(value.view()) || value.intValue() > limit) value = select_;
    return true;
}

platform::ArchiveDictionary ZoKemShortcut::encodeWithCoder() const {
    platform::ArchiveDictionary coder;
    coder.set("select", select_);
    coder.set("elementID", elementID_);
    coder.set("label", label_);
    return coder;
}

std::shared_ptr<ZoKemShortcut> ZoKemShortcut::initWithCoder(const platform::ArchiveDictionary& coder) {
    // Made without init(): a decoded shortcut has no profile to register its defaults with.
    std::shared_ptr<ZoKemShortcut> s(new ZoKemShortcut());
    s->select_ = decodeText(coder, "select");
    s->elementID_ = decodeText(coder, "elementID");
    s->label_ = decodeText(coder, "label");
    return s;
}

Text ZoKemShortcut::writtenSelect(const Text& select) {
    static const Text zero("0");
    // For example, "" is written as "0", and "12" as is.
    return select.empty() ? zero : select;
}

std::string ZoKemShortcut::toXML(int depth) const {
    // Attributes are written in the order select, label, id.
    return xmlIndent(depth) + "<shortcut" + xmlAttribute("select", writtenSelect(select_)) + xmlAttribute("label", label_) +
           xmlAttribute("id", elementID_) + "/>\n";
}
