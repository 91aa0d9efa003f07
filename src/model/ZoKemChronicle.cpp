/*
 * Builds chronicles and their edit records with current-date defaults, keeps the edit list in
 * order with each edit parented to the chronicle, filters status letters, and writes the chronicle
 * with its edits nested one level deeper.
 */
#include "model/ZoKemChronicle.h"

#include "model/XmlWriter.h"
#include "platform/XMLDate.h"
#include "platform/XmlEventParser.h"

using platform::Text;

void ZoKemChronicle::init() {
    mod_date_ = Text(platform::currentDateInXMLFormat());
    status_ = Text("b");
}

std::shared_ptr<ZoKemEdit> ZoKemChronicle::objectInEditsAtIndex(std::size_t index) const {
    // An out-of-range index yields null rather than failing.
    return index < edits_.size() ? edits_[index] : nullptr;
}

void ZoKemChronicle::insertObjectInEditsAtIndex(std::shared_ptr<ZoKemEdit> edit, std::size_t index) {
    // A null edit is ignored, so the list never holds a null entry.
    if (!edit) return;
    // An index past the end appends: with 3 edits, index 7 becomes 3.
    if (index > edits_.size()) index = edits_.size();
    edit->setParent(this);
    edits_.insert(edits_.begin() + static_cast<std::ptrdiff_t>(index), std::move(edit));
}

void ZoKemChronicle::removeObjectFromEditsAtIndex(std::size_t index) {
    // An out-of-range index is ignored.
    if (index < edits_.size()) edits_.erase(edits_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::shared_ptr<ZoKemEdit> ZoKemChronicle::addEditsObject() {
    auto edit = create<ZoKemEdit>(this);
    edits_.push_back(edit);
    return edit;
}

bool ZoKemChronicle::validateStatus(Text& value) const {
    if (value.isNull()) return true;
    static const std::string valid = "pdurx";
    std::string kept;
    for (char c : value.str())
        if (valid.find(c) != std::string::npos) kept += c;
    // The text is replaced only when something was dropped: "pqx" keeps "px", 2 of 3 characters,
    // so it becomes "px".
    if (kept.size() != value.length()) value = Text(kept);
    return true;
}

std::string ZoKemChronicle::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    // Every written chronicle carries status "b", whatever the status property holds.
    std::string out = indent + "<chronicle" + xmlAttribute("mod_date", mod_date_) + " status=\"b\"" +
                      xmlOptionalAttribute("legacy_name", legacy_name_) + ">\n";
    for (const auto& edit : edits_) out += edit->toXML(depth + 1);
    out += indent + "</chronicle>\n";
    return out;
}

void ZoKemEdit::init() {
    dts_ = Text(platform::currentDateInXMLFormat());
    person_ = Text("TND");
}

std::string ZoKemEdit::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    std::string head = indent + "<edit" + xmlAttribute("person", person_) + xmlAttribute("dts", dts_);
    // An edit whose text is absent or only XML white space, such as "  \n", is written as a
    // self-closing tag.
    if (editText_.isNull() || platform::trimXmlWhitespace(editText_.view()).empty()) return head + " />\n";
    return head + ">" + xmlTextValue(editText_) + "</edit>\n";
}
