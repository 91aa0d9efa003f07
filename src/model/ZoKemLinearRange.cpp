/*
 * Manages a linear range's shortcut list, writes it as XML with the parent parameter's short
 * label, and archives it to and from a keyed dictionary. Shortcuts 0 and 1 serve as the top and
 * bottom shortcuts. Decoding builds the range directly, without create, so it has no parent and no
 * init runs; entries that are not dictionaries are skipped.
 */
#include "model/ZoKemLinearRange.h"

#include "model/XmlWriter.h"
#include "model/KeyedCoding.h"
#include "model/ElementList.h"
#include "model/ZoKemParam.h"
#include "model/ZoKemShortcut.h"

std::shared_ptr<ZoKemShortcut> ZoKemLinearRange::objectInShortcutsAtIndex(std::size_t index) const {
    return element_list::objectAt(shortcuts_, index);
}

void ZoKemLinearRange::insertObjectInShortcutsAtIndex(std::shared_ptr<ZoKemShortcut> shortcut, std::size_t index) {
    element_list::insertAt(shortcuts_, std::move(shortcut), index, this);
}

void ZoKemLinearRange::removeObjectFromShortcutsAtIndex(std::size_t index) {
    element_list::removeAt(shortcuts_, index);
}

std::shared_ptr<ZoKemShortcut> ZoKemLinearRange::topShortcut() const { return element_list::objectAt(shortcuts_, 0); }
std::shared_ptr<ZoKemShortcut> ZoKemLinearRange::bottomShortcut() const {
    return element_list::objectAt(shortcuts_, 1);
}

platform::Text ZoKemLinearRange::short_label() const {
    // A parent that is not a parameter, or no parent, gives an absent label.
    const auto* param = dynamic_cast<const ZoKemParam*>(parent());
    return param ? param->short_label() : platform::Text();
}

platform::ArchiveDictionary ZoKemLinearRange::encodeWithCoder() const {
    platform::ArchiveArray shortcuts;
    for (const auto& s : shortcuts_)
        if (s) shortcuts.emplace_back(s->encodeWithCoder());
    platform::ArchiveDictionary coder;
    coder.set("elementID", elementID_);
    coder.set("shortcuts", std::move(shortcuts));
    return coder;
}

std::shared_ptr<ZoKemLinearRange> ZoKemLinearRange::initWithCoder(const platform::ArchiveDictionary& coder) {
    std::shared_ptr<ZoKemLinearRange> range(new ZoKemLinearRange());
    range->elementID_ = decodeText(coder, "elementID");
    const platform::ArchiveValue* shortcuts = coder.find("shortcuts");
    // A missing key or a value that is not an array leaves the list empty.
    if (shortcuts && shortcuts->array())
        for (const auto& v : *shortcuts->array())
            if (v.dictionary()) range->shortcuts_.push_back(ZoKemShortcut::initWithCoder(*v.dictionary()));
    return range;
}

std::string ZoKemLinearRange::toXML(int depth) const {
    const std::string indent = xmlIndent(depth);
    std::string out = indent + "<linear_range" + xmlAttribute("id", elementID_) +
                      xmlAttribute("short_label", short_label()) + ">\n";
    for (const auto& s : shortcuts_) out += s->toXML(depth + 1);
    out += indent + "</linear_range>\n";
    return out;
}
